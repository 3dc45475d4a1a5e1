// The window "扫码收款待处理订单": merchant-scan orders that were paid and never recorded, and
// those whose fate is still open, each with its order number, amount, purpose, card and the
// provider's last word on it and the time it was made. A paid order is refunded to the
// customer or marked handled by the operator here; open ones can be asked about again, one
// that holds the counter can be let go of there ("结束等待": it stays watched) at once when
// the provider denies having it or says it is not paid, and once the customer's code has
// lapsed whatever the provider said; one still open past the watched time is marked handled
// once the operator has settled it with the provider.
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

private:
    const orderjournal::Order *selected() const;
    // Pays the order back in full; empty when done, else why not.
    QString refund(const orderjournal::Order &order);

    std::unique_ptr<Ui::TFrmScanOrders> ui;
    std::vector<orderjournal::Order> m_orders;
    std::optional<scanpay::Settings> m_settings;
};
