// Takes a merchant-scan recharge of 5 for the card given through the scan-to-pay dialog, in
// the program folder given, with the payment code given, and waits while the customer
// confirms, until it is killed. Writes "ready" once the database is open and "waiting"
// once the order was sent.
#include "payment/UWxZfbSK.h"
#include "payment/kivhttp.h"
#include "payment/kivobserve.h"
#include "shopstart.h"
#include "ui_UWxZfbSK.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv, 4))
        return failed;
    TKivTradeStateObserveThread::setTiming({10, 20});
    TKivRequest::setDefaultTimeoutMs(120000); // the test kills it, not a time-out
    shopstart::ready();
    TFrmsk &dialog = TFrmsk::instance();
    const QString code = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(0, &dialog, [&dialog, code] {
        dialog.form().edtUserQrCode->setText(code);
        dialog.btnSKZFClick();
        std::printf("waiting\n");
        std::fflush(stdout);
    });
    dialog.runFor(TFrmsk::payCaption(), QStringLiteral("5"),
                  {orderjournal::Purpose::Recharge, QString::fromLocal8Bit(argv[3]), QString()});
    return 0;
}
