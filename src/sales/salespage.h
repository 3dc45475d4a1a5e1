// The sales page of the main window "销售出货": single sales and sales returns for trade
// customers entered one goods item at a time (SalesEntry), the commands row, and the list of
// sales lines below with its search (SalesList). The page holds the two modes, the commands
// and their keys, and what one part's work means for the other.
#pragma once
#include "goods/linepage.h"

#include <memory>

namespace Ui {
class SalesPage;
}
class SalesEntry;
class SalesList;
class TFrm_shopmanage;

class SalesPage : public LinePage {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet2).
    SalesPage(TFrm_shopmanage &main, QWidget &page);
    ~SalesPage() override;

    static SalesPage *of(TFrm_shopmanage &main);

    const Ui::SalesPage &form() const { return *ui; }
    SalesEntry &entry() const;
    SalesList &list() const;

    // ---- modes -----------------------------------------------------------------------
    void spSkinTabSheet2Show();
    // Customers, shippers, the settings the entry follows and an empty entry; the list and
    // the mode stay as they are.
    void xssheetinit();
    // Sale mode ("销售出货" of the toolbar button and its list), return mode ("销售退货").
    void SBXschClick();
    void MenuItem4Click();

    // ---- commands --------------------------------------------------------------------
    void cButton_inClick();
    void BtnEditCKClick();
    void cButton_delClick();
    void DBGridEh2CellClick(int row);
    bool HandleSalesHotKey(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The line clicked last is forgotten too.
    void releaseLine() override;

private:
    void setModeCaptions(bool returns);
    void watchKeys();

    std::unique_ptr<Ui::SalesPage> ui;
};
