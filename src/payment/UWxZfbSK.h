// The scan-to-pay dialog "微信支付宝扫码收款" / "微信支付宝扫码退款": takes a WeChat Pay or
// Alipay payment by scanning the code on the customer's phone, or refunds one by scanning the
// order barcode of the customer's bill. It closes with OK only when the money has moved.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmsk;
}

class TFrmsk : public QDialog {
    Q_OBJECT
public:
    explicit TFrmsk(QWidget *parent = nullptr);
    ~TFrmsk() override;

    // The captions that choose the mode; every opener sets one before each showing.
    static QString payCaption();
    static QString refundCaption();

    // The one dialog, made on first use.
    static TFrmsk &instance();

    const Ui::TFrmsk &form() const { return *ui; }

    // The amount as text, set by the opener before each showing (the checkout reads it back
    // as the amount paid).
    void setAmount(const QString &amount);
    QString amount() const;

    // After OK in pay mode: "wx" (WeChat Pay) or "zfb" (Alipay), the provider that took it.
    QString PayWallet;
    // The merchant order number of the last submission (the refund number in refund mode).
    QString orderNumber() const;

private:
    std::unique_ptr<Ui::TFrmsk> ui;
};
