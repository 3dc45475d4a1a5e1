// The entry of the purchase page ("采购进货" / "采购退货"): one goods item with its quantity,
// price, amounts, supplier, date, purchaser and note; the goods, catalogue price, stock and
// supplier debt looked up while the operator types (purchaselookups.cpp); the checks before a
// line is added or rewritten, and the store.
#pragma once
#include "goods/lineentry.h"

#include <memory>

namespace Ui {
class PurchaseEntry;
}
namespace purchasing {
struct Line;
}
class QCompleter;
class QStringListModel;
class TFrm_shopmanage;

class PurchaseEntry : public LineEntry {
    Q_OBJECT
public:
    explicit PurchaseEntry(QWidget *parent = nullptr);
    ~PurchaseEntry() override;

    // Also offers the supplier management when the main window has it.
    void attach(TFrm_shopmanage &main) override;

    const Ui::PurchaseEntry &form() const { return *ui; }

    // ---- state -------------------------------------------------------------------------
    double SupplierDebt = 0;  // what the chosen supplier is owed in all
    double DebtBase = 0;      // the supplier's debt without the entry (or the clicked row)
    bool SupplierSearchActive = false;
    bool ReloadSupplierList = true;

    // ---- captions, initialisation, clearing -----------------------------------------------
    // Purchase mode, return mode, or a return line of the combined list shown in purchase mode.
    enum class Captions { Purchase, Return, ReturnRow };
    void setCaptions(Captions captions);
    // Whether the entry shows a return line while the page is in purchase mode.
    bool showsReturnRow() const;
    // The entry's part of the page's initialisation: suppliers, purchasers, today, empty
    // goods and amounts, the price fields for an operator who may see them.
    void init();
    // Ready for the next line after a save: goods, amounts and note cleared; supplier and
    // purchaser stay.
    void reset() override;
    // A fresh purchase line after a return line was shown in purchase mode.
    void startPurchase();
    void clearSupplier();

    // ---- add and edit --------------------------------------------------------------------
    // ReturnShown: a return line of the combined list is shown in purchase mode.
    Outcome add() override;
    Outcome edit() override;

    // ---- amounts, debts and offsets ------------------------------------------------------
    void Edit_productmoneyExit();
    void Edit_productcountExit();
    void Edit_productmoneyChange();
    void Edit_productcountChange();
    void Edit_sumChange();
    void Edit_sumYFChange();
    void ApplyReturnOffset(double debt);
    void ShowEntryDebt();
    void ShowRowDebt();
    void cgdkqkClick();

    // ---- lookups -------------------------------------------------------------------------
    void BTNCGFINDCODEClick();
    void Com_numberClick(int item);
    void BtnaddxspClick();
    void Com_numberChange();
    void Com_modelChange();
    void Com_GhsChange();
    void Com_GhsDropDown();
    void spSkinButton15Click();
    bool loadRow(const std::function<QVariant(const QString &)> &value) override;

    // The supplier matches the incremental search offers.
    QStringList supplierMatches() const;
    QCompleter *supplierCompleter() const { return m_completer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry;
    bool returnMode() const;
    void clearGoods();
    std::optional<Entry> checkEntry();
    // The debt check of a return: true when the offset fits within what the supplier is owed
    // (`owed`); otherwise the operator is told and the refund corrected.
    bool offsetFits(const Entry &e, double owed);
    // The line the entry holds, as it is stored; `rewrite` for the line copied in: its date
    // goes back as stored while the date box still shows its day.
    purchasing::Line lineOf(const Entry &e, bool rewrite = false) const;
    void refreshStock(const QString &code, const QString &spec);
    void showStock();
    void priceTimesQuantity();
    // A typed price or quantity that checked out: the total, and for a purchase the paid amount.
    void priceOrQuantityTyped(bool valid);
    bool checkPrice();
    bool checkQuantity();
    void selectSpec(const QString &spec) override;
    void lastPurchasePrice();
    void setSupplierColour(bool red);
    void setOffsetButtonVisible(bool on);
    // The goods editor for a new item, proposing an internal code of `digits` digits.
    void openGoodsEditor(int digits);
    void connectLookups();

    std::unique_ptr<Ui::PurchaseEntry> ui;
    QCompleter *m_completer = nullptr;
    QStringListModel *m_matches = nullptr;
};
