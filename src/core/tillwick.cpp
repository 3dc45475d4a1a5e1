#include "core/tillwick.h"
#include "ui_tillwick.h"

#include "core/mainhooks.h"
#include "core/navigationpage.h"
#include "ui_navigationpage.h"
#include "core/schema.h"
#include "core/UGssz.h"
#include "core/UXTsz.h"
#include "core/about.h"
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
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"
#include "widgets/workhold.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");

// Seconds of missed ticks that are still looked at for due reminders; after a longer gap
// (the computer slept, the clock was set) only the current second counts. A gap in which the
// reminders were held back (a long save) is looked at whole.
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

}

TFrm_shopmanage::TFrm_shopmanage(const QString &loginId, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFrm_shopmanage>())
{
    ui->setupUi(this);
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
    // The designer opens on the slip of the page shown when a page offers one.
    m_own.insert(QStringLiteral("N27Click"), [this] {
        if (mainhooks::hasAction(QStringLiteral("N27Click")))
            mainhooks::runAction(QStringLiteral("N27Click"), *this);
        else
            fpreview().DesignChosenTemplate();
    });
    m_own.insert(QStringLiteral("NXTSZClick"), [] { ui::runModal(FrmXTSZ()); });
    m_own.insert(QStringLiteral("NABOUTClick"), [] { ui::runModal(Frmabout()); });
    // The about box carries the program's title as its name; its version stays empty.
    Frmabout().setProgramName(startup::programTitle());
    Frmabout().setVersion(QString());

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

    pagecontrol_xz = ui->pagecontrol_xz;
    spSkinTabSheet1 = ui->spSkinTabSheet1;
    spSkinTabSheet2 = ui->spSkinTabSheet2;
    spSkinTabSheet3 = ui->spSkinTabSheet3;
    spSkinTabSheet4 = ui->spSkinTabSheet4;
    spSkinTabSheet5 = ui->spSkinTabSheet5;
    spSkinTabSheet6 = ui->spSkinTabSheet6;
    spSkinTabSheet7 = ui->spSkinTabSheet7;
    spSkinTabSheet8 = ui->spSkinTabSheet8;
    spSkinTabSheet9 = ui->spSkinTabSheet9;
    spSkinTabSheet10 = ui->spSkinTabSheet10;
    TabSheetKHLR = ui->TabSheetKHLR;
    TabSheetYGLR = ui->TabSheetYGLR;
    TabJMDH = ui->TabJMDH;
    spSkinTabSheet4->attach(*this);
    // Only the navigation page shows its tab: the working pages are reached through the
    // toolbar, the menus and the navigation page.
    for (int i = 0; i < pagecontrol_xz->count(); ++i)
        pagecontrol_xz->setTabVisible(i, pagecontrol_xz->widget(i) == TabJMDH);
    pagecontrol_xz->setCurrentWidget(TabJMDH);
    connectEntries();

    // The status line fills the status bar (a status bar takes its widgets at run time).
    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("StatusBar"));
    m_statusLine->setTextFormat(Qt::PlainText); // the news line is shown as it is, never as markup
    ui->StatusBar1->addWidget(m_statusLine, 1);

    // The pages of the other subsystems put their controls in place.
    for (int i = 0; i < pagecontrol_xz->count(); ++i) {
        QWidget *page = pagecontrol_xz->widget(i);
        if (const auto build = mainhooks::pageBuilder(page->objectName()))
            build(*this, *page);
    }
    // Their length limits count characters, never halves of one.
    textlimit::limitLineEdits(this);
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
    // The dialogs the subsystems make with the main window ("FormCreate").
    mainhooks::runAction(QStringLiteral("FormCreate"), *this);
    Timer1->start();

    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);
}

TFrm_shopmanage::~TFrm_shopmanage() = default;

IniFile &TFrm_shopmanage::iniFile() { return *m_ini; }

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
        ui->TabJMDH->focusFirst();
    } else {
        mainhooks::runAction(page->objectName() + QStringLiteral("Show"), *this);
    }
}

void TFrm_shopmanage::connectEntries()
{
    const Ui::TFrm_shopmanage &f = *ui;
    // The handler each toolbar button and menu entry runs.
    const std::pair<QAction *, const char *> actions[] = {
        {f.SBXSTJ, "N1Click"}, {f.SBCgjh, "SBCgjhClick"}, {f.SBXsch, "SBXschClick"}, {f.SBKhgl, "MenuItem6Click"}, {f.SBSPgl, "SBSPglClick"},
        {f.SBSZ, "SBSZClick"}, {f.SBKCCK, "SBKCCKClick"}, {f.SBHYGL, "SBHYGLClick"}, {f.SBHYXf, "SBHYXfClick"},
        {f.SBKCLR, "SBKCLRClick"},
        // the toolbar's drop-down lists
        {f.N1, "N1Click"}, {f.N42, "NRXSTJClick"}, {f.N2, "N2Click"}, {f.N11, "NKHXSTJClick"}, {f.KHQKTJ, "KHQKTJClick"},
        {f.GHSQKTJ, "GHSQKTJClick"}, {f.MenuItem1, "MenuItem1Click"}, {f.MenuItem2, "MenuItem2Click"},
        {f.MenuItem3, "MenuItem3Click"}, {f.MenuItem4, "MenuItem4Click"},
        {f.MenuItem6a, "MenuItem6Click"}, {f.Menuwldwa, "MenuwldwClick"}, {f.nyggla, "nygglClick"},
        {f.MenuHYXFa, "SBHYXfClick"}, {f.MHYXFCXa, "MHYXFCXClick"}, {f.MenuSPLR, "SBKCLRClick"},
        {f.MenuKHLR, "MenuKHLRClick"}, {f.MenuYGLR, "MenuYGLRClick"}, {f.MENUYGTC, "BTYGTCClick"},
        // the menus
        {f.MenuSPGL, "SBSPglClick"}, {f.N12, "MenuItem1Click"}, {f.N13, "MenuItem2Click"}, {f.MenuHYXF, "SBHYXfClick"},
        {f.MHYXFCX, "MHYXFCXClick"}, {f.N18, "SBKCCKClick"}, {f.N20, "SBKCLRClick"}, {f.N32, "MenuKHLRClick"},
        {f.NYGXSYJ, "MenuYGLRClick"}, {f.NYGTC, "BTYGTCClick"}, {f.NQTSZ, "SBSZClick"}, {f.Nxsjlhz, "NxsjlhzClick"},
        {f.N37, "N1Click"}, {f.NRXSTJ, "NRXSTJClick"}, {f.N28, "N2Click"}, {f.NKHXSTJ, "NKHXSTJClick"},
        {f.NKHQKTJ, "KHQKTJClick"}, {f.NGHSQKTJ, "GHSQKTJClick"}, {f.nyggl, "nygglClick"}, {f.NKHGL, "SBKhglClick"},
        {f.MenuItem6, "MenuItem6Click"}, {f.Menuwldw, "MenuwldwClick"}, {f.NSJBF, "BackupClick"}, {f.NSJHY, "RestoreClick"},
        {f.N10, "N10Click"}, {f.NJRTX, "NJRTXClick"}, {f.NSJTX, "NSJTXClick"}, {f.NHYLSTX, "NHYLSTXClick"},
        {f.NZXSJ, "upgradeClick"}, {f.NABOUT, "NABOUTClick"}, {f.NHELP, "helpClick"}, {f.NQFDX, "NQFDXClick"},
        {f.NXTSZ, "NXTSZClick"}, {f.NDYSZ, "NDYSZClick"}, {f.N3, "N3Click"}, {f.N27, "N27Click"}, {f.NJSQ, "calculatorClick"},
        {f.NWNL, "calendarClick"}, {f.NGSWZ, "websiteClick"},
    };
    for (const auto &[action, name] : actions) {
        const QString handler = QString::fromUtf8(name);
        connect(action, &QAction::triggered, this, guarded([this, handler] { trigger(handler); }));
        m_entries.append({action, nullptr, handler});
    }

    // The toolbar's buttons take the Tab key's focus like the window's other buttons.
    for (QAction *action : f.spSkinToolBar1->actions())
        if (QWidget *button = f.spSkinToolBar1->widgetForAction(action))
            button->setFocusPolicy(Qt::TabFocus);
    addDropDown(f.SBXSTJ, {f.N1, f.N42, f.N2, f.N11, f.KHQKTJ, f.GHSQKTJ});
    addDropDown(f.SBCgjh, {f.MenuItem1, f.MenuItem2});
    addDropDown(f.SBXsch, {f.MenuItem3, f.MenuItem4});
    addDropDown(f.SBKhgl, {f.MenuItem6a, f.Menuwldwa, f.nyggla});
    addDropDown(f.SBHYXf, {f.MenuHYXFa, f.MHYXFCXa});
    addDropDown(f.SBKCLR, {f.MenuSPLR, f.MenuKHLR, f.MenuYGLR, f.MENUYGTC});

    // The handler each navigation button runs.
    const Ui::NavigationPage &navigation = ui->TabJMDH->form();
    const std::pair<QPushButton *, const char *> buttons[] = {
        {navigation.SBBCGJH, "SBCgjhClick"}, {navigation.spSkinButton47, "SBKCCKClick"},
        {navigation.spSkinButton48, "SBKCLRClick"}, {navigation.spSkinButton49, "N1Click"},
        {navigation.spSkinButton50, "SBSZClick"}, {navigation.spSkinButton51, "nygglClick"},
        {navigation.spSkinButton43, "SBSPglClick"}, {navigation.spSkinButton46, "SBHYGLClick"},
        {navigation.BBHYXF, "SBHYXfClick"}, {navigation.spSkinButton52, "MenuItem6Click"},
    };
    for (const auto &[button, name] : buttons) {
        const QString handler = QString::fromUtf8(name);
        connect(button, &QPushButton::clicked, this, guarded([this, handler] { trigger(handler); }));
        m_entries.append({nullptr, button, handler});
    }
}

void TFrm_shopmanage::addDropDown(QAction *toolbarEntry, const QList<QAction *> &items)
{
    // Designer gives a toolbar button no list of its own: the button takes it here.
    auto *button = qobject_cast<QToolButton *>(ui->spSkinToolBar1->widgetForAction(toolbarEntry));
    auto *menu = new QMenu(button);
    menu->addActions(items);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void TFrm_shopmanage::refreshEntries()
{
    for (const Entry &e : std::as_const(m_entries)) {
        const bool on = available(e.handler);
        if (e.action)
            e.action->setEnabled(on);
        if (e.button)
            e.button->setEnabled(on);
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

    // The navigation page is what the operator sees after the login: no working page is
    // passed through on the way, so none reads its list before the operator opens it (each
    // page's show handler fills it then).
    setActivePage(TabJMDH);
    // Scan-to-pay orders a previous run left open are asked about while the window works.
    mainhooks::runAction(QStringLiteral("ScanOrdersStart"), *this);
    // An operator who may sell but not purchase starts at the member consumption window.
    if (CanSell && !CanPurchase)
        trigger(QStringLiteral("SBHYXfClick"));
    applyPurchasePriceVisibility();
    if (m_ini->readBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), true))
        showReminders(QStringLiteral("FrmTXStart"));
    setActivePage(TabJMDH);
    ui->TabJMDH->focusFirst(); // also when the navigation page was active all along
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
    return http::textBetween(text, startMarker, endMarker);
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
    m_statusLine->setText(status);
    // While a long save lets events through with its transaction open, the reminders wait
    // (they open a window); once it ends they are looked for from where they stopped.
    if (workhold::held()) {
        m_dueHeld = true;
        if (!m_resumeAsked)
            m_resumeAsked = workhold::whenReleased(this, [this] {
                m_resumeAsked = false;
                guard::run([this] { Timer1Timer(); });
            });
        return;
    }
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
    if (!after.isValid() || after > now || (after.secsTo(now) > MaxCatchUpSeconds && !m_dueHeld))
        after = now.addSecs(-1);
    m_lastDueCheck = now;
    m_dueHeld = false;
    if (after >= now)
        return;
    if (check(after, now))
        showReminders(QStringLiteral("FrmTXDue"));
}

QString TFrm_shopmanage::statusText() const { return m_statusLine->text(); }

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
