#include "core/tillwick.h"

#include "core/mainhooks.h"
#include "core/schema.h"
#include "core/UGssz.h"
#include "core/Udjdy.h"
#include "core/Udysz.h"
#include "core/staffpage.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dbbackup.h"
#include "platform/dbfile.h"
#include "platform/http.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/singleinstance.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");
const QString NavigationCaption = QStringLiteral("界面导航");

// Seconds of missed ticks that are still looked at for due reminders; after a longer gap
// (the computer slept, the clock was set) only the current second counts.
constexpr qint64 MaxCatchUpSeconds = 600;

// The fields of the purchase page that an operator barred from purchase prices never sees.
const char *const PurchasePriceFields[] = {"spSkinLabel4", "spSkinLabel6", "lcgyf", "lcgqk", "cgqkje",
                                           "Edit_productmoney", "Edit_sum", "Edit_sumYF", "cgdkqk"};

// Handlers that show today's reminders window: Timer1 stops while it is open.
bool isReminderWindow(const QString &handler)
{
    return handler == QLatin1String("FrmTXStart") || handler == QLatin1String("FrmTXDue") ||
           handler == QLatin1String("NJRTXClick") || handler == QLatin1String("NHYLSTXClick");
}

QDateTime wholeSecond(const QDateTime &t) { return t.addMSecs(-t.time().msec()); }

// The tab row of the page control draws its visible tabs only: while a working page (whose
// tab is hidden) is active, no scrap of that page's tab shows and no tab looks chosen.
// The navigation tab carries the opener's hint line, which can be longer than the window is
// wide: the tab keeps to a readable width, elides the rest and shows the whole line as its
// tooltip.
class PageTabBar : public QTabBar {
public:
    explicit PageTabBar(QWidget *parent) : QTabBar(parent) { setElideMode(Qt::ElideRight); }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        const int widest = fontMetrics().horizontalAdvance(QStringLiteral("界")) * 40;
        size.setWidth(std::min(size.width(), widest));
        return size;
    }

    void paintEvent(QPaintEvent *event) override
    {
        const int current = currentIndex();
        if (current < 0 || isTabVisible(current)) {
            QTabBar::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            painter.drawControl(QStyle::CE_TabBarTab, tab);
        }
    }
};

class PageControl : public QTabWidget {
public:
    explicit PageControl(QWidget *parent) : QTabWidget(parent) { setTabBar(new PageTabBar(this)); }
};

}

TFrm_shopmanage::TFrm_shopmanage(const QString &loginId, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frm_shopmanage"));
    // The program formats its own dates as yyyy-MM-dd; the system's regional settings stay
    // as they are.
    m_ini = std::make_unique<IniFile>();
    setWindowTitle(startup::programTitle());

    m_own.insert(QStringLiteral("nygglClick"), [this] { nygglClick(); });
    m_own.insert(QStringLiteral("calculatorClick"), [this] { calculatorClick(); });
    m_own.insert(QStringLiteral("calendarClick"), [this] { calendarClick(); });
    m_own.insert(QStringLiteral("helpClick"), [this] { helpClick(); });
    m_own.insert(QStringLiteral("upgradeClick"), [this] { upgradeClick(); });
    m_own.insert(QStringLiteral("websiteClick"), [this] { websiteClick(); });
    m_own.insert(QStringLiteral("BackupClick"), [this] { backupClick(); });
    m_own.insert(QStringLiteral("RestoreClick"), [this] { restoreClick(); });
    // Print settings, shop information and the template editor until the pages that
    // carry their own buttons for them exist.
    m_own.insert(QStringLiteral("NDYSZClick"), [] { ui::runModal(FrmDysz()); });
    m_own.insert(QStringLiteral("N3Click"), [] { ui::runModal(FrmGSSZ()); });
    m_own.insert(QStringLiteral("N27Click"), [] { fpreview().DesignChosenTemplate(); });

    // The operator and the rights, loaded once for the whole run.
    LoginId = loginId.trimmed();
    QSqlQuery row = db::exec(QStringLiteral("SELECT * FROM userinfo WHERE userId = ?"), {LoginId});
    if (row.next()) {
        OperatorName = row.value(QStringLiteral("userName")).toString();
        rightsFlags() = rights::fromRecord(row.record());
    } else if (LoginId == rights::superUser()) {
        rightsFlags() = rights::superUserRights();
    }
    if (LoginId == rights::superUser())
        OperatorName = rights::superUser();

    pagecontrol_xz = new PageControl(this);
    pagecontrol_xz->setObjectName(QStringLiteral("pagecontrol_xz"));
    spSkinTabSheet1 = makePage(QStringLiteral("spSkinTabSheet1"), QStringLiteral("采购进货"));
    spSkinTabSheet2 = makePage(QStringLiteral("spSkinTabSheet2"), QStringLiteral("销售出货"));
    spSkinTabSheet3 = makePage(QStringLiteral("spSkinTabSheet3"), QStringLiteral("库存利润"));
    spSkinTabSheet6 = makePage(QStringLiteral("spSkinTabSheet6"), QStringLiteral("月销售统计"));
    spSkinTabSheet4 = new StaffPage(*this);
    pagecontrol_xz->addTab(spSkinTabSheet4, QStringLiteral("员工管理"));
    spSkinTabSheet5 = makePage(QStringLiteral("spSkinTabSheet5"), QStringLiteral("员工销售统计"));
    spSkinTabSheet7 = makePage(QStringLiteral("spSkinTabSheet7"), QStringLiteral("客户管理"));
    spSkinTabSheet8 = makePage(QStringLiteral("spSkinTabSheet8"), QStringLiteral("收入支出"));
    spSkinTabSheet9 = makePage(QStringLiteral("spSkinTabSheet9"), QStringLiteral("客户销售统计"));
    TabSheetKHLR = makePage(QStringLiteral("TabSheetKHLR"), QStringLiteral("客户利润"));
    spSkinTabSheet10 = makePage(QStringLiteral("spSkinTabSheet10"), QStringLiteral("日销售统计"));
    TabSheetYGLR = makePage(QStringLiteral("TabSheetYGLR"), QStringLiteral("员工销售业绩"));
    TabJMDH = makePage(QStringLiteral("TabJMDH"), NavigationCaption);
    buildNavigationPage();
    // Only the navigation page shows its tab: the working pages are reached through the
    // toolbar, the menus and the navigation page.
    for (int i = 0; i < pagecontrol_xz->count(); ++i)
        pagecontrol_xz->setTabVisible(i, pagecontrol_xz->widget(i) == TabJMDH);
    pagecontrol_xz->setCurrentWidget(TabJMDH);
    setCentralWidget(pagecontrol_xz);

    buildToolbar();
    buildMenus();

    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setTextFormat(Qt::PlainText); // the news line is shown as it is, never as markup
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusBar, 1);

    // The pages of the other subsystems put their controls in place.
    for (int i = 0; i < pagecontrol_xz->count(); ++i) {
        QWidget *page = pagecontrol_xz->widget(i);
        if (const auto build = mainhooks::pageBuilder(page->objectName()))
            build(*this, *page);
    }
    connect(pagecontrol_xz, &QTabWidget::currentChanged, this, guarded([this](int index) { pageShown(index); }));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        try {
            Timer1Timer();
        } catch (...) {
            // Told once, not once a second: the timer waits while the message is shown.
            const bool running = Timer1->isActive();
            Timer1->stop();
            guard::reportCurrentError();
            if (running)
                Timer1->start();
        }
    });
    refreshEntries();
    Timer1->start();

    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);
}

TFrm_shopmanage::~TFrm_shopmanage() = default;

IniFile &TFrm_shopmanage::iniFile() { return *m_ini; }

QWidget *TFrm_shopmanage::makePage(const QString &name, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    pagecontrol_xz->addTab(page, caption);
    return page;
}

QWidget *TFrm_shopmanage::page(const QString &name) const
{
    for (int i = 0; i < pagecontrol_xz->count(); ++i)
        if (pagecontrol_xz->widget(i)->objectName() == name)
            return pagecontrol_xz->widget(i);
    return nullptr;
}

QWidget *TFrm_shopmanage::activePage() const { return pagecontrol_xz->currentWidget(); }

void TFrm_shopmanage::setActivePage(QWidget *page)
{
    if (page && pagecontrol_xz->indexOf(page) >= 0)
        pagecontrol_xz->setCurrentWidget(page);
}

QString TFrm_shopmanage::navigationCaption() const { return pagecontrol_xz->tabText(pagecontrol_xz->indexOf(TabJMDH)); }

void TFrm_shopmanage::setNavigationCaption(const QString &caption)
{
    const int index = pagecontrol_xz->indexOf(TabJMDH);
    pagecontrol_xz->setTabText(index, caption);
    pagecontrol_xz->setTabToolTip(index, caption);
}

void TFrm_shopmanage::pageShown(int index)
{
    QWidget *page = pagecontrol_xz->widget(index);
    if (!page)
        return;
    if (page == spSkinTabSheet4) {
        spSkinTabSheet4->spSkinTabSheet4Show();
    } else if (page == TabJMDH) {
        BBHYXF->setFocus();
    } else {
        mainhooks::runAction(page->objectName() + QStringLiteral("Show"), *this);
    }
}

QAction *TFrm_shopmanage::addEntry(QMenu *menu, const QString &objectName, const QString &caption, const QString &handler)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(objectName);
    if (handler.isEmpty()) {
        action->setVisible(false);
    } else {
        connect(action, &QAction::triggered, this, guarded([this, handler] { trigger(handler); }));
        m_entries.append({action, nullptr, handler});
    }
    return action;
}

QToolButton *TFrm_shopmanage::addToolButton(const QString &objectName, const QString &caption, const QString &handler)
{
    auto *button = new QToolButton(spSkinToolBar1);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    spSkinToolBar1->addWidget(button);
    if (!handler.isEmpty()) {
        connect(button, &QToolButton::clicked, this, guarded([this, handler] { trigger(handler); }));
        m_entries.append({nullptr, button, handler});
    }
    return button;
}

QPushButton *TFrm_shopmanage::addNavigationButton(const QString &objectName, const QString &caption, const QString &handler)
{
    auto *button = new QPushButton(caption, TabJMDH);
    button->setObjectName(objectName);
    button->setMinimumSize(120, 48);
    connect(button, &QPushButton::clicked, this, guarded([this, handler] { trigger(handler); }));
    m_entries.append({nullptr, button, handler});
    return button;
}

void TFrm_shopmanage::buildToolbar()
{
    spSkinToolBar1 = new QToolBar(this);
    spSkinToolBar1->setObjectName(QStringLiteral("spSkinToolBar1"));
    spSkinToolBar1->setMovable(false);
    addToolBar(Qt::TopToolBarArea, spSkinToolBar1);

    auto dropDown = [this](QToolButton *button, const QList<QStringList> &items) {
        auto *menu = new QMenu(button);
        for (const QStringList &item : items)
            addEntry(menu, item[0], item[1], item[2]);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    };

    SBXSTJ = addToolButton(QStringLiteral("SBXSTJ"), QStringLiteral("销售统计"), QStringLiteral("N1Click"));
    dropDown(SBXSTJ, {{"N1", "月销售统计", "N1Click"},
                      {"N42", "日销售统计", "NRXSTJClick"},
                      {"N2", "员工销售统计", "N2Click"},
                      {"N11", "会员销售统计", "NKHXSTJClick"},
                      {"KHQKTJ", "会员欠款还款统计", "KHQKTJClick"},
                      {"GHSQKTJ", "供货商欠款还款统计", "GHSQKTJClick"}});
    SBCgjh = addToolButton(QStringLiteral("SBCgjh"), QStringLiteral("采购进货"), QStringLiteral("SBCgjhClick"));
    dropDown(SBCgjh, {{"MenuItem1", "采购进货", "MenuItem1Click"}, {"MenuItem2", "采购退货", "MenuItem2Click"}});
    SBXsch = addToolButton(QStringLiteral("SBXsch"), QStringLiteral("销售出货"), QString());
    spSkinToolBar1->actions().last()->setVisible(false);
    SBKhgl = addToolButton(QStringLiteral("SBKhgl"), QStringLiteral("人员管理"), QStringLiteral("MenuItem6Click"));
    dropDown(SBKhgl, {{"MenuItem6a", "供货商管理", "MenuItem6Click"},
                      {"Menuwldwa", "往来单位管理", "MenuwldwClick"},
                      {"nyggla", "员工管理", "nygglClick"}});
    SBSPgl = addToolButton(QStringLiteral("SBSPgl"), QStringLiteral("商品管理"), QStringLiteral("SBSPglClick"));
    SBSZ = addToolButton(QStringLiteral("SBSZ"), QStringLiteral("其他收支"), QStringLiteral("SBSZClick"));
    SBKCCK = addToolButton(QStringLiteral("SBKCCK"), QStringLiteral("库存查看"), QStringLiteral("SBKCCKClick"));
    SBHYGL = addToolButton(QStringLiteral("SBHYGL"), QStringLiteral("会员管理"), QStringLiteral("SBHYGLClick"));
    SBHYXf = addToolButton(QStringLiteral("SBHYXf"), QStringLiteral("会员消费"), QStringLiteral("SBHYXfClick"));
    dropDown(SBHYXf, {{"MenuHYXFa", "会员消费", "SBHYXfClick"}, {"MHYXFCXa", "会员消费记录查询", "MHYXFCXClick"}});
    SBKCLR = addToolButton(QStringLiteral("SBKCLR"), QStringLiteral("商品利润"), QStringLiteral("SBKCLRClick"));
    dropDown(SBKCLR, {{"MenuSPLR", "商品利润", "SBKCLRClick"},
                      {"MenuKHLR", "客户利润", "MenuKHLRClick"},
                      {"MenuYGLR", "员工销售业绩", "MenuYGLRClick"},
                      {"MENUYGTC", "员工提成", "BTYGTCClick"}});
}

void TFrm_shopmanage::buildMenus()
{
    struct Item {
        const char *object, *caption, *handler;
        QKeySequence shortcut = {};
    };
    auto menu = [this](const char *caption, const std::vector<Item> &items) {
        QMenu *m = menuBar()->addMenu(QString::fromUtf8(caption));
        for (const Item &i : items) {
            QAction *a = addEntry(m, QString::fromUtf8(i.object), QString::fromUtf8(i.caption), QString::fromUtf8(i.handler));
            if (!i.shortcut.isEmpty())
                a->setShortcut(i.shortcut);
        }
        return m;
    };
    menu("商品管理", {{"MenuSPGL", "商品管理", "SBSPglClick"}});
    menu("采购管理", {{"N12", "采购进货", "MenuItem1Click"}, {"N13", "采购退货", "MenuItem2Click"}});
    menu("会员消费", {{"MenuHYXF", "会员消费", "SBHYXfClick"}, {"MHYXFCX", "会员消费记录查询", "MHYXFCXClick"}});
    menu("库存管理", {{"N18", "库存查看", "SBKCCKClick"}, {"NPDBD", "盘点比对", ""}});
    menu("利润统计", {{"N20", "商品利润", "SBKCLRClick"},
                      {"N32", "客户利润", "MenuKHLRClick"},
                      {"NYGXSYJ", "员工销售业绩", "MenuYGLRClick"},
                      {"NYGTC", "员工提成", "BTYGTCClick"},
                      {"NQTSZ", "其他收支", "SBSZClick"}});
    menu("销售统计", {{"Nxsjlhz", "销售记录汇总", "NxsjlhzClick"},
                      {"N37", "月销售统计", "N1Click"},
                      {"NRXSTJ", "日销售统计", "NRXSTJClick"},
                      {"N28", "员工销售统计", "N2Click"},
                      {"NKHXSTJ", "会员销售统计", "NKHXSTJClick"},
                      {"NKHQKTJ", "会员欠款还款统计", "KHQKTJClick"},
                      {"NGHSQKTJ", "供货商欠款还款统计", "GHSQKTJClick"}});
    menu("人员管理", {{"nyggl", "员工管理", "nygglClick"},
                      {"NKHGL", "客户/会员管理", "SBKhglClick"},
                      {"MenuItem6", "供货商管理", "MenuItem6Click"},
                      {"Menuwldw", "往来单位管理", "MenuwldwClick"}});
    menu("数据管理", {{"NSJBF", "数据备份", "BackupClick"}, {"NSJHY", "数据还原", "RestoreClick"}, {"N10", "数据盘点新建", "N10Click"}});
    menu("提醒管理", {{"NJRTX", "今日提醒", "NJRTXClick"},
                      {"NSJTX", "事件提醒管理", "NSJTXClick"},
                      {"NHYLSTX", "会员流失提醒", "NHYLSTXClick"}});
    menu("在线升级", {{"NZXSJ", "在线升级", "upgradeClick", QKeySequence(Qt::CTRL | Qt::Key_S)}});
    menu("帮助", {{"NABOUT", "关于", "NABOUTClick", QKeySequence(Qt::CTRL | Qt::Key_T)},
                  {"NHELP", "帮助手册", "helpClick", QKeySequence(Qt::CTRL | Qt::Key_F1)}});
    menu("系统工具", {{"NQFDX", "短信群发", "NQFDXClick"},
                      {"NXTSZ", "系统设置", "NXTSZClick"},
                      {"NDYSZ", "打印设置", "NDYSZClick"},
                      {"N3", "打印信息设置（输入贵公司名称，联系方式等，将在打印的单据上体现）", "N3Click"},
                      {"N27", "打印设计器（根据自己的需求任意调整打印后的单据样式）", "N27Click"},
                      {"NJSQ", "计算器", "calculatorClick"},
                      {"NWNL", "万年历", "calendarClick"}});
    menu("公司网站", {{"NGSWZ", "公司网站", "websiteClick"}});
}

void TFrm_shopmanage::buildNavigationPage()
{
    auto *title = new QLabel(QStringLiteral("欢迎使用") + startup::programTitle(), TabJMDH);
    title->setObjectName(QStringLiteral("LabJMDH"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    auto *hint = new QLabel(QStringLiteral("请点击下面的按钮进入相应的功能界面，也可以从上方的工具栏和菜单进入。"), TabJMDH);
    hint->setObjectName(QStringLiteral("LabJMDHHint"));

    SBBCGJH = addNavigationButton(QStringLiteral("SBBCGJH"), QStringLiteral("采购进货"), QStringLiteral("SBCgjhClick"));
    spSkinButton47 = addNavigationButton(QStringLiteral("spSkinButton47"), QStringLiteral("库存查看"), QStringLiteral("SBKCCKClick"));
    spSkinButton48 = addNavigationButton(QStringLiteral("spSkinButton48"), QStringLiteral("商品利润"), QStringLiteral("SBKCLRClick"));
    spSkinButton49 = addNavigationButton(QStringLiteral("spSkinButton49"), QStringLiteral("销售统计"), QStringLiteral("N1Click"));
    spSkinButton50 = addNavigationButton(QStringLiteral("spSkinButton50"), QStringLiteral("其他收支"), QStringLiteral("SBSZClick"));
    spSkinButton51 = addNavigationButton(QStringLiteral("spSkinButton51"), QStringLiteral("员工管理"), QStringLiteral("nygglClick"));
    spSkinButton43 = addNavigationButton(QStringLiteral("spSkinButton43"), QStringLiteral("商品管理"), QStringLiteral("SBSPglClick"));
    spSkinButton46 = addNavigationButton(QStringLiteral("spSkinButton46"), QStringLiteral("会员管理"), QStringLiteral("SBHYGLClick"));
    BBHYXF = addNavigationButton(QStringLiteral("BBHYXF"), QStringLiteral("会员消费"), QStringLiteral("SBHYXfClick"));
    BBHYXF->setMinimumSize(160, 96);
    spSkinButton52 = addNavigationButton(QStringLiteral("spSkinButton52"), QStringLiteral("供货商管理"), QStringLiteral("MenuItem6Click"));

    auto *grid = new QGridLayout;
    grid->addWidget(BBHYXF, 0, 0, 2, 1);
    const QList<QPushButton *> buttons = {SBBCGJH, spSkinButton47, spSkinButton48, spSkinButton49, spSkinButton50,
                                          spSkinButton51, spSkinButton43, spSkinButton46, spSkinButton52};
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], i / 5, 1 + i % 5);
    auto *layout = new QVBoxLayout(TabJMDH);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addSpacing(24);
    layout->addLayout(grid);
    layout->addStretch();
}

void TFrm_shopmanage::refreshEntries()
{
    for (const Entry &e : std::as_const(m_entries)) {
        const bool on = available(e.handler);
        if (e.action)
            e.action->setEnabled(on);
        if (e.widget)
            e.widget->setEnabled(on);
    }
}

bool TFrm_shopmanage::available(const QString &handler) const
{
    return m_own.contains(handler) || mainhooks::hasAction(handler);
}

void TFrm_shopmanage::trigger(const QString &handler)
{
    if (const auto own = m_own.value(handler)) {
        own();
        return;
    }
    if (isReminderWindow(handler)) {
        showReminders(handler);
        return;
    }
    mainhooks::runAction(handler, *this);
}

void TFrm_shopmanage::showReminders(const QString &handler)
{
    if (!mainhooks::hasAction(handler))
        return;
    Timer1->stop();
    mainhooks::runAction(handler, *this);
    // A reminder whose second passed while the window was open is not shown later.
    m_lastDueCheck = wholeSecond(Clock::now());
    Timer1->start();
}

void TFrm_shopmanage::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    SingleInstance::announce(SingleInstance::Peer::MainWindow);
    if (!event->spontaneous())
        // After the window is on screen, so the modal windows it may open stand above it.
        QTimer::singleShot(0, this, guarded([this] { FormShow(); }));
}

void TFrm_shopmanage::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    event->accept();
    Q_EMIT closed();
}

void TFrm_shopmanage::FormShow()
{
    fetchNews();

    // The first page the rights allow; its show handler prepares it.
    if (CanPurchase) {
        setActivePage(spSkinTabSheet1);
    } else if (CanViewStock) {
        setActivePage(spSkinTabSheet3);
        trigger(QStringLiteral("SBKCCKClick"));
    } else if (CanViewProfit) {
        setActivePage(spSkinTabSheet3);
        trigger(QStringLiteral("SBKCLRClick"));
    } else if (CanIncomeExpense) {
        setActivePage(spSkinTabSheet8);
    } else if (CanStatistics) {
        setActivePage(spSkinTabSheet6);
    } else if (CanManageStaff) {
        setActivePage(spSkinTabSheet4);
    } else if (CanManageMembers) {
        trigger(QStringLiteral("MenuItem6Click"));
    }
    // An operator who may sell but not purchase starts at the member consumption window.
    if (CanSell && !CanPurchase)
        trigger(QStringLiteral("SBHYXfClick"));
    applyPurchasePriceVisibility();
    if (m_ini->readBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), true))
        showReminders(QStringLiteral("FrmTXStart"));
    setActivePage(TabJMDH);
    BBHYXF->setFocus(); // also when the navigation page was active all along
}

void TFrm_shopmanage::applyPurchasePriceVisibility()
{
    for (const char *name : PurchasePriceFields)
        if (QWidget *w = spSkinTabSheet1->findChild<QWidget *>(QLatin1String(name)))
            w->setVisible(!HidePurchasePrice);
}

void TFrm_shopmanage::fetchNews()
{
    NewsText.clear();
    NewsCount = 0;
    NewsIndex = 0;
    NewsLine.clear();
    const QString url = m_ini->readString(QStringLiteral("Sys"), newsUrlKey()).trimmed();
    if (url.isEmpty())
        return;
    // Off the main thread: a slow or silent server never holds up the window.
    http::Options options;
    options.timeoutMs = 15000;
    options.maxBytes = 1024 * 1024;
    http::getAsync(url, this, [this](const http::Response &r) { guard::run([&] { newsArrived(r); }); }, options);
}

void TFrm_shopmanage::newsArrived(const http::Response &response)
{
    if (response.ok) {
        const QString text = http::text(response);
        bool ok = false;
        const int count = TextBetween(text, QStringLiteral("TOPCNT"), QStringLiteral("ENDCNT")).trimmed().toInt(&ok);
        // A page without its count is not news.
        if (ok && count > 0) {
            NewsText = text;
            NewsCount = count;
        }
    }
    Q_EMIT newsFetched();
}

QString TFrm_shopmanage::TextBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    const qsizetype p = text.indexOf(startMarker);
    const qsizetype q = text.indexOf(endMarker);
    if (p < 0 || q < 0)
        return {};
    const qsizetype from = p + startMarker.size();
    const qsizetype length = q - from;
    return length > 0 ? text.mid(from, length) : QString();
}

void TFrm_shopmanage::Timer1Timer()
{
    const QDateTime now = wholeSecond(Clock::now());
    // The stored spelling of the login id: empty for the super user, who has no row.
    const QString userId = db::scalar(QStringLiteral("SELECT userId FROM userinfo WHERE userId = ?"), {LoginId}).toString();
    ClockText = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    TickCount = TickCount >= 100 ? 1 : TickCount + 1;
    if (TickCount % 5 == 0 && !NewsText.isEmpty()) {
        NewsIndex = NewsIndex + 1 > NewsCount ? 1 : NewsIndex + 1;
        NewsLine = TextBetween(NewsText, QString::number(NewsIndex) + QLatin1Char('.'), QString::number(NewsIndex + 1) + QLatin1Char('.'));
    }
    QString status = QStringLiteral("用户:  ") + userId + QStringLiteral("  姓名:  ") + OperatorName + QStringLiteral("  时间:  ") + ClockText;
    if (!NewsLine.isEmpty())
        status += QStringLiteral("  新闻中心: ") + NewsLine;
    StatusBar->setText(status);
    checkDueReminders(now);
}

void TFrm_shopmanage::checkDueReminders(const QDateTime &now)
{
    const auto &check = mainhooks::dueCheck();
    if (!check)
        return;
    // Every second since the last check counts, so a second the window was too busy to
    // tick in is not lost.
    QDateTime after = m_lastDueCheck;
    if (!after.isValid() || after > now || after.secsTo(now) > MaxCatchUpSeconds)
        after = now.addSecs(-1);
    m_lastDueCheck = now;
    if (after >= now)
        return;
    if (check(after, now))
        showReminders(QStringLiteral("FrmTXDue"));
}

QString TFrm_shopmanage::statusText() const { return StatusBar->text(); }

void TFrm_shopmanage::clearcolumns()
{
    // The list grids of the purchase, sales and people pages build their columns afresh
    // from the next list they are given.
    for (const char *name : {"DBGridEh1", "DBGridEh2", "DBGridEh5"})
        if (auto *grid = findChild<QTableView *>(QLatin1String(name)))
            grid->horizontalHeader()->reset();
}

void TFrm_shopmanage::nygglClick()
{
    setNavigationCaption(QStringLiteral("界面导航--操作提示：按\"增加\"按钮增加员工名，并分配该员工对应的权限"));
    if (!CanManageStaff) {
        ui::showMessage(NoRight);
        return;
    }
    setActivePage(spSkinTabSheet4);
}

void TFrm_shopmanage::startTool(const QString &program, const QString &shownName)
{
    switch (shell::startProgram(program)) {
    case shell::Result::Started:
        break;
    case shell::Result::Missing:
        ui::showMessage(QStringLiteral("没有找到“%1”，请确认它在程序文件夹中。").arg(shownName));
        break;
    case shell::Result::Failed:
        ui::showMessage(QStringLiteral("无法启动“%1”。").arg(shownName));
        break;
    }
}

void TFrm_shopmanage::calculatorClick()
{
    const QString calculator = shell::findProgram({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                                   QStringLiteral("galculator"), QStringLiteral("qalculate-qt"),
                                                   QStringLiteral("qalculate-gtk"), QStringLiteral("mate-calc"),
                                                   QStringLiteral("xcalc")});
    if (calculator.isEmpty()) {
        ui::showMessage(QStringLiteral("没有找到计算器程序，请先在电脑上安装一个计算器。"));
        return;
    }
    startTool(calculator, QStringLiteral("计算器"));
}

void TFrm_shopmanage::calendarClick() { startTool(ProgramFolder::file(QStringLiteral("WNL.exe")), QStringLiteral("WNL.exe")); }

void TFrm_shopmanage::helpClick()
{
    const QString name = QStringLiteral("帮助.chm");
    switch (shell::openDocument(ProgramFolder::file(name))) {
    case shell::Result::Started:
        break;
    case shell::Result::Missing:
        ui::showMessage(QStringLiteral("没有找到“%1”，请确认它在程序文件夹中。").arg(name));
        break;
    case shell::Result::Failed:
        ui::showMessage(QStringLiteral("无法打开“%1”，请确认电脑上有能打开它的程序。").arg(name));
        break;
    }
}

void TFrm_shopmanage::upgradeClick()
{
    if (!CanUpgrade) {
        ui::showMessage(NoRight);
        return;
    }
    startTool(ProgramFolder::file(QStringLiteral("TillwickUpdate.exe")), QStringLiteral("TillwickUpdate.exe"));
}

void TFrm_shopmanage::websiteClick()
{
    const QString address = m_ini->readString(QStringLiteral("Sys"), siteUrlKey()).trimmed();
    if (address.isEmpty()) {
        ui::showMessage(QStringLiteral("还没有设置公司网站的地址。"));
        return;
    }
    if (shell::openUrl(QUrl::fromUserInput(address)) != shell::Result::Started)
        ui::showMessage(QStringLiteral("无法打开网址“%1”。").arg(address));
}

void TFrm_shopmanage::backupClick()
{
    if (!CanBackup) {
        ui::showMessage(NoRight);
        return;
    }
    const QString suggested = ProgramFolder::file(QStringLiteral("dbOffice-") + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db"));
    const QString target = ui::chooseSaveFile(QStringLiteral("数据备份"), QStringLiteral("数据备份 (*.db)"), suggested, this);
    if (target.isEmpty())
        return;
    if (QFileInfo(target) == QFileInfo(dbfile::databasePath())) {
        ui::showMessage(QStringLiteral("不能备份到正在使用的数据文件，请另选文件名。"));
        return;
    }
    QString error;
    if (dbbackup::backupTo(target, &error))
        ui::showMessage(QStringLiteral("数据备份成功！"));
    else
        ui::showMessage(QStringLiteral("数据备份失败：") + error);
}

void TFrm_shopmanage::restoreClick()
{
    if (!CanRestore) {
        ui::showMessage(NoRight);
        return;
    }
    const QString source = ui::chooseOpenFile(QStringLiteral("数据还原"), QStringLiteral("数据备份 (*.db);;所有文件 (*)"), ProgramFolder::path(), this);
    if (source.isEmpty())
        return;
    if (QFileInfo(source) == QFileInfo(dbfile::databasePath())) {
        ui::showMessage(QStringLiteral("所选文件就是正在使用的数据文件，请选择备份文件。"));
        return;
    }
    // Tables every version of the database has.
    const QStringList tables = {QStringLiteral("userinfo"), QStringLiteral("HYXX"), QStringLiteral("spxx")};
    QString error;
    if (!dbbackup::isRestorable(source, tables, &error)) {
        ui::showMessage(QStringLiteral("所选文件不能用于还原（") + error + QStringLiteral("），数据没有改变。"));
        return;
    }
    const QString kept = dbfile::databasePath() + QLatin1Char('.') + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".bak");
    if (!ui::ask(QStringLiteral("还原将用所选备份替换当前的全部数据，当前数据将保存为“%1”。\n确定要还原吗？").arg(QFileInfo(kept).fileName())))
        return;
    if (!dbbackup::restoreFrom(source, tables, kept, &error)) {
        ui::showMessage(QStringLiteral("数据还原失败（") + error + QStringLiteral("），数据没有改变。"));
        return;
    }
    // An older backup gains the tables and columns it lacks.
    schema::UpgradeSchema();
    ui::showMessage(QStringLiteral("数据还原成功！程序将重新启动，请重新登录。"));
    // Every window still holds the replaced data: start afresh.
    restartProgram();
}

void TFrm_shopmanage::restartProgram()
{
    startup::restartWhenEnded();
    close();
}
