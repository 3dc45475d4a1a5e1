// The window "扫码收款待处理订单": merchant-scan orders that were paid and never recorded, and
// those whose fate is still open, each with its order number, amount, purpose, card and the
// provider's last word on it and the time it was made. A paid order is refunded to the
// customer or marked handled by the operator here; open ones can be asked about again, one
// that holds the counter can be let go of there ("结束等待": it stays watched) at once when
// the provider denies having it or says it is not paid, and once the customer's code has
// lapsed whatever the provider said; one still open past the watched time is marked handled
// once the operator has settled it with the provider. A refund whose outcome is not known
// (the provider's answer was lost or unreadable) is told so with its number, and 退款 again
// sends it under that number. Each button acts on the selected order and its question names
// it; Tab leaves the list for the buttons, and only the arrows and a click choose an order.
#pragma once
#include "payment/orderjournal.h"
#include "payment/scanpay.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class TFrmScanOrders;
}

class TFrmScanOrders : public QDialog {
    Q_OBJECT
public:
    explicit TFrmScanOrders(QWidget *parent = nullptr);
    ~TFrmScanOrders() override;

    static TFrmScanOrders &instance();
    const Ui::TFrmScanOrders &form() const { return *ui; }

    // The accounts the refunds and queries use (read from the settings when not given).
    void setSettings(const scanpay::Settings &settings);

    void reload();
    void btnRefundClick();
    void btnHandledClick();
    void btnEndWaitClick();
    void btnQueryClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const orderjournal::Order *selected() const;
    // A paid order's refund whose outcome is open.
    static std::optional<orderjournal::Order> openRefund(const orderjournal::Order &order);
    // A refund sent: its number, why it is not done (empty when done), and whether its
    // outcome is open (the provider may have paid it back).
    struct Refund {
        QString number;
        QString why;
        bool open = false;
    };
    // Pays the order back in full.
    Refund refund(const orderjournal::Order &order);
    QString refundNumber(const orderjournal::Order &order);

    std::unique_ptr<Ui::TFrmScanOrders> ui;
    std::vector<orderjournal::Order> m_orders;
    std::optional<scanpay::Settings> m_settings;
};
