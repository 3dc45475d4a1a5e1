/*
 * Runs one shared member dialog in several roles: managing members and levels, picking a member,
 * or showing the consumption or recharge page alone. The static openers write their settings into
 * the single instance, leave one tab visible and run it modally; data is read only when the window
 * shows. On the member page each new list content ends in memberListLoaded, which disables editing
 * and deleting until a row is clicked. A level click filters the member list and also sets the
 * level a new member starts with. CurrentRowId is shared by both lists, so it holds the key of
 * whichever was clicked last.
 */
#include "members/UHYGL.h"

#include "ui_UHYGL.h"

#include "core/OLEExpExcel.h"
#include "members/UHYSZXX.h"
#include "members/UHYXX.h"
#include "members/datafailure.h"
#include "members/membersearch.h"
#include "members/levels.h"
#include "members/memberconsumptionpage.h"
#include "members/memberops.h"
#include "members/rechargerecordspage.h"
#include "platform/programfolder.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/sqlcondition.h"
#include "widgets/uiservices.h"

#include <QFile>
#include <QMenu>
#include <QMovie>
#include <QShowEvent>

namespace {

// Answers the level actions while CanMemberSettings is off.
const QString NoRight = QStringLiteral("对不起，您无此权限");
// Answers editing and deleting of members while NoEditDelete is on.
const QString NoEditRight = QStringLiteral("您无此权限。");
const QString EmptyList = QStringLiteral("当前表记录为空。");

// The member columns under the titles openers and the member operations know them by. The
// card passwords stay out of the list: whoever needs a member's password reads the member.
const QString MemberColumns = QStringLiteral(
    "SELECT PeoHYId AS peoHYid, PeoHYcode AS 会员卡号, PeoHYname AS 会员姓名, PeoTel AS 联系电话, Peomobil AS 手机, "
    "PeoHYdj AS 会员等级, PeoHYjf AS 会员积分, PeoHYczje AS 储值金额, Peosex AS 性别, PeoAddr AS 通讯地址, "
    "PeoHYISSJ AS 自动升级, PeoHYJSR AS 介绍人, PeoHYJRRQ AS 加入日期, PeoHYcsrq AS 出生日期, PeoHYzt AS 会员状态, "
    "PeoHYissx AS 是否失效, PeoHYsxrq AS 失效日期, PeoCompanyname AS 单位信息, PeoEmail AS 电子邮箱, Peozjlx AS 证件类型, "
    "Peozjhm AS 证件号码, Peofax AS 传真, Peopostcode AS 邮编, Peojob AS 职务, PeoQQ AS QQMSN, Peowww AS 网址, "
    "Peoywy AS 业务员, PeoMemo AS 备注, PeoHYiscsrq AS 是否生日提醒 FROM HYXX");

// Both functions stay empty until the static setters fill them. They belong to the program, not to
// a window, so they can be set before the dialog exists.
struct Hooks {
    std::function<bool(QWidget *)> import;
    std::function<void(QWidget *)> massSms;
};
// The static local is built on the first call, so a setter that runs early still finds it
// constructed.
Hooks &hooks()
{
    static Hooks h;
    return h;
}

}

TFrmHYGL::TFrmHYGL(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmHYGL>())
{
    ui->setupUi(this);
    ui->consumption->attach(this);
    ui->recharges->attach(this);

    auto *excel = new QMenu(ui->BTEXCELHYZL);
    excel->addActions({ui->MenuDCEXCEL, ui->MenuDREXECEL});
    ui->BTEXCELHYZL->setMenu(excel);
    ui->DBGridEh1->addActions({ui->PopAdddj, ui->PopEditdj, ui->PopDeldj});

    // The handlers read and write data, so their connections go through datafailure::guarded. The
    // OK and cancel buttons further down only close the dialog and are connected directly.
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, datafailure::guarded(this, handler));
    };
    on(ui->btnALLHY, &QPushButton::clicked, [this] { btnALLHYClick(); });
    on(ui->EdHY, &QLineEdit::textChanged, [this] { EdHYChange(); });
    on(ui->DBGridEh5, &ListGrid::rowClicked, [this](int row) { DBGridEh5CellClick(row); });
    on(ui->DBGridEh5, &ListGrid::rowDoubleClicked, [this](int row) { DBGridEh5DblClick(row); });
    on(ui->BTNADDHY, &QPushButton::clicked, [this] { btnADDHYClick(); });
    on(ui->btnEDITHY, &QPushButton::clicked, [this] { btnEDITHYClick(); });
    on(ui->BTNDELHY, &QPushButton::clicked, [this] { btnDELHYClick(); });
    on(ui->bthydy, &QPushButton::clicked, [this] { bthydyClick(); });
    on(ui->MenuDCEXCEL, &QAction::triggered, [this] { MenuDCEXCELClick(); });
    on(ui->MenuDREXECEL, &QAction::triggered, [this] { MenuDREXECELClick(); });
    on(ui->BTdxqf, &QPushButton::clicked, [this] { BTdxqfClick(); });
    // Only the result is set here; when picking, pickMember reads the card from the list after the
    // dialog has closed.
    connect(ui->Btnxzhy, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->SBCANCEL, &QPushButton::clicked, this, &QDialog::reject);

    on(ui->DBGridEh1, &ListGrid::rowClicked, [this](int row) { DBGridEh1CellClick(row); });
    // The click handler must run first: it enables Btneditdj, and BtneditdjClick does nothing
    // while that button is disabled.
    on(ui->DBGridEh1, &ListGrid::rowDoubleClicked, [this](int row) {
        DBGridEh1CellClick(row);
        BtneditdjClick();
    });
    on(ui->Btnadddj, &QPushButton::clicked, [this] { BtnadddjClick(); });
    on(ui->Btneditdj, &QPushButton::clicked, [this] { BtneditdjClick(); });
    on(ui->Btndeldj, &QPushButton::clicked, [this] { BtndeldjClick(); });
    on(ui->PopAdddj, &QAction::triggered, [this] { BtnadddjClick(); });
    on(ui->PopEditdj, &QAction::triggered, [this] { BtneditdjClick(); });
    on(ui->PopDeldj, &QAction::triggered, [this] { BtndeldjClick(); });

    // A page change in a hidden window loads nothing, because showEvent loads the current page
    // when the window appears.
    on(ui->pghygl, &QTabWidget::currentChanged, [this](int index) {
        if (!isVisible())
            return;
        QWidget *page = ui->pghygl->widget(index);
        if (page == ui->spskntbsht2)
            ui->consumption->pageShown();
        else if (page == ui->spskntbsht3)
            ui->recharges->pageShown();
    });
}

TFrmHYGL::~TFrmHYGL() = default;

TFrmHYGL &TFrmHYGL::instance() { return instances::get<TFrmHYGL>(); }

MemberConsumptionPage &TFrmHYGL::consumptionPage() const { return *ui->consumption; }

RechargeRecordsPage &TFrmHYGL::rechargePage() const { return *ui->recharges; }

void TFrmHYGL::setMemberImport(std::function<bool(QWidget *)> import) { hooks().import = std::move(import); }

void TFrmHYGL::setMassSms(std::function<void(QWidget *)> open) { hooks().massSms = std::move(open); }

// ---- openings ---------------------------------------------------------------------------

int TFrmHYGL::openManagement(const ManagementOptions &o)
{
    TFrmHYGL &w = instance();
    w.CanMemberSettings = o.canMemberSettings;
    w.NoEditDelete = o.noEditDelete;
    w.OwnRecordsOnly = o.ownRecordsOnly;
    w.OperatorName = o.operatorName;
    // The instance may last have been used for picking, so the mode is set on each opening and not
    // left to its default.
    w.PickMode = false;
    // The member editor is a shared instance too and keeps its values between uses, so the
    // operator and the handler lock are handed over before the window opens.
    TFrmHYXX &editor = TFrmHYXX::instance();
    editor.OperatorName = o.operatorName;
    editor.LockHandler = o.lockHandler;
    w.showOnly(w.ui->spskntbsht1);
    return ui::runModal(w);
}

std::optional<QString> TFrmHYGL::pickMember(const QString &operatorName)
{
    // The picker sets only the mode and the operator; the rights keep the values of the last
    // opener that set them.
    TFrmHYGL &w = instance();
    w.PickMode = true;
    w.OperatorName = operatorName;
    w.showOnly(w.ui->spskntbsht1);
    if (ui::runModal(w) != QDialog::Accepted)
        return std::nullopt;
    // The window outlives its modal run, so its list can still be read here. OK without a current
    // row gives an empty card, which counts as no pick.
    const QString card = w.currentCard();
    if (card.isEmpty())
        return std::nullopt;
    return card;
}

int TFrmHYGL::openConsumption(bool ownRecordsOnly, const QString &currentCard, const QString &operatorName)
{
    TFrmHYGL &w = instance();
    w.PickMode = false;
    w.OwnRecordsOnly = ownRecordsOnly;
    // The fields are set before runModal because the page is told to load while the window is
    // being shown.
    w.CurrentCard = currentCard;
    w.OperatorName = operatorName;
    w.showOnly(w.ui->spskntbsht2);
    return ui::runModal(w);
}

int TFrmHYGL::openRecharges(bool noEditDelete, const QString &currentCard, const QString &operatorName)
{
    TFrmHYGL &w = instance();
    w.PickMode = false;
    w.NoEditDelete = noEditDelete;
    w.CurrentCard = currentCard;
    w.OperatorName = operatorName;
    w.showOnly(w.ui->spskntbsht3);
    return ui::runModal(w);
}

void TFrmHYGL::showOnly(QWidget *page)
{
    QTabWidget *tabs = ui->pghygl;
    const QSignalBlocker block(tabs); // the page loads when the window is shown
    const int shown = tabs->indexOf(page);
    // The wanted tab is made visible and current before the others are hidden. Hiding the current
    // tab would make the tab widget move to another one by itself.
    tabs->setTabVisible(shown, true);
    tabs->setCurrentIndex(shown);
    for (int i = 0; i < tabs->count(); ++i)
        if (i != shown)
            tabs->setTabVisible(i, false);
    // The window is captioned by its page: "会员管理" for the list (managing or picking),
    // the query's own name when it is opened for one query.
    setWindowTitle(tabs->tabText(shown));
}

QString TFrmHYGL::currentCard() const { return ui->DBGridEh5->currentValue(QStringLiteral("会员卡号")).toString(); }

// ---- member page ------------------------------------------------------------------------

void TFrmHYGL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Reading again then would throw away the operator's filter and selection.
    if (event->spontaneous())
        return;
    // FormShow loads the member page itself; the two query pages are loaded afterwards through
    // pageShown.
    datafailure::runGuarded(this, [this] {
        FormShow();
        QWidget *page = ui->pghygl->currentWidget();
        if (page == ui->spskntbsht2)
            ui->consumption->pageShown();
        else if (page == ui->spskntbsht3)
            ui->recharges->pageShown();
    });
}

// Brings the window in line with the opener's settings. It also runs after a successful import, to
// read the levels and members again.
void TFrmHYGL::FormShow()
{
    loadPicture();
    // The picture stays hidden until a member row is clicked.
    ui->rgif->hide();
    // The member list and the levels are read only when their page is shown: the query
    // pages, opened alone, show neither.
    if (ui->pghygl->currentWidget() == ui->spskntbsht1) {
        loadLevels();
        btnALLHYClick();
    }
    applyPickMode();
    // Tested on each showing, so a function registered after the window was made still enables its
    // button at the next opening.
    ui->MenuDREXECEL->setEnabled(bool(hooks().import));
    ui->BTdxqf->setEnabled(bool(hooks().massSms));
    if (ui->pghygl->currentWidget() == ui->spskntbsht1)
        ui->EdHY->setFocus();
}

void TFrmHYGL::loadPicture()
{
    const QString path = ProgramFolder::file(QStringLiteral("rgif.gif"));
    // Without the file the label has no movie, and DBGridEh5CellClick then leaves it hidden.
    if (!QFile::exists(path))
        return;
    auto *movie = new QMovie(path, QByteArray(), ui->rgif);
    if (!movie->isValid()) {
        // The movie is already a child of the label and would stay with it until the window is
        // destroyed, so an unusable one is deleted at once.
        delete movie;
        return;
    }
    // This runs on each FormShow. Without removing the previous movie, one more would pile up
    // under the label with each opening.
    if (QMovie *old = ui->rgif->movie())
        old->deleteLater();
    ui->rgif->setMovie(movie);
    movie->start();
}

// Sets the visibility in both directions, since the same window goes from picking to managing and
// back.
void TFrmHYGL::applyPickMode()
{
    const bool managing = !PickMode;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->pnlhy, ui->BTNDELHY, ui->btnEDITHY, ui->BTEXCELHYZL, ui->bthydy})
        w->setVisible(managing);
}

// Loads the members that match a condition. `where` is either empty or SQL that begins with a
// space and WHERE, and `values` fills its placeholders in order: " WHERE PeoHYdj = ?" comes with
// one value, the level name.
void TFrmHYGL::listMembers(const QString &where, const QVariantList &values)
{
    ListGrid *grid = ui->DBGridEh5;
    const bool loaded = datafailure::run(
        [&] { grid->load(MemberColumns + where + QStringLiteral(" ORDER BY PeoHYId"), values, QStringList{QStringLiteral("储值金额")}); }, this);
    // After a failed load the old rows would belong to another condition, so the list is emptied.
    if (!loaded)
        grid->clear();
    // True only for a successful load without a condition; btnADDHYClick relies on it to decide
    // whether one row can be put in without a full reload.
    m_listedAll = loaded && where.isEmpty();
    memberListLoaded();
}

void TFrmHYGL::memberListLoaded()
{
    ListGrid *grid = ui->DBGridEh5;
    // The key column is hidden but still loaded: the click and edit handlers read it by name.
    grid->setColumnHidden(QStringLiteral("peoHYid"), true);
    grid->setColumnHidden(QStringLiteral("是否生日提醒"), true);
    if (grid->hasRows())
        grid->setFooterSum(grid->column(QStringLiteral("储值金额")));
    // New content leaves no clicked row to act on. A caller that keeps a member current must call
    // DBGridEh5CellClick afterwards to enable the buttons again.
    ui->btnEDITHY->setEnabled(false);
    ui->BTNDELHY->setEnabled(false);
}

void TFrmHYGL::btnALLHYClick() { listMembers(QString(), {}); }

void TFrmHYGL::EdHYChange()
{
    // The text as typed, anywhere in any of the member's data.
    const QString search = ui->EdHY->text();
    // Clearing the box returns to the full list, and this also drops a level filter.
    if (search.isEmpty()) {
        btnALLHYClick();
        return;
    }
    ListGrid *grid = ui->DBGridEh5;
    const bool loaded = datafailure::run(
        [&] {
            const membersearch::Statement found = membersearch::statement(MemberColumns, search);
            grid->load(found.sql, found.values, QStringList{QStringLiteral("储值金额")}, found.totals());
        },
        this);
    if (!loaded)
        grid->clear();
    // Even a search that finds everybody does not count as the full list, so adding a member
    // afterwards reloads it.
    m_listedAll = false;
    memberListLoaded();
}

void TFrmHYGL::DBGridEh5CellClick(int row)
{
    const QVariant id = ui->DBGridEh5->value(row, QStringLiteral("peoHYid"));
    // A row without a key is ignored and the state of the previous click stays.
    if (!id.isValid())
        return;
    if (ui->rgif->movie())
        ui->rgif->show();
    CurrentRowId = id.toString();
    ui->btnEDITHY->setEnabled(true);
    ui->BTNDELHY->setEnabled(true);
}

void TFrmHYGL::DBGridEh5DblClick(int row)
{
    if (PickMode) {
        accept();
        return;
    }
    // btnEDITHYClick works on the grid's current row and not on a row number passed in, so the
    // double-clicked row has to be current first.
    if (ui->DBGridEh5->currentRow() != row)
        ui->DBGridEh5->selectRow(row, false);
    DBGridEh5CellClick(row);
    btnEDITHYClick();
}

void TFrmHYGL::btnADDHYClick()
{
    memberops::AddPresets presets;
    // Empty when no level was clicked. The level stays set when the full list is shown again, so
    // it can differ from what the list shows.
    presets.level = m_currentLevel;
    presets.points = QStringLiteral("0");
    const std::optional<QString> card = memberops::AddMember(presets, this);
    if (!card)
        return;
    // The list of all members takes the new one in its place (the statement is not run
    // again); another list gives way to the list of all members.
    ListGrid *grid = ui->DBGridEh5;
    // The condition short-circuits: the single row is read only into a full list. If that fails,
    // the full reload below still brings in the new member.
    if (m_listedAll && datafailure::run([&] { grid->refreshRow(QStringLiteral("会员卡号"), *card); }, this)) {
        memberListLoaded();
        return;
    }
    btnALLHYClick();
}

void TFrmHYGL::btnEDITHYClick()
{
    if (NoEditDelete) {
        ui::showMessage(NoEditRight, QString(), this);
        return;
    }
    ListGrid *grid = ui->DBGridEh5;
    const int row = grid->currentRow();
    if (row < 0)
        return;
    // The walk-in member is refused before the editor opens; the card is trimmed because stored
    // padding would defeat the comparison.
    if (grid->value(row, QStringLiteral("会员卡号")).toString().trimmed() == memberops::walkInCard()) {
        ui::showMessage(QStringLiteral("该会员为系统默认,不能修改 ！"), QString(), this);
        return;
    }
    // The key is taken before editing, because a row number need not point to the same member
    // after the refresh.
    const qint64 id = grid->value(row, QStringLiteral("peoHYid")).toLongLong();
    if (!memberops::EditMember(id, this))
        return;
    // The list shows the member as saved (its one row read again, not the whole list), the
    // same member current.
    int at = row;
    // If the refresh fails, `at` keeps the old row number; a negative result falls back to it as
    // well.
    datafailure::run([&] { at = grid->refreshRow(QStringLiteral("peoHYid"), id); }, this);
    memberListLoaded();
    if (at < 0)
        at = row;
    // Guards the fallback: with `at` 4 and only four rows left, 4 < 4 is false and nothing is
    // selected.
    if (at < grid->rowCount()) {
        grid->selectRow(at, false);
        DBGridEh5CellClick(at);
    }
}

void TFrmHYGL::btnDELHYClick()
{
    if (NoEditDelete) {
        ui::showMessage(NoEditRight, QString(), this);
        return;
    }
    // Only tells whether any row has been clicked yet; what gets deleted is taken from the
    // selection below.
    if (CurrentRowId.isEmpty()) {
        ui::showMessage(EmptyList, QString(), this);
        return;
    }
    QStringList cards;
    for (const QVariant &v : ui->DBGridEh5->selectedValues(QStringLiteral("会员卡号")))
        cards << v.toString();
    if (cards.isEmpty())
        return; // nothing selected: nothing is deleted
    const QString walkInRefusal =
        QStringLiteral("会员卡号为“000”，会员名称为“无卡客户”的会员为系统默认,不能删除 ！");
    // The walk-in card is set aside and the others go on. With three cards selected, one of them
    // the walk-in card, the refusal is shown first and the question then counts two.
    QStringList deletable;
    bool walkIn = false;
    for (const QString &card : std::as_const(cards)) {
        if (card.trimmed() == memberops::walkInCard())
            walkIn = true;
        else
            deletable << card;
    }
    if (walkIn)
        ui::showMessage(walkInRefusal, QString(), this);
    if (deletable.isEmpty())
        return;
    if (!ui::ask(ListGrid::deleteQuestion(int(deletable.size())), QString(), this))
        return;
    // On failure the method ends before the success message, and the list stays as it was.
    if (!datafailure::run([&] { memberops::deleteMembers(deletable); }, this))
        return;
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
    // The full list is read, so a level filter or search result shown before the delete is gone.
    btnALLHYClick();
}

void TFrmHYGL::bthydyClick() { ui->DBGridEh5->printPreview(QStringLiteral("会员清单")); }

void TFrmHYGL::MenuDCEXCELClick() { TOLEExcel::exportGrid(*ui->DBGridEh5, QStringLiteral("会员清单")); }

void TFrmHYGL::MenuDREXECELClick()
{
    if (!hooks().import)
        return;
    // True means the importer was closed with OK. Levels are read again along with the members.
    if (hooks().import(this))
        FormShow();
}

void TFrmHYGL::BTdxqfClick()
{
    if (hooks().massSms)
        hooks().massSms(this);
}

// ---- levels -----------------------------------------------------------------------------

void TFrmHYGL::loadLevels()
{
    ListGrid *grid = ui->DBGridEh1;
    const bool loaded = datafailure::run(
        [grid] { grid->load(QStringLiteral("SELECT ID, 会员等级, 积分下限, 积分上限, 折扣率 FROM hydjsz ORDER BY 折扣率 DESC")); }, this);
    if (!loaded) {
        // A cleared list gets no column setup, hence the early return.
        grid->clear();
        return;
    }
    grid->setColumnHidden(QStringLiteral("ID"), true);
    // The widths go by column position. Position 0 is the hidden ID, so they begin at 1 with 会员等级.
    grid->setDefaultWidths({{1, 76}, {2, 60}, {3, 64}, {4, 50}});
    grid->applyDefaultWidths();
}

void TFrmHYGL::DBGridEh1CellClick(int row)
{
    ListGrid *grid = ui->DBGridEh1;
    const QVariant id = grid->value(row, QStringLiteral("ID"));
    if (!id.isValid())
        return;
    // The trimmed name serves twice: as the filter value below and as the level preset in
    // btnADDHYClick.
    m_currentLevel = grid->value(row, QStringLiteral("会员等级")).toString().trimmed();
    CurrentRowId = id.toString();
    ui->Btneditdj->setEnabled(true);
    ui->Btndeldj->setEnabled(true);
    // Replaces the member list, which also disables the member buttons and clears m_listedAll.
    listMembers(QStringLiteral(" WHERE PeoHYdj = ?"), {m_currentLevel});
}

void TFrmHYGL::BtnadddjClick()
{
    if (!CanMemberSettings) {
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    if (TFrmHYDJSZXX::addLevel(this))
        loadLevels();
    // Done even when the level editor was cancelled, so a level has to be clicked again before it
    // can be edited or deleted.
    ui->Btneditdj->setEnabled(false);
    ui->Btndeldj->setEnabled(false);
}

void TFrmHYGL::BtneditdjClick()
{
    if (!CanMemberSettings) {
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    const QVariant id = ui->DBGridEh1->currentValue(QStringLiteral("ID"));
    // The enabled state of the button doubles as the sign that a level was clicked. It is tested
    // here because the popup action reaches this method without going through the button.
    if (!ui->Btneditdj->isEnabled() || !id.isValid())
        return;
    if (TFrmHYDJSZXX::editLevel(id.toLongLong(), this))
        loadLevels();
}

void TFrmHYGL::BtndeldjClick()
{
    if (!CanMemberSettings) {
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    ListGrid *grid = ui->DBGridEh1;
    if (!ui->Btndeldj->isEnabled())
        return;
    const QList<int> rows = grid->rowsToDelete();
    // Names and keys are gathered in the same pass: the names are for the check, the keys for the
    // delete.
    QStringList names;
    QList<qint64> ids;
    for (int r : rows) {
        names << grid->value(r, QStringLiteral("会员等级")).toString();
        ids << grid->value(r, QStringLiteral("ID")).toLongLong();
    }
    // Every selected level is checked: one refused level refuses the whole delete.
    const QString refusal = levels::deleteRefusal(names);
    // An empty text means the delete is allowed. The check comes before the question, so the
    // operator never confirms a delete that is then refused.
    if (!refusal.isEmpty()) {
        ui::showMessage(refusal, QString(), this);
        return;
    }
    if (CurrentRowId.isEmpty() || ids.isEmpty()) {
        ui::showMessage(EmptyList, QString(), this);
        return;
    }
    if (!grid->confirmDelete())
        return;
    if (!datafailure::run([&] { levels::deleteLevels(ids); }, this))
        return;
    // Otherwise a new member would start with a level that no longer exists.
    m_currentLevel.clear();
    ui->Btneditdj->setEnabled(false);
    ui->Btndeldj->setEnabled(false);
    loadLevels();
}
