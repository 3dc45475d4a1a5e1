/*
 * Switches the sales sheet between sale mode (SalesMode 1) and return mode (2) and passes commands
 * to the entry, the list or a hook of the main window. Entering a mode brings up the sheet, sets
 * the mode, prepares the entry and then reloads the list, which reads the mode. A stored line goes
 * from the entry to the list by its id; a reload or search of the list in turn releases the chosen
 * line. An event filter on the page's widgets catches F3 and F5.
 */
#include "sales/salespage.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "platform/database.h"
#include "sales/salesentry.h"
#include "sales/saleslist.h"
#include "ui_salesentry.h"
#include "ui_saleslist.h"
#include "ui_salespage.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QMenu>

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");

}

SalesPage *SalesPage::of(TFrm_shopmanage &main) { return main.findChild<SalesPage *>(QStringLiteral("SalesPage")); }

SalesPage::SalesPage(TFrm_shopmanage &main, QWidget &page) : LinePage(main, page), ui(std::make_unique<Ui::SalesPage>())
{
    ui->setupUi(this);
    setUp({ui->entry, ui->list, ui->BtnEditCK, ui->cButton_del, QStringLiteral("删除出库记录成功！")});

    auto *printMenu = new QMenu(ui->spSkinPanel17);
    printMenu->setObjectName(QStringLiteral("MenuSpckPrint"));
    printMenu->addActions({ui->N5, ui->MenuItem7, ui->N3, ui->N27});
    ui->cButton_spint->setMenu(printMenu);

    connect(ui->cButton_in, &QPushButton::clicked, this, guarded([this] { cButton_inClick(); }));
    connect(ui->BtnEditCK, &QPushButton::clicked, this, guarded([this] { BtnEditCKClick(); }));
    connect(ui->cButton_del, &QPushButton::clicked, this, guarded([this] { cButton_delClick(); }));
    connect(ui->cButton_find, &QPushButton::clicked, this, guarded([this] { list().cButton_findClick(); }));
    connect(ui->But_findall, &QPushButton::clicked, this, guarded([this] { list().LoadSalesList(QStringLiteral("0"), QStringLiteral("0")); }));
    connect(ui->Btn_ExcelCK, &QPushButton::clicked, this, guarded([this] { list().exportList(); }));
    connect(ui->cButton_spint, &QToolButton::clicked, this, guarded([this] { runHook(QStringLiteral("cButton_spintClick")); }));
    connect(ui->N5, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("N5Click")); }));
    connect(ui->MenuItem7, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("MenuItem7Click")); }));
    connect(ui->N3, &QAction::triggered, this, guarded([this] { m_main.trigger(QStringLiteral("N3Click")); }));
    connect(ui->N27, &QAction::triggered, this, guarded([this] { runHook(QStringLiteral("N27Click")); }));
    connect(ui->spSkinButton17, &QPushButton::clicked, this, guarded([this] { runHook(QStringLiteral("N27Click")); }));
    // Whether these hooks exist is asked once, here, so they have to be registered before the page
    // is built for their buttons to be enabled.
    ui->cButton_spint->setEnabled(mainhooks::hasAction(QStringLiteral("cButton_spintClick")));
    ui->spSkinButton17->setEnabled(mainhooks::hasAction(QStringLiteral("N27Click")));

    connect(&list(), &SalesList::listLoaded, this, [this] {
        releaseLine();
        // A load while the page is hidden or disabled leaves the focus where it is.
        if (isEnabled() && isVisible())
            entry().form().Edit_productNumber->setFocus();
    });
    connect(&list(), &SalesList::cancelled, this, [this] { entry().form().Edit_productNumber->setFocus(); });
    watchKeys();
}

SalesPage::~SalesPage() = default;

SalesEntry &SalesPage::entry() const { return *ui->entry; }
SalesList &SalesPage::list() const { return *ui->list; }

void SalesPage::setModeCaptions(bool returns)
{
    entry().setCaptions(returns);
    list().setMode(returns);
}

void SalesPage::releaseLine()
{
    LinePage::releaseLine();
    // CurrentRowId is shared through the main window, so it is cleared along with the base class's
    // own state.
    m_main.CurrentRowId.clear();
}

// ---- modes ---------------------------------------------------------------------------------

void SalesPage::spSkinTabSheet2Show()
{
    // The purchase and sales modes stand side by side in the main window, so choosing a sales mode
    // also ends a purchase mode.
    m_main.PurchaseMode = 0;
    m_main.SalesMode = 1;
}

void SalesPage::xssheetinit()
{
    // Read anew on each entry into a mode; a null value counts as false.
    m_main.NoNegativeStock = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd LIMIT 1")).toBool();
    entry().init();
    ui->cButton_del->setEnabled(false);
}

void SalesPage::SBXschClick()
{
    if (!m_main.CanSell) {
        ui::showMessage(NoRight);
        return;
    }
    m_main.setActivePage(m_main.spSkinTabSheet2);
    m_main.PurchaseMode = 0;
    m_main.SalesMode = 1;
    setModeCaptions(false);
    // Entering the mode sets the page up: customers, shippers, the stock setting.
    xssheetinit();
    list().LoadSalesList(QStringLiteral("0"), QStringLiteral("0"));
}

void SalesPage::MenuItem4Click()
{
    if (!m_main.CanSell) {
        ui::showMessage(NoRight);
        return;
    }
    m_main.setActivePage(m_main.spSkinTabSheet2);
    m_main.PurchaseMode = 0;
    // Set after the sheet is brought up, since spSkinTabSheet2Show puts mode 1, and before the
    // load, since the list takes its kind and layout file from it.
    m_main.SalesMode = 2;
    xssheetinit();
    setModeCaptions(true);
    list().LoadSalesList(QStringLiteral("0"), QStringLiteral("0"));
}

// ---- add, edit, delete ---------------------------------------------------------------------

void SalesPage::cButton_inClick()
{
    // Taken before the entry runs, because stored() is handed MenuItem4Click, which changes the
    // mode.
    const bool ret = m_main.SalesMode == 2;
    const LineEntry::Outcome done = entry().add();
    // Clears the entry for another sale, with its two labels and the sale captions; handed to
    // stored() next to the switch to return mode.
    const auto saleAgain = [this] {
        entry().reset();
        entry().form().Labkc->setText(QStringLiteral("0"));
        entry().form().Labkhqkje->clear();
        setModeCaptions(false);
    };
    if (!stored(done, QStringLiteral("增加销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！"), [this] { MenuItem4Click(); },
                saleAgain))
        return;
    lineAdded(ret ? QStringLiteral("退货登记成功！") : QStringLiteral("出货登记成功！"), done.id);
}

void SalesPage::BtnEditCKClick()
{
    if (barred(ui->BtnEditCK))
        return;
    const LineEntry::Outcome done = entry().edit();
    if (!stored(done, QStringLiteral("修改销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！"), [this] { MenuItem4Click(); }))
        return;
    // The rewritten line takes its place in the list as it stands.
    list().showSaved(done.id);
    ui::showMessage(QStringLiteral("修改成功！"));
    // Reached only after a stored edit; the returns above leave the entry without this reset.
    entry().reset();
}

void SalesPage::cButton_delClick() { deleteChosen(); }

void SalesPage::DBGridEh2CellClick(int row) { lineClicked(row); }

// ---- keys ----------------------------------------------------------------------------------

bool SalesPage::HandleSalesHotKey(int key)
{
    switch (key) {
    case Qt::Key_F3:
        return press(entry().form().BTNFINDHY);
    case Qt::Key_F5:
        return press(entry().form().BTNADDHY);
    default:
        return false;
    }
}

void SalesPage::watchKeys()
{
    // Key events go to the widget with the focus, so only widgets that can take it are watched.
    // Widgets created later are missed, which is why the constructor calls this last.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
}

bool SalesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift does not matter here, but with Ctrl or Alt the key goes on to the widget.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && (key->key() == Qt::Key_F3 || key->key() == Qt::Key_F5)) {
            guard::run([&] { HandleSalesHotKey(key->key()); });
            // The key is used up even when HandleSalesHotKey gives false, so the focused widget
            // does not act on it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
