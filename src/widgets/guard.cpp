#include "widgets/guard.h"

#include "platform/errors.h"
#include "widgets/uiservices.h"

void guard::reportCurrentError()
{
    QString text;
    try {
        throw;
    } catch (const AppError &e) {
        text = e.text();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("未知错误");
    }
    ui::showMessage(text, QApplication::applicationDisplayName());
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        guard::reportCurrentError();
        return false;
    }
}
