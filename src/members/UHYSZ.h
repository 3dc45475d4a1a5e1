// The member settings window "会员设置": member levels, the points rules with the special
// goods that earn points per piece, the gifts exchanged for points, and the goods sold at a
// fixed price without member discount, one tab each.
//
// Openers (the member consumption window):
//
//     TFrmhysz::openSettings(canMemberSettings, canEditGoods, this);  // F2: all four tabs,
//                                                                    // refused without the right
//     TFrmhysz::openGifts(canEditGoods);                             // "赠品设置": gifts only
//
// Both show the window modally and return its modal result (QDialog::Accepted after the
// points rules were saved); nothing else is read back.
#pragma once
#include "goods/goodsrules.h"
#include "members/pointsrules.h"

#include <QDialog>
#include <QVariantList>
#include <memory>
#include <optional>

namespace Ui {
class TFrmhysz;
}
class ListGrid;

class TFrmhysz : public QDialog {
    Q_OBJECT
public:
    explicit TFrmhysz(QWidget *parent = nullptr);
    ~TFrmhysz() override;

    // The one settings window, made on first use.
    static TFrmhysz &instance();

    static int openSettings(bool canMemberSettings, bool canEditGoods, QWidget *parent = nullptr);
    static int openGifts(bool canEditGoods);

    const Ui::TFrmhysz &form() const { return *ui; }

    // The operator's goods-management right, handed on to the gift dialogs.
    bool CanEditGoods = false;

    // ---- frame -------------------------------------------------------------------------
    void FormShow();
    // Runs the show handler of the tab now selected.
    void tabShown();

    // ---- levels ------------------------------------------------------------------------
    void spskntbsht1Show();
    void DBGridEh1CellClick(int row);
    void btnADDHYClick();
    void btnEDITDJClick();
    void btnDELDJClick();

    // ---- points rules and special goods ------------------------------------------------
    void loadRules();
    void btnbcClick();
    void spskntbsht2Show();
    void EdbhChange();
    void DBGridEh2CellClick(int row);
    void DBGridEh3CellClick(int row);
    void btnaddClick();
    void btneditClick();
    void btndelClick();

    // ---- gifts ---------------------------------------------------------------------------
    void spskntbsht3Show();
    void DBGridEh4CellClick(int row);
    void btnzpaddClick();
    void btnzpeditClick();
    void btnzpdelClick();

    // ---- fixed-price goods -------------------------------------------------------------
    void SPGDJGXSShow();
    void EDgdjgxsChange();
    void DBGridEh5CellClick(int row);
    void BTNADDGDJClick();
    void btndelgdjgClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectLevels();
    void connectPoints();
    void connectFixedPrice();
    void connectGifts();
    void loadPointsGoods();
    void loadFixedGoods(bool both);
    // The goods lists of both goods tabs, filtered by a search text (all goods when empty).
    static void loadGoods(ListGrid *grid, const QString &condition, const QString &search, const QString &extraColumns);
    // The row an action works on: the current row, else the first one listed.
    static int actionRow(const ListGrid *grid);
    static QList<qint64> selectedIds(const ListGrid *grid);
    static goodsrules::GoodsKey goodsOf(const ListGrid *grid, int row);

    std::unique_ptr<Ui::TFrmhysz> ui;
    // The level row last clicked (its ID), kept while the window lives.
    std::optional<qint64> m_levelId;
    // The points rules as the window showed them: a rule left as shown is saved as it stands.
    pointsrules::Rules m_shownRules;
};
