/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit of the event loop: the handler only
 * writes a byte into a socket pair, and a notifier on the other end reads it inside the loop,
 * where Qt may be called.
 */
#include "platform/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int pipeFds[2] = {-1, -1};

void onSignal(int)
{
    // A handler may use only async-signal-safe calls such as write().
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(pipeFds[0], &c, 1);
}
}

void termination::quitOnSignals()
{
    if (pipeFds[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char c;
        [[maybe_unused]] const auto n = ::read(pipeFds[1], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}
