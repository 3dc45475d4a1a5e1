// The purchase page of the main window "采购进货": single purchases and purchase returns
// entered one goods item at a time (PurchaseEntry), the commands row, and the list of purchase
// lines below by period or search (PurchaseList). The page holds the two modes, the commands
// and their function keys, and what one part's work means for the other.
#pragma once
#include "goods/linepage.h"

#include <memory>

namespace Ui {
class PurchasePage;
}
class PurchaseEntry;
class PurchaseList;
class QActionGroup;
class QMenu;
class TFrm_shopmanage;

class PurchasePage : public LinePage {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet1).
    PurchasePage(TFrm_shopmanage &main, QWidget &page);
    ~PurchasePage() override;

    // The page of a main window, if it has one.
    static PurchasePage *of(TFrm_shopmanage &main);

    // Handlers of other windows behind the page's buttons, run through the main window:
    // "BCGPLClick" (batch bill), "cgprintClick" (printing), "N27Click" (report designer),
    // "MenuDREXECELClick" (Excel import). A button whose handler is missing is disabled.

    const Ui::PurchasePage &form() const { return *ui; }
    PurchaseEntry &entry() const;
    PurchaseList &list() const;

    // ---- modes -----------------------------------------------------------------------
    void spSkinTabSheet1Show();
    // "全部记录(F7)": every line of the current mode.
    void showAllRecords();
    void cgsheetinit();
    void SBCgjhClick();
    void MenuItem1Click();
    void MenuItem2Click();

    // ---- commands --------------------------------------------------------------------
    void Button_inClick();
    void BtnEditRKClick();
    void Button_delClick();
    void btncghkClick();
    // Loads the list for an item of the period menu (0 all … 5 last year).
    void loadPeriod(int item);
    void cgmrfwClick();
    // A list line clicked: copied into the entry, ready to be edited or deleted.
    void DBGridEh1CellClick(int row);
    // Runs the button of a function key (when it is enabled); true when the key is one.
    bool HandlePurchaseHotKey(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool returnMode() const;
    // The captions of both parts for purchase or return mode.
    void setModeCaptions(bool returns);
    // The settings the entry follows and the entry itself, as the page's initialisation
    // sets them (cgsheetinit is this and the list of the default period).
    void initEntry();
    void buildMenus();
    void watchKeys();

    std::unique_ptr<Ui::PurchasePage> ui;
    QActionGroup *m_periods = nullptr;
};
