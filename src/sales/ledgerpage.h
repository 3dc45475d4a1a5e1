// The main window's income and expense page "收入支出": the journal's entry (item, counterpart,
// date, amount, handler, note), its list with the search panel and the grouped sums, printing
// and export, and below it the business summary.
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class LedgerPage;
}
class BusinessSummaryPanel;
class ListGrid;
class TFrm_shopmanage;

class LedgerPage : public QWidget {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet8).
    LedgerPage(TFrm_shopmanage &main, QWidget &page);
    ~LedgerPage() override;

    static LedgerPage *of(TFrm_shopmanage &main);
    const Ui::LedgerPage &form() const { return *ui; }
    BusinessSummaryPanel &summary() const;

    void spSkinTabSheet8Show();
    void szallbtnClick();
    void szADDbtnClick();
    void szeditbtnClick();
    void szdelbtnClick();
    void szfindbtnClick();
    void spSkinButton8Click();
    void rowClick(int row);
    void spSkinSpeedButton3Click();
    void BTADDWLDWClick();
    void szprintbtnClick();
    void szexcelbtnClick();
    // The list shows the items' sums rather than the entries.
    bool grouped() const { return m_grouped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillItemBoxes();
    void fillCounterparts();
    void resetEntry();
    void layOutDetail();
    void applyKindRule();
    void releaseRow();
    QString ownerFilter() const;

    std::unique_ptr<Ui::LedgerPage> ui;
    TFrm_shopmanage &m_main;
    bool m_grouped = false;
};
