// The main window's page "库存利润": the stock view (库存查看) and the product profit
// (商品利润) of every goods item, by period, goods, member and handler, with the stock alarm.
#pragma once
#include "sales/stockprofitrows.h"
#include "widgets/periodfilter.h"

#include <QPair>
#include <QWidget>
#include <memory>

namespace Ui {
class StockProfitPage;
}
class GoodsCascade;
class ListGrid;
class TFrm_shopmanage;

// The page's time choice under its own control names; it starts on "所有时间".
class StockPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit StockPeriodFilter(QWidget *parent = nullptr);
};

// The caption of a period as the profit pages head their titles with it: "12月5日", "12月",
// "2026年", "2026-11-01至2026-12-01", "所有时间".
QString periodCaption(const PeriodFilter &filter);

class StockProfitPage : public QWidget {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet3).
    StockProfitPage(TFrm_shopmanage &main, QWidget &page);
    ~StockProfitPage() override;

    static StockProfitPage *of(TFrm_shopmanage &main);

    const Ui::StockProfitPage &form() const { return *ui; }
    ListGrid &grid() const;

    // What the main window's list printing reads of the page: the goods (商品编码, 商品规格)
    // of the selected rows, all rows when none is selected; whether the sales cost columns
    // are asked for (RBXSCB). StockViewMode, PeriodCaption and PersonCaption are the main
    // window's.
    QList<QPair<QString, QString>> printedGoods() const;
    bool salesCostShown() const;

    // ---- openers and handlers ------------------------------------------------------------
    // The two views: each checks its right, shows the page and lists all goods this month.
    void SBKCCKClick();
    void SBKCLRClick();
    void spSkinTabSheet3Show();
    void BtnFindXSTJClick();
    void spSkinButton11Click();
    void ButXstjFindClick();
    void sbqbspbytjClick();
    void SBKCALLClick();
    void Com_Kh2Change();
    void SBSplyFindhyClick();
    void RbkcbjClick();
    void EDKCSLChange();
    void EDKCSLExit();
    void RBXSCBClick();
    void exportClick();
    void printClick();
    // A function key pressed on the page; true when it was one of the page's.
    bool handleKey(int key, bool inFindPanel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(bool stockView);
    void runQuery(bool allGoods);
    void allGoods(period::Kind kind);
    void presentColumns();
    void applySettings();
    bool alarmOn() const;

    std::unique_ptr<Ui::StockProfitPage> ui;
    TFrm_shopmanage &m_main;
    GoodsCascade *m_goods = nullptr;
    double m_alarmQuantity = 1;
    bool m_hasRows = false;
};
