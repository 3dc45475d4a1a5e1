// The purchase page of the main window "采购进货": single purchases and purchase returns entered
// one goods item at a time, with the goods, price, stock and supplier debt looked up while
// the operator types, and the list of purchase lines below by period or search.
#pragma once
#include <QVariantList>
#include <QWidget>
#include <optional>

class GoodsFilterGroup;
class ListGrid;
class PeriodFilter;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QCompleter;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStringListModel;
class QToolButton;
class StaffCombo;
class TFrm_shopmanage;

class PurchasePage : public QWidget {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet1).
    PurchasePage(TFrm_shopmanage &main, QWidget &page);

    // The page of a main window, if it has one.
    static PurchasePage *of(TFrm_shopmanage &main);

    // Handlers of other windows behind the page's buttons, run through the main window:
    // "BCGPLClick" (batch bill), "cgprintClick" (printing), "N27Click" (report designer),
    // "MenuDREXECELClick" (Excel import). A button whose handler is missing is disabled.

    // ---- page state ------------------------------------------------------------------
    double SupplierDebt = 0;  // what the chosen supplier is owed in all
    double DebtBase = 0;      // the supplier's debt without the entry (or the clicked row)
    QString CurrentStock;     // stock of the chosen goods, empty when not found
    bool RowLoading = false;  // a clicked row is being copied into the entry
    bool SupplierSearchActive = false;
    bool ReloadSupplierList = true;
    // The list's last load: statement, values and caption.
    QString PurchaseListSql;
    QVariantList PurchaseListValues;
    QString PurchaseListCaption;
    // The line last clicked into the entry: what an edit rewrites (0: none).
    qint64 EntryRowId = 0;

    // ---- entry -----------------------------------------------------------------------
    QGroupBox *spSkinGroupBox12;
    QComboBox *Com_number;
    QLabel *Com_productClass, *Com_product;
    QComboBox *Com_model;
    QPushButton *BTNCGFINDCODE, *Btnaddxsp;
    QLabel *labkccg;
    QLineEdit *Edit_productcount, *Edit_productmoney, *Edit_sum, *Edit_sumYF;
    QLabel *cgqkje;
    QPushButton *cgdkqk;
    QLabel *Labghsqkje;
    QDateEdit *Edit_Date;
    QComboBox *Com_Ghs;
    QPushButton *spSkinButton15, *BTGHSGL;
    StaffCombo *Com_jhr;
    QPlainTextEdit *memo_rk;
    QLabel *spSkinLabel3, *spSkinLabel4, *spSkinLabel5, *spSkinLabel6, *spSkinLabel7, *spSkinLabel34, *spSkinLabel50, *lcgyf,
        *lcgqk;

    // ---- commands --------------------------------------------------------------------
    QWidget *spSkinPanel16;
    QPushButton *Button_in, *BtnEditRK, *Button_del, *Button_find, *BCGPL, *cgprint, *spSkinButton16;
    QToolButton *But_findall1, *btnsavecgcolumn, *btncghk, *Btn_ExcelRK;
    QMenu *POPCGJL, *SPSAVECOLUMN, *POPGHSHK, *PopEXCEL;
    QActionGroup *periodItems;
    QAction *qbcgjl, *jrcgjl, *bycgjl, *bncgjk, *sycgjl, *qncgjl, *cgmrfw;
    QAction *MenuItem26, *INITCOLUMN, *MenuItem18, *MenuItem22, *MenuDREXECEL, *MenuItem23;

    // ---- list and search panel -------------------------------------------------------
    QGroupBox *GPCG;
    ListGrid *DBGridEh1;
    QFrame *Panel_find1;
    GoodsFilterGroup *goodsFilter;
    QComboBox *Com_Ghs1;
    StaffCombo *Com_jhr1;
    QLabel *spSkinLabel51;
    QPlainTextEdit *BZCG;
    QCheckBox *RBCGQK;
    PeriodFilter *RB_SeltimeType1;
    QWidget *PLJHandTH;
    QRadioButton *RGJJH, *RGJHandTH;
    QPushButton *But_find1, *spSkinButton7, *spSkinButton1;

    // ---- handlers: modes and records --------------------------------------------------
    void spSkinTabSheet1Show();
    void cgsheetinit();
    void SBCgjhClick();
    void MenuItem1Click();
    void MenuItem2Click();
    void Button_inClick();
    void BtnEditRKClick();
    void Button_delClick();

    // ---- handlers: amounts -----------------------------------------------------------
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

    // ---- handlers: lookups -----------------------------------------------------------
    void BTNCGFINDCODEClick();
    void Com_numberClick(int item);
    void BtnaddxspClick();
    void Com_numberChange();
    void Com_modelChange();
    void Com_GhsChange();
    void Com_GhsDropDown();
    void spSkinButton15Click();
    void DBGridEh1CellClick(int row);
    void btncghkClick();
    // Runs the button of a function key (when it is enabled); true when the key is one.
    bool HandlePurchaseHotKey(int key);

    // ---- handlers: list --------------------------------------------------------------
    // year "0" for all time or "yyyy"; month "0" for the whole year, "m" or "m-d".
    void LoadPurchaseList(const QString &year, const QString &month);
    // Loads the list for an item of the period menu (0 all … 5 last year).
    void loadPeriod(int item);
    // The list again with the statement of its last load, laid out again.
    void reloadList();
    void Button_findClick();
    void But_find1Click();
    void btnsavecgcolumnClick();
    void INITCOLUMNClick();
    void cgmrfwClick();
    void MenuItem23Click();

    // The supplier matches the incremental search offers.
    QStringList supplierMatches() const;
    QCompleter *supplierCompleter() const { return m_completer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry;
    enum class Captions { Purchase, Return, ReturnRow };
    bool returnMode() const;
    void setCaptions(Captions captions);
    void resetEntry();
    std::optional<Entry> checkEntry();
    void refreshStock(const QString &code, const QString &spec);
    void showStock();
    void priceTimesQuantity();
    // A typed price or quantity that checked out: the total, and for a purchase the paid amount.
    void priceOrQuantityTyped(bool valid);
    bool checkPrice();
    bool checkQuantity();
    void selectSpec(const QString &spec);
    void lastPurchasePrice();
    void setSupplierColour(bool red);
    void setOffsetButtonVisible(bool on);
    // The goods editor for a new item, proposing an internal code of `digits` digits.
    void openGoodsEditor(int digits);
    void layOutList(bool withRows);
    QString layoutFile() const;
    void loadList(const QString &sql, const QVariantList &values, const QString &caption);
    void selectRowById(qint64 id);
    void runHook(const QString &handler);
    void watchKeys();

    TFrm_shopmanage &m_main;
    QCompleter *m_completer;
    QStringListModel *m_matches;
    bool m_checkingAmount = false;
};
