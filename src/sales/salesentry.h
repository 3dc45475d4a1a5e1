// The entry of the sales page ("销售出货" / "销售退货"): one goods item with its quantity,
// price, discount rate, discounted price, amount, paid amount, customer, date, shipper and
// note; the goods, price, stock and customer debt looked up while the operator types
// (salesentry_lookups.cpp); the checks before a line is added or rewritten, and the store.
#pragma once
#include "goods/lineentry.h"

#include <memory>

namespace Ui {
class SalesEntry;
}
namespace saleslines {
struct Line;
}
class QLineEdit;
class TFrm_shopmanage;

class SalesEntry : public LineEntry {
    Q_OBJECT
public:
    explicit SalesEntry(QWidget *parent = nullptr);
    ~SalesEntry() override;

    const Ui::SalesEntry &form() const { return *ui; }

    // ---- captions, initialisation, clearing -----------------------------------------------
    void setCaptions(bool returns);
    // Whether the captions still read for a return while the page is in sale mode.
    bool showsReturnCaptions() const;
    // The entry's part of the page's initialisation: customers, shippers, the operator's
    // price and shipper locks, today, empty goods and amounts.
    void init();
    // Ready for the next line: goods, amounts, note cleared, quantity 1, date today.
    void reset() override;

    // ---- add and edit --------------------------------------------------------------------
    // ReturnShown: the captions read for a return while the page is in sale mode.
    Outcome add() override;
    Outcome edit() override;

    // ---- amounts -------------------------------------------------------------------------
    void CEdit_productmoneyChange();
    void CEdit_productcountChange();
    void EdzkChange();
    void EdzkExit();
    void EdzhdjChange();
    void CEdit_sumChange();

    // ---- lookups -------------------------------------------------------------------------
    void Edit_productNumberChange();
    void Edit_productmodulChange();
    void Edit_productNumberClick(int item);
    void But_FCodeClick();
    void BtnaddxsspClick();
    void Com_KhChange();
    void BTNFINDHYClick();
    void BTNADDHYClick();
    // Sets the code and, when the goods found are the ones named, selects the spec (the
    // batch-bill goods lookup's pick for this page).
    void setPickedGoods(const QString &category, const QString &name, const QString &spec, const QString &code);
    bool loadRow(const std::function<QVariant(const QString &)> &value) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry;
    bool returnMode() const;
    std::optional<Entry> checkEntry(bool checkRateRange);
    // The line an entry saves; `rewrite` for the line copied in: its date goes back as
    // stored while the date box still shows it.
    saleslines::Line lineOf(const Entry &e, bool rewrite = false) const;
    void clearGoods();
    void selectSpec(const QString &spec) override;
    void applyPrice(bool withCategory);
    void showStock();
    void showCustomerDebt();
    void setColour(QWidget *w, bool red);
    void discountedFromRate();
    void amountFromDiscounted();
    void openGoodsEditor();
    void connectLookups();
    // A field's amount message when its text is a wrong number (an amount only begun is none).
    bool wrongAmount(QLineEdit *edit) const;
    void setField(QLineEdit *edit, const QString &text);

    std::unique_ptr<Ui::SalesEntry> ui;
    bool m_busy = false;
};
