// The member consumption window's tab "积分换赠品": the exchanges of the member shown (or of
// everybody), a new exchange of points for gifts with the member's checks and card password,
// the change and deletion of exchanges with the points following, a query panel by goods,
// member, handler and time, Excel export, print and the gift settings.
#pragma once
#include "widgets/periodfilter.h"

#include <QWidget>
#include <memory>

namespace Ui {
class GiftExchangeTab;
}
class TFrmhyxfmain;

// The gift query panel's time choice under the names of this tab.
class GiftPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit GiftPeriodFilter(QWidget *parent = nullptr);
};

class GiftExchangeTab : public QWidget {
    Q_OBJECT
public:
    GiftExchangeTab(TFrmhyxfmain &window, QWidget *parent = nullptr);
    ~GiftExchangeTab() override;

    // Fills the window's page spSkinTabSheet2 (registered as its page builder).
    static void build(TFrmhyxfmain &window, QWidget &page);

    const Ui::GiftExchangeTab &form() const { return *ui; }

    // The id of the exchange row last clicked; empty until a row is clicked.
    QString SelectedExchangeId;

    // ---- handlers ----------------------------------------------------------------------
    void spSkinTabSheet2Show();
    void btnzpaddClick();
    void btnzpeditClick();
    void btnzpdelClick();
    void DBGridEh4CellClick(int row);
    void cButton_findClick();
    void But_findClick();
    void But_findallClick();
    void Com_Kh1Change();
    void spSkinSpeedButton1Click();
    void Btn_ExcelCKClick();
    void BTPRINTJFHZPClick();
    void spSkinButton1Click();

private:
    void connectHandlers();
    void load(const QString &where, const QVariantList &values);
    void afterLoad();
    // The shown member's points read again into the panel.
    void showPoints();

    TFrmhyxfmain &m_window;
    std::unique_ptr<Ui::GiftExchangeTab> ui;
};
