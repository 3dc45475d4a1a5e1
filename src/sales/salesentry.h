// The entry of the sales page ("销售出货" / "销售退货"): one goods item with its quantity,
// price, discount rate, discounted price, amount, paid amount, customer, date, shipper and
// note; the goods, price, stock and customer debt looked up while the operator types
// (salesentry_lookups.cpp); the checks before a line is added or rewritten, and the store.
#pragma once
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class SalesEntry;
}
namespace saleslines {
struct Line;
}
class QLineEdit;
class TFrm_shopmanage;

class SalesEntry : public QWidget {
    Q_OBJECT
public:
    explicit SalesEntry(QWidget *parent = nullptr);
    ~SalesEntry() override;

    // The main window whose mode, operator and rights the entry follows.
    void attach(TFrm_shopmanage &main);

    const Ui::SalesEntry &form() const { return *ui; }

    // The line last copied into the entry from the list: what an edit rewrites (0: none).
    qint64 EntryRowId = 0;
    bool RowLoading = false;

    // ---- captions, initialisation, clearing -----------------------------------------------
    void setCaptions(bool returns);
    // Whether the captions still read for a return while the page is in sale mode.
    bool showsReturnCaptions() const;
    // The entry's part of the page's initialisation: customers, shippers, the operator's
    // price and shipper locks, today, empty goods and amounts.
    void init();
    // Ready for the next line: goods, amounts, note cleared, quantity 1, date today.
    void reset();

    // ---- add and edit --------------------------------------------------------------------
    struct Outcome {
        enum Kind { Refused, Stored, ReturnCaptions } kind = Refused;
        qint64 id = 0;
    };
    Outcome add();
    Outcome edit();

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
    // Copies a list line into the entry (`value` reads the line's columns by name). False
    // when the line has no goods code and nothing was copied.
    bool loadRow(const std::function<QVariant(const QString &)> &value);

    // The stock note's figure (empty when none is shown).
    QString CurrentStock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry;
    TFrm_shopmanage &main() const;
    bool returnMode() const;
    std::optional<Entry> checkEntry(bool checkRateRange);
    saleslines::Line lineOf(const Entry &e) const;
    void clearGoods();
    void selectSpec(const QString &spec);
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
    TFrm_shopmanage *m_main = nullptr;
    bool m_busy = false;
    bool m_inExit = false;
};
