// The scan-to-pay dialog answered by a test's stand-in customer: the order is kept in the
// order journal and paid, as the dialog does with a real provider, so the opener's save can
// mark it recorded.
#pragma once
#include "payment/UWxZfbSK.h"
#include "payment/orderjournal.h"
#include "ui_UWxZfbSK.h"

#include <QDialog>

inline int acceptScan(TFrmsk &sk, const QString &wallet, QString order = QString())
{
    static int serial = 0;
    if (order.isEmpty())
        order = (wallet == QLatin1String("zfb") ? QStringLiteral("ZFB_T") : QStringLiteral("WX_T")) + QString::number(++serial);
    sk.form().edtOutTradeNO->setText(order);
    sk.PayWallet = wallet;
    if (!orderjournal::find(order)) {
        orderjournal::Order o;
        o.number = order;
        o.wallet = wallet;
        o.fen = scanpay::amountInFen(sk.form().edtTotal->text()).value_or(0);
        o.what = sk.purpose();
        orderjournal::keep(o);
    }
    orderjournal::setState(order, orderjournal::State::Paid);
    return QDialog::Accepted;
}
