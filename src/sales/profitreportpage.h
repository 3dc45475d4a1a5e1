// What the pages "客户利润" and "员工销售业绩" share: the find panel with goods, period, card
// and handler, the two shortcuts, the master rows per card or handler with their sales
// opened by "+", footers, titles, Excel export, printing with the report template and the
// page's function keys. Each page gives its own controls.
#pragma once
#include "sales/profitreport.h"

#include <QWidget>

class GoodsCascade;
class ListGrid;
class PeriodFilter;
class QComboBox;
class QLabel;
class QPushButton;
class RowDetail;
class StaffCombo;
class TFrm_shopmanage;

class ProfitReportPage : public QWidget {
    Q_OBJECT
public:
    struct Controls {
        QWidget *findPanel;
        QPushButton *find, *all, *month, *excel, *print;
        QPushButton *panelQuery, *panelAll, *panelMonth, *panelCancel;
        PeriodFilter *period;
        QComboBox *category, *name, *spec, *code;
        QComboBox *card;
        QLabel *cardName;        // the member's name; none on the staff page
        QPushButton *findMember; // the member picker; none on the staff page
        StaffCombo *handler;
        QLabel *caption;
        ListGrid *master, *detail;
        QWidget *detailPanel;
    };

    ProfitReportPage(TFrm_shopmanage &main, profitreport::GroupBy by, QWidget *parent);
    ~ProfitReportPage() override;

    profitreport::GroupBy groupBy() const { return m_by; }
    ListGrid &master() const;
    ListGrid &detail() const;
    RowDetail &rows() const { return *m_rows; }

    // ---- handlers ------------------------------------------------------------------------
    // The opener: checks the right, shows the page, empties card and handler, runs this month.
    void openReport();
    void pageShown();
    void findClick();
    void cancelClick();
    void queryClick();
    // "全部…(F6)": all time, without the card and handler, under the wait box.
    void allClick();
    // "本月…(F7)": this month, without the card and handler.
    void monthClick();
    void cardChange();
    void findMemberClick();
    void exportClick();
    void printClick();
    bool handleKey(int key, bool inFindPanel);

protected:
    // Called by the page once its form is set up.
    void attach(const Controls &controls);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runQuery(bool allPersons);
    void presentMaster();
    void openDetail(int row);
    QString reportTitle() const;

    TFrm_shopmanage &m_main;
    profitreport::GroupBy m_by;
    Controls c{};
    GoodsCascade *m_goods = nullptr;
    RowDetail *m_rows = nullptr;
    profitreport::Query m_last;
    QString m_periodCaption;
};
