// A pseudo-terminal standing in for a serial device (a receipt printer, a drawer, the
// customer display): the program writes to its device path, the test reads the bytes back
// from the other side. The test keeps the device side open itself, raw, so nothing is lost
// or translated when the program closes it. The terminal passes bytes on in the kernel's own
// time, so the test reads up to a mark it writes itself behind what the program wrote.
#pragma once
#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        const char *name = ptsname(m_master);
        if (!name)
            return;
        m_path = QString::fromLocal8Bit(name);
        m_device = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (m_device >= 0 && tcgetattr(m_device, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_device, TCSANOW, &t);
        }
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal()
    {
        if (m_device >= 0)
            ::close(m_device);
        if (m_master >= 0)
            ::close(m_master);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0 && m_device >= 0 && !m_path.isEmpty(); }
    // The path the program opens (put into [Ports]).
    QString path() const { return m_path; }

    // Everything written so far (and not read before): the bytes that come before the mark.
    QByteArray readAll()
    {
        static const QByteArray mark = QByteArrayLiteral("\x1f\x8b-end of what was written-\x1f\x8b");
        if (::write(m_device, mark.constData(), size_t(mark.size())) != mark.size())
            return QByteArrayLiteral("<mark not written>");
        QByteArray out;
        char buffer[4096];
        while (!out.endsWith(mark)) {
            pollfd pfd{m_master, POLLIN, 0};
            if (::poll(&pfd, 1, 120000) <= 0)
                return out + QByteArrayLiteral("<mark never came>");
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0 && errno != EAGAIN && errno != EINTR)
                return out + QByteArrayLiteral("<mark never came>");
            if (n > 0)
                out.append(buffer, n);
        }
        out.chop(mark.size());
        return out;
    }

private:
    int m_master = -1;
    int m_device = -1;
    QString m_path;
};
