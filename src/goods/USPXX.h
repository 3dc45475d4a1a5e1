// The goods list "商品信息": the goods catalogue (browse by category, search, add, edit and
// delete goods, keep the categories, print bar-code labels) and the goods picker of every
// window that chooses one goods item.
//
// Opening it as a picker (purchase page, sales page, checkout form, gift dialog):
//
//     TFrmSPXX::Options o;
//     o.salesSide = true;                  // sales side: purchase prices are never shown
//     o.canEditGoods = <spglright>;        // offers adding goods (F2) and the category buttons
//     o.hidePurchasePrice = <cgdjright>;   // also handed to the goods editor
//     o.noExcelImport = …; o.noExcelExport = …;
//     if (const auto pick = TFrmSPXX::pickGoods(o)) use(pick->code, pick->spec, pick->key);
//
// The pick counts only when the list closes with OK ("选中商品(Enter)", Enter or a double
// click on a row); Esc or "关闭" gives nothing and leaves the opener as it was. The public
// fields below are the same contract field by field: set them, call showModal(), and read
// PickedCode/PickedSpec only when it returned QDialog::Accepted (they are cleared each time
// the list is shown).
#pragma once
#include "goods/goodsrules.h"

#include <QDialog>
#include <QHash>
#include <QVariantList>
#include <memory>
#include <optional>

class QMenu;

namespace Ui {
class FrmSPXX;
}

class TFrmSPXX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSPXX(QWidget *parent = nullptr);
    ~TFrmSPXX() override;

    // The one goods list, made on first use.
    static TFrmSPXX &instance();

    struct Options {
        bool salesSide = false;
        bool canEditGoods = false;
        bool hidePurchasePrice = false;
        bool noExcelImport = false;
        bool noExcelExport = false;
    };
    struct Pick {
        qint64 id = 0;
        QString code; // 商品编码
        QString spec; // 商品规格
        goodsrules::GoodsKey key;
    };
    // Shows the list as a picker; the goods picked with OK, or nothing.
    static std::optional<Pick> pickGoods(const Options &options);
    // Shows the list as the goods catalogue.
    static void openCatalogue(const Options &options);

    // ---- set by the opener before showing, read after -------------------------------
    bool PickMode = false;
    bool SalesSidePick = false;
    bool CanEditGoods = false;
    bool HidePurchasePrice = false;
    bool NoExcelImport = false;
    bool NoExcelExport = false;
    QString PickedCode;
    QString PickedSpec;
    // The goods row last clicked (or made current by Enter in the search box), kept from
    // one showing to the next; empty when none.
    QString CurrentRowId;

    // Shows the list modally with the fields as set; the modal result.
    int showModal();
    // The goods picked by the last showing that closed with OK.
    std::optional<Pick> lastPick() const { return m_pick; }

    // ---- controls -------------------------------------------------------------------
    // The categories (categories: the tree and its buttons, group "商品类别"), the search
    // (GroupSearch: Edbh), the goods (GroupGoods: DBGridEh7), the buttons (btnadd, btnedit,
    // BtnDel, BtnSelSP, sbcancel), labels (cButton_spint with N1, objectN1TMenuItem1, N2)
    // and workbooks (btn_Excel with MenuItem3, MenuDREXECEL).
    const Ui::FrmSPXX &form() const { return *ui; }

    // ---- handlers -------------------------------------------------------------------
    void FormShow();
    void EdbhChange();
    void EdbhEnter();
    void DBGridEh7CellClick(int row);
    void DBGridEh7DblClick();
    void BtnSelSPClick();
    void btnaddClick();
    void btneditClick();
    void BtnDelClick();
    void codeTitleClick();
    // Labels of the selected goods (all listed goods when none is selected) with a template.
    void printLabels(const QString &templateName);
    void exportClick();
    void importClick();

    // The goods listed now: every goods item, one category's, or a search's.
    void listAll();
    void listCategory(const QString &category);
    void listSearch(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    bool canAdd() const { return CanEditGoods; }
    bool canChange() const { return !PickMode && CanEditGoods; }
    void pickRow(int row);
    int rowOfId(qint64 id) const;
    void categoryChosen(const QString &name, bool isRoot);
    void selectRowById(qint64 id);
    bool handleKey(QObject *watched, int key);

    std::unique_ptr<Ui::FrmSPXX> ui;
    QMenu *MenutxmPrint;
    QMenu *PopEXCEL;
    std::optional<Pick> m_pick;
    // Loads a statement of the goods columns.
    void showGoods(const QString &where, const QVariantList &values);
    enum class Listing { All, Category, Search };
    Listing m_listing = Listing::All;
    QString m_category; // the category listed
};
