#include "widgets/guard.h"

#include "platform/errors.h"
#include "widgets/buttonkeys.h"
#include "widgets/uiservices.h"

#include <cstdio>

namespace {

void logDetail(const QString &detail)
{
    std::fprintf(stderr, "shopmanage: %s\n", detail.toLocal8Bit().constData());
    std::fflush(stderr);
}

}

void guard::reportCurrentError(const QString &caption)
{
    QString text;
    try {
        throw;
    } catch (const DbError &e) {
        // The database's own words are for the log, never for the counter staff.
        logDetail(e.text());
        text = QStringLiteral("数据处理失败！");
    } catch (const AppError &e) {
        text = e.text();
    } catch (const std::exception &e) {
        logDetail(QString::fromLocal8Bit(e.what()));
        text = QStringLiteral("程序出错，操作没有完成。");
    } catch (...) {
        text = QStringLiteral("未知错误");
    }
    // A failure that repeats while its message is open (a list repainting over a full disk)
    // goes to the log only: one message per failure, not a stack of them.
    static bool showing = false;
    if (showing) {
        logDetail(text);
        return;
    }
    showing = true;
    struct Reset {
        ~Reset() { showing = false; }
    } reset;
    ui::showMessage(text, caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) { buttonkeys::install(*this); }

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        guard::reportCurrentError();
        return false;
    }
}
