/*
 * Ties the purchase page's buttons, menu actions and function keys to their handlers and keeps its
 * two parts, the entry and the list, in step. The mode is held in the main window's PurchaseMode,
 * 1 for purchases and 2 for returns, so whoever changes it must also call setModeCaptions to tell
 * both parts. An add or edit goes through the entry first, and the list is touched only once
 * stored() has accepted the outcome. cgsheetinit is the common restart: it prepares the entry,
 * then loads the default period.
 */
#include "goods/purchasepage.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "goods/UCGHK.h"
#include "goods/purchaseentry.h"
#include "goods/purchaselist.h"
#include "goods/purchasing.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "ui_purchaseentry.h"
#include "ui_purchaselist.h"
#include "ui_purchasepage.h"
#include "widgets/goodscascade.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");
const QString NoRightShort = QStringLiteral("您无此权限。");

}

// The lookup goes by object name, so the page must carry exactly this one. The result is null when
// the window has no such child, and the caller has to test for it.
PurchasePage *PurchasePage::of(TFrm_shopmanage &main) { return main.findChild<PurchasePage *>(QStringLiteral("PurchasePage")); }

PurchasePage::PurchasePage(TFrm_shopmanage &main, QWidget &page) : LinePage(main, page), ui(std::make_unique<Ui::PurchasePage>())
{
    // The widgets exist only after setupUi, and everything below dereferences them, entry() and
    // list() included, so this stays first.
    ui->setupUi(this);
    setUp({ui->entry, ui->list, ui->BtnEditRK, ui->Button_del, QStringLiteral("删除入库记录成功！")});
    buildMenus();

    connect(ui->Button_in, &QPushButton::clicked, this, guarded([this] { Button_inClick(); }));
    connect(ui->BtnEditRK, &QPushButton::clicked, this, guarded([this] { BtnEditRKClick(); }));
    connect(ui->Button_del, &QPushButton::clicked, this, guarded([this] { Button_delClick(); }));
    connect(ui->Button_find, &QPushButton::clicked, this, guarded([this] { list().Button_findClick(); }));
    connect(ui->But_findall1, &QToolButton::clicked, this,
            guarded([this] { list().LoadPurchaseList(QStringLiteral("0"), QStringLiteral("0")); }));
    connect(ui->cgmrfw, &QAction::triggered, this, guarded([this] { cgmrfwClick(); }));
    connect(ui->btnsavecgcolumn, &QToolButton::clicked, this, guarded([this] { list().btnsavecgcolumnClick(); }));
    // Saves the columns only in mode 1 or 2; with any other value of PurchaseMode the action does
    // nothing.
    connect(ui->MenuItem26, &QAction::triggered, this, guarded([this] {
                if (m_main.PurchaseMode == 1 || m_main.PurchaseMode == 2)
                    list().btnsavecgcolumnClick();
            }));
    connect(ui->INITCOLUMN, &QAction::triggered, this, guarded([this] { list().INITCOLUMNClick(); }));
    connect(ui->BCGPL, &QToolButton::clicked, this, guarded([this] { runHook(QStringLiteral("BCGPLClick")); }));
    connect(ui->CGADDPLMenu, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("CGADDPLMenuClick")); }));
    connect(ui->CGEDITPLMenu, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("CGEDITPLMenuClick")); }));
    connect(ui->cgprint, &QToolButton::clicked, this, guarded([this] { runHook(QStringLiteral("cgprintClick")); }));
    connect(ui->N5, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("N5Click")); }));
    connect(ui->MenuItem7, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("MenuItem7Click")); }));
    connect(ui->N3, &QAction::triggered, this, guarded([this] { m_main.trigger(QStringLiteral("N3Click")); }));
    connect(ui->N27, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("N27Click")); }));
    // The button and the menu action N27 run the same hook, so one registered handler serves both.
    connect(ui->spSkinButton16, &QPushButton::clicked, this, guarded([this] { runHook(QStringLiteral("N27Click")); }));
    connect(ui->MenuDREXECEL, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("MenuDREXECELClick")); }));
    connect(ui->MenuItem23, &QAction::triggered, this, guarded([this] { list().MenuItem23Click(); }));
    connect(ui->btncghk, &QToolButton::clicked, this, guarded([this] { btncghkClick(); }));
    connect(ui->MenuItem18, &QAction::triggered, this, guarded([this] { btncghkClick(); }));
    connect(ui->MenuItem22, &QAction::triggered, this, guarded([this] { m_main.trigger(QStringLiteral("MenuItem22Click")); }));
    // The hooks are asked for once, while the page is built, so a handler has to be registered
    // before that for its button to start enabled.
    ui->BCGPL->setEnabled(mainhooks::hasAction(QStringLiteral("BCGPLClick")));
    ui->cgprint->setEnabled(mainhooks::hasAction(QStringLiteral("cgprintClick")));
    ui->spSkinButton16->setEnabled(mainhooks::hasAction(QStringLiteral("N27Click")));
    ui->MenuDREXECEL->setEnabled(mainhooks::hasAction(QStringLiteral("MenuDREXECELClick")));

    // What the list's loads mean for the entry and the commands.
    connect(&list(), &PurchaseList::periodLoaded, this, [this] {
        releaseLine();
        // The focus is moved only while the page is enabled and on screen, so a load that runs
        // behind another tab does not claim it.
        if (isEnabled() && isVisible())
            entry().form().Com_number->setFocus();
    });
    // Unlike a period load, a search leaves the focus where the user has it.
    connect(&list(), &PurchaseList::searched, this, [this] { releaseLine(); });

    // Comes last because watchKeys collects the buttons that exist at that moment; one created
    // later would not answer the function keys.
    watchKeys();
}

// Defined here, where ui_purchasepage.h makes Ui::PurchasePage complete: the header only declares
// it, and unique_ptr cannot delete an incomplete type.
PurchasePage::~PurchasePage() = default;

PurchaseEntry &PurchasePage::entry() const { return *ui->entry; }
PurchaseList &PurchasePage::list() const { return *ui->list; }

void PurchasePage::buildMenus()
{
    // The commands' drop-down menus; their items are the form's actions.
    auto menu = [this](const char *name, const QList<QAction *> &items) {
        // The panel is the menu's parent and so its owner. setMenu on a button does not take
        // ownership, and without a parent the menu would never be deleted.
        auto *m = new QMenu(ui->spSkinPanel16);
        m->setObjectName(QString::fromLatin1(name));
        m->addActions(items);
        return m;
    };
    // The position in this list is the period's number, used by loadPeriod and stored in the
    // settings. For example bycgjl stands at index 2, so triggering it calls loadPeriod(2).
    // Reordering the items would change the meaning of numbers already stored.
    const QList<QAction *> periods{ui->qbcgjl, ui->jrcgjl, ui->bycgjl, ui->bncgjk, ui->sycgjl, ui->qncgjl};
    QMenu *period = menu("POPCGJL", periods);
    period->addSeparator();
    // Added to the menu but not to m_periods, so choosing it leaves the checked period alone, and
    // cgmrfwClick can still read which one that is.
    period->addAction(ui->cgmrfw);
    ui->But_findall1->setMenu(period);
    ui->btnsavecgcolumn->setMenu(menu("SPSAVECOLUMN", {ui->MenuItem26, ui->INITCOLUMN}));
    ui->btncghk->setMenu(menu("POPGHSHK", {ui->MenuItem18, ui->MenuItem22}));
    ui->BCGPL->setMenu(menu("CGAddPopmenu", {ui->CGADDPLMenu, ui->CGEDITPLMenu}));
    ui->cgprint->setMenu(menu("MenuSpckPrint", {ui->N5, ui->MenuItem7, ui->N3, ui->N27}));
    ui->Btn_ExcelRK->setMenu(menu("PopEXCEL", {ui->MenuDREXECEL, ui->MenuItem23}));

    m_periods = new QActionGroup(this);
    // The index is captured by value; a reference to i would dangle by the time an action is
    // triggered.
    for (int i = 0; i < periods.size(); ++i) {
        m_periods->addAction(periods[i]);
        connect(periods[i], &QAction::triggered, this, guarded([this, i] { loadPeriod(i); }));
    }
}

// Any value other than 2 counts as purchase mode here.
bool PurchasePage::returnMode() const { return m_main.PurchaseMode == 2; }

// Goes through the button's own connection, so the list loads just as on a click. click() does
// nothing while the button is disabled.
void PurchasePage::showAllRecords() { ui->But_findall1->click(); }

// Changes what the two parts show and how the list works, but not PurchaseMode itself, which the
// callers set.
void PurchasePage::setModeCaptions(bool returns)
{
    entry().setCaptions(returns ? PurchaseEntry::Captions::Return : PurchaseEntry::Captions::Purchase);
    list().setMode(returns);
}

// ---- page show, initialisation and modes ---------------------------------------------------

void PurchasePage::spSkinTabSheet1Show()
{
    // Showing the page this way starts in purchase mode whatever was set before. The list learns
    // the mode before cgsheetinit makes it load.
    m_main.PurchaseMode = 1;
    m_main.SalesMode = 0;
    setModeCaptions(false);
    cgsheetinit();
}

void PurchasePage::initEntry()
{
    // Both settings are read afresh on each initialisation, so a changed value takes effect the
    // next time the entry starts. They are set before entry().init(). A null result for the second
    // reads as false.
    IniFile &ini = m_main.iniFile();
    m_main.AutoOffsetDebt = ini.readBool(QStringLiteral("Sys"), QStringLiteral("zddkqk"), false);
    m_main.NoNegativeStock = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd LIMIT 1")).toBool();
    entry().init();
    list().clearGoodsFilter();
}

void PurchasePage::cgsheetinit()
{
    initEntry();
    IniFile &ini = m_main.iniFile();
    // A missing setting gives 0, and a number outside 0 to 5 is brought back to 0, so the at(item)
    // below stays in bounds: a stored 7 opens the page on item 0.
    int item = ini.readInteger(QStringLiteral("Sys"), QStringLiteral("CGJHJL"), 0);
    if (item < 0 || item > 5)
        item = 0;
    // setChecked does not emit triggered, so checking the item loads nothing by itself; the
    // explicit loadPeriod makes the one load.
    m_periods->actions().at(item)->setChecked(true);
    loadPeriod(item);
}

void PurchasePage::SBCgjhClick()
{
    m_main.setNavigationCaption(
        QStringLiteral("界面导航--操作提示：依次录入商品大类，商品名称，商品规格，商品编码，进货数量(初次登记为此商品的库存数量)，"
                       "进货单价等，最后按\"增加\"按钮，即完成商品的采购登记"));
    m_main.PurchaseMode = 1;
    // On a page that is already active no new show can be relied on for the restart, so it is made
    // here when the entry still stands in return mode. The group title has to tell that, since
    // PurchaseMode was overwritten just above, and it is read before setModeCaptions runs.
    const bool active = m_main.activePage() == m_main.spSkinTabSheet1;
    if (active && entry().form().spSkinGroupBox12->title() == QStringLiteral("采购退货"))
        cgsheetinit();
    setModeCaptions(false);
    if (!m_main.CanPurchase) {
        ui::showMessage(NoRight);
        return;
    }
    m_main.setActivePage(m_main.spSkinTabSheet1);
}

void PurchasePage::MenuItem1Click() { SBCgjhClick(); }

void PurchasePage::MenuItem2Click()
{
    // The right is checked before anything changes, so a refused user keeps the current page, mode
    // and captions.
    if (!m_main.CanPurchase) {
        ui::showMessage(NoRight);
        return;
    }
    // The page is activated before the mode is set: spSkinTabSheet1Show puts PurchaseMode back to
    // 1, and if it ran after the assignment it would undo the return mode.
    m_main.setActivePage(m_main.spSkinTabSheet1);
    m_main.PurchaseMode = 2;
    setModeCaptions(true);
    cgsheetinit();
}

// ---- add, edit, delete ---------------------------------------------------------------------

void PurchasePage::Button_inClick()
{
    // Read before the line is stored, so the closing message names the mode in which the add
    // began.
    const bool ret = returnMode();
    const LineEntry::Outcome done = entry().add();
    const auto purchaseAgain = [this] {
        entry().startPurchase();
        list().clearGoodsFilter();
    };
    // When stored() returns false the command ends here, with no success message and no row added
    // to the list. The two callbacks are only handed over; stored() decides whether to run them.
    if (!stored(done, QStringLiteral("增加采购退货记录需在\"采购退货\"界面操作,是否进入\"采购退货\"界面？！"), [this] { MenuItem2Click(); },
                purchaseAgain))
        return;
    list().clearGoodsFilter();
    lineAdded(ret ? QStringLiteral("退货登记成功！") : QStringLiteral("进货登记成功！"), done.id);
}

void PurchasePage::BtnEditRKClick()
{
    if (barred(ui->BtnEditRK))
        return;
    const LineEntry::Outcome done = entry().edit();
    if (!stored(done, QStringLiteral("修改采购退货记录需到\"采购退货\"界面操作,是否要进入采购退货界面？！"), [this] { MenuItem2Click(); }))
        return;
    // The rewritten line takes its place in the list as it stands; a return edit starts the
    // entry afresh as the page's initialisation does, without loading another list.
    if (returnMode())
        initEntry();
    // showSaved puts the line into the list by its id and returns the row to select, so the row
    // need not be known beforehand.
    list().selectRow(list().showSaved(done.id));
    ui::showMessage(QStringLiteral("修改成功！"));
    // The commands and the search panel stay as they are: the line may be edited again while
    // it stays chosen.
    entry().reset();
    entry().clearSupplier();
    list().clearGoodsFilter();
}

void PurchasePage::Button_delClick() { deleteChosen(); }

void PurchasePage::DBGridEh1CellClick(int row) { lineClicked(row); }

// ---- list periods --------------------------------------------------------------------------

void PurchasePage::loadPeriod(int item) { list().loadPeriod(item); }

void PurchasePage::cgmrfwClick()
{
    // The period the page opens on: the one chosen in the menu now.
    const QList<QAction *> periods = m_periods->actions();
    QAction *checked = m_periods->checkedAction();
    // With nothing checked item 0 is taken. The index written is the one cgsheetinit reads back:
    // with the third item checked 2 is stored, and the next initialisation checks and loads item
    // 2.
    const int item = checked ? int(periods.indexOf(checked)) : 0;
    m_main.iniFile().writeInteger(QStringLiteral("Sys"), QStringLiteral("CGJHJL"), item);
    m_main.iniFile().sync();
    ui::showMessage(QStringLiteral("采购界面将默认显示“") + periods[item]->text() + QStringLiteral("”。"));
}

// ---- repayment -----------------------------------------------------------------------------

void PurchasePage::btncghkClick()
{
    if (m_main.NoRepayment) {
        ui::showMessage(NoRightShort);
        return;
    }
    TFrmcgHK &dialog = instances::get<TFrmcgHK>();
    // The dialog comes from instances::get, so its fields are set on each call before it runs and
    // do not depend on an earlier use.
    dialog.SupplierMode = true;
    dialog.OperatorName = m_main.OperatorName;
    dialog.LockHandler = m_main.LockHandler;
    if (!purchasing::anySupplierOwed()) {
        ui::showMessage(QStringLiteral("没有需要还款的供货商"));
        return;
    }
    // Only an accepted repayment restarts the page, since it may have changed the paid and owed
    // amounts of listed lines. A cancelled dialog leaves entry and list as they are.
    if (ui::runModal(dialog) == QDialog::Accepted)
        cgsheetinit();
}

// ---- keys ----------------------------------------------------------------------------------

bool PurchasePage::HandlePurchaseHotKey(int key)
{
    // A key stands for its button and does nothing while the button is disabled.
    const Ui::PurchaseEntry &e = entry().form();
    switch (key) {
    case Qt::Key_F2:
        return press(e.BTNCGFINDCODE);
    case Qt::Key_F3:
        return press(e.Btnaddxsp);
    case Qt::Key_F4:
        return press(ui->Button_del);
    case Qt::Key_F5:
        return press(ui->Button_in);
    case Qt::Key_F6:
        return press(ui->BtnEditRK);
    case Qt::Key_F7:
        return press(ui->But_findall1);
    case Qt::Key_F8:
        return press(ui->Button_find);
    case Qt::Key_F9:
        return press(ui->btncghk);
    case Qt::Key_F10:
        // This button has a menu but no click handler, so the key opens the menu. The key counts
        // as handled even when the button is disabled.
        if (ui->Btn_ExcelRK->isEnabled())
            ui->Btn_ExcelRK->showMenu();
        return true;
    case Qt::Key_F11:
        return press(ui->cgprint);
    case Qt::Key_F12:
        if (ui->spSkinButton16->isEnabled())
            runHook(QStringLiteral("N27Click"));
        return true;
    default:
        return false;
    }
}

void PurchasePage::watchKeys()
{
    // Key presses go to the widget with the focus, which may use them itself: a Qt combo box opens
    // its list on F4. Filtering each input widget lets the page see the key first, so a new input
    // field should be added to this list.
    const Ui::PurchaseEntry &e = entry().form();
    const Ui::PurchaseList &l = list().form();
    QList<QWidget *> watched{l.DBGridEh1,
                             e.Com_number,
                             e.Com_model,
                             e.Edit_productcount,
                             e.Edit_productmoney,
                             e.Edit_sum,
                             e.Edit_sumYF,
                             e.Edit_Date,
                             e.Com_Ghs,
                             e.Com_jhr,
                             e.memo_rk,
                             l.goodsFilter->categoryBox(),
                             l.goodsFilter->nameBox(),
                             l.goodsFilter->specBox(),
                             l.goodsFilter->codeBox(),
                             l.Com_Ghs1,
                             l.Com_jhr1,
                             l.BZCG,
                             l.timeFilter->fromEdit(),
                             l.timeFilter->toEdit(),
                             l.timeFilter->dayEdit(),
                             l.timeFilter->monthOrYearBox(),
                             l.timeFilter->yearBox()};
    // The search is recursive, so the buttons inside the entry and the list are included. A widget
    // that appears twice is still filtered once, because Qt replaces an earlier installation of
    // the same filter.
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        watched << b;
    for (QWidget *w : watched)
        w->installEventFilter(this);
}

bool PurchasePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys held with Ctrl or Alt pass through, so Alt+F4 reaches the window and does not press
        // the delete button that F4 stands for. Shift makes no difference.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && key->key() >= Qt::Key_F2 && key->key() <= Qt::Key_F12) {
            guard::run([&] { HandlePurchaseHotKey(key->key()); });
            // The key is consumed even if its button was disabled, so the focused widget does not
            // react to it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
