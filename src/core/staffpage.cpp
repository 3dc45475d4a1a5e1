/*
 * Shows the staff accounts of the userinfo table in a grid and lets the operator add, change and
 * delete them in a panel beside two program options. Opening the page reloads the grid and puts
 * the page at rest. The add and change buttons set a mode that decides which save the confirm
 * button runs, and a completed save attempt refreshes only the affected rows. The chosen account
 * is kept in the main window's SelectedUserId, so attach() must come before any use of the page.
 * The rights table drives check boxes, columns and flags alike.
 */
#include "core/staffpage.h"
#include "ui_staffpage.h"

#include "core/tillwick.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "widgets/groupedheader.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QCheckBox>
#include <QSqlRecord>
#include <QHeaderView>

namespace {

const QString Failed = QStringLiteral("数据处理失败！");
const QString SuperUserTaken = QStringLiteral("\"超级用户\"系统已经默认存在,请重新输入用户名");
const QString NameTaken = QStringLiteral("该用户名已经存在,请重新输入用户名");
const QString EmptyLogin = QStringLiteral("用户名不能为空！");
const QString EmptyName = QStringLiteral("用户名称不能为空！");

// The grid's columns: field and title ("group|caption" for the grouped ones).
struct GridColumn {
    const char *field;
    const char *title;
};
// Order matters: column 0 is the login that rowId() and showSaved() use as the row's key, column 1
// is the name quoted in the delete question, and everything from column 2 on is a right shown as a
// check column.
const GridColumn Columns[] = {
    {"userid", "登录名"},
    {"username", "用户名称"},
    {"spglright", "商品管理"},
    {"rkright", "员工享有权限|采购进货/退货"},
    {"ckright", "员工享有权限|会员消费/退货"},
    {"kcright", "员工享有权限|库存查看"},
    {"splrright", "员工享有权限|商品利润"},
    {"szright", "员工享有权限|其他收支"},
    {"yhright", "员工享有权限|用户管理"},
    {"khglright", "员工享有权限|会员/供货商/往来单位管理"},
    {"hyszright", "员工享有权限|会员设置"},
    {"statright", "员工享有权限|销售统计"},
    {"Sjbfright", "员工享有权限|数据备份"},
    {"SjhyRight", "员工享有权限|数据还原"},
    {"ZxsjRight", "员工享有权限|在线升级"},
    {"Noysxsjgright", "不允许更改预设好的销售价格"},
    {"noeditright", "不允许删除修改已录入的采购记录,销售记录,收支记录"},
    {"nohkright", "不允许执行“还供货商款”和“客户还款”操作"},
    {"cgdjright", "不允许看到采购单价"},
    {"Nockqtyhright", "不允许看到其他用户录入的记录（仅可以查看并操作自己录入的记录）"},
    {"ggyhright", "不允许更改进货和出货人"},
    {"ggrqright", "不允许更改出货日期"},
};

} // namespace

// Checks the form against the rights table and wires the controls. m_main is still null here, so
// nothing in the constructor may touch the main window.
StaffPage::StaffPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::StaffPage>())
{
    ui->setupUi(this);
    // Every right has its check box on the page, named in the rights table.
    for (const rights::Right &r : rights::all()) {
        auto *box = findChild<QCheckBox *>(QLatin1String(r.control));
        // Stopping here lets every later boxFor() call be dereferenced without a null test.
        if (!box)
            qFatal("The staff page has no check box %s for the right %s", r.control, r.column);
        // Granting boxes are collected in rights table order; Button_addClick() relies on the
        // position of one of them.
        if (r.granting)
            m_userRightItems << box;
    }

    // Grouped titles: the rights a staff member enjoys stand under one band.
    // (The grid sorts on its title clicks and shows the marker with this header as with its own.)
    auto *header = new GroupedHeader(ui->DBGridEh4);
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    ui->DBGridEh4->setHorizontalHeader(header);

    connect(ui->DBGridEh4, &ListGrid::rowClicked, this, guarded([this](int row) { DBGridEh4CellClick(row); }));
    connect(ui->Button_add, &QPushButton::clicked, this, guarded([this] { Button_addClick(); }));
    connect(ui->Button_change, &QPushButton::clicked, this, guarded([this] { Button_changeClick(); }));
    connect(ui->Button_dele, &QPushButton::clicked, this, guarded([this] { Button_deleClick(); }));
    connect(ui->but_sure, &QPushButton::clicked, this, guarded([this] { but_sureClick(); }));
    connect(ui->but_cancel, &QPushButton::clicked, this, guarded([this] { but_cancelClick(); }));
    // Both options listen to clicked, which Qt does not emit for setChecked(), so settle() can
    // show the stored values without writing them back.
    connect(ui->CheckFKC, &QCheckBox::clicked, this, guarded([this] { CheckFKCClick(); }));
    connect(ui->ckdkqk, &QCheckBox::clicked, this, guarded([this] { ckdkqkClick(); }));
}

// Defined here, where Ui::StaffPage is a complete type; the header only forward declares it, and
// unique_ptr needs the full type to delete it.
StaffPage::~StaffPage() = default;

// Keeps a plain pointer without ownership: the main window has to outlive the page's use of it.
void StaffPage::attach(TFrm_shopmanage &main) { m_main = &main; }

QCheckBox *StaffPage::boxFor(const rights::Right &right) const { return findChild<QCheckBox *>(QLatin1String(right.control)); }

// Runs each time the page becomes the current tab. Since settle() hides the panel, an entry left
// unfinished on an earlier visit is not resumed.
void StaffPage::spSkinTabSheet4Show()
{
    m_main->clearcolumns();
    loadList();
    settle();
}

// After a rename from "a1" to "a2" the list holds both logins: refreshing "a1" finds no such
// account any more, and refreshing "a2" brings in the renamed one.
void StaffPage::showSaved(const QStringList &logins)
{
    // The accounts saved come into the list (or leave it) where a reload puts them; the
    // statement is not run again. As after a reload, no row is chosen.
    for (const QString &login : logins)
        if (!login.isEmpty())
            ui->DBGridEh4->refreshRow(ui->DBGridEh4->listModel()->fieldName(0), login);
    m_main->SelectedUserId.clear();
    ui->DBGridEh4->setCurrentIndex(QModelIndex());
    ui->DBGridEh4->clearSelection();
    settle();
}

void StaffPage::settle()
{
    ui->pan_usermaneage->hide();
    // Without a mode but_sureClick() does nothing, so no save can start until add or change is
    // pressed again.
    m_mode = Mode::None;
    // One option lives in the database and the other in the ini file; a missing value shows as
    // unchecked for either.
    const QVariant fkc = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd"));
    ui->CheckFKC->setChecked(fkc.isValid() && fkc.toBool());
    ui->ckdkqk->setChecked(m_main->iniFile().readBool(QStringLiteral("Sys"), QStringLiteral("zddkqk"), false));
}

void StaffPage::loadList()
{
    // A right column an old file lacks shows as not given.
    const QStringList present = db::columnsOf(QStringLiteral("userinfo"));
    QStringList select;
    for (const GridColumn &c : Columns) {
        const QString field = QString::fromUtf8(c.field);
        // The NULL placeholder keeps the result as wide as Columns and in the same order, so the
        // index-based titles, widths and check columns below still fit.
        select << (present.contains(field, Qt::CaseInsensitive) ? db::quoteName(field) : QStringLiteral("NULL AS ") + db::quoteName(field));
    }
    ui->DBGridEh4->load(QStringLiteral("SELECT %1 FROM userinfo ORDER BY rowid").arg(select.join(QLatin1Char(','))));
    // Every title stays readable: a grouped caption on its one line, a long title of its own
    // over the header's two lines.
    const QFontMetrics metrics = ui->DBGridEh4->horizontalHeader()->fontMetrics();
    for (int c = 0; c < int(std::size(Columns)); ++c) {
        const QString title = QString::fromUtf8(Columns[c].title);
        ui->DBGridEh4->setTitle(c, title);
        if (c >= 2)
            ui->DBGridEh4->setCheckColumn(c, false);
        const int text = metrics.horizontalAdvance(GroupedHeader::captionOf(title));
        const bool twoLines = GroupedHeader::groupOf(title).isEmpty() && text > 120;
        // With an average character of 8 pixels, an ungrouped 200 pixel title gets 200 / 2 + 16 +
        // 16 = 132, while a grouped caption of that length gets 216. A 40 pixel caption would get
        // 56 and is raised to the minimum, 90 for the first two columns and 70 for the rights.
        ui->DBGridEh4->setColumnWidth(c, std::max(c < 2 ? 90 : 70, (twoLines ? text / 2 + 2 * metrics.averageCharWidth() : text) + 16));
    }
    // A reloaded list has no chosen row: a stale choice must not pick another account.
    m_main->SelectedUserId.clear();
    ui->DBGridEh4->setCurrentIndex(QModelIndex());
    ui->DBGridEh4->clearSelection();
}

QStringList StaffPage::listedIds() const
{
    QStringList ids;
    for (int r = 0; r < ui->DBGridEh4->rowCount(); ++r)
        ids << rowId(r);
    return ids;
}

QString StaffPage::rowId(int row) const { return ui->DBGridEh4->listModel()->value(row, 0).toString(); }

// A click outside the rows keeps the earlier choice. While an account is being changed, clicking
// another row loads that one and replaces whatever was typed; while one is being added, the
// entries stay.
void StaffPage::DBGridEh4CellClick(int row)
{
    if (row < 0)
        return;
    m_main->SelectedUserId = rowId(row);
    // The mode alone is not enough: cancelling hides the panel but leaves the mode set.
    if (ui->pan_usermaneage->isVisible() && m_mode == Mode::Change)
        loadAccount(m_main->SelectedUserId);
}

// Fills the panel from the database rather than the grid, as the grid carries no password. If the
// account no longer exists, the panel and the choice stay as they were.
void StaffPage::loadAccount(const QString &userId)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM userinfo WHERE userId = ?"), {userId});
    if (!q.next())
        return;
    ui->Edit_userId->setText(q.value(QStringLiteral("userId")).toString());
    ui->Edit_userPass->setText(q.value(QStringLiteral("userPass")).toString());
    ui->Edit_userName->setText(q.value(QStringLiteral("userName")).toString());
    const OperatorRights flags = rights::fromRecord(q.record());
    for (const rights::Right &r : rights::all())
        boxFor(r)->setChecked(flags.*r.flag);
    // saveChange() later compares the typed login with this value and finds the row by it, so it
    // must belong to the account now in the panel.
    m_main->SelectedUserId = ui->Edit_userId->text();
}

// Needs both a chosen account and a current row, and loads the current row. If the operator
// clicked row 2 and then moved to row 3 with the keyboard, row 3 is edited, and loadAccount()
// moves the choice along with it.
void StaffPage::Button_changeClick()
{
    const int current = ui->DBGridEh4->currentRow();
    if (m_main->SelectedUserId.isEmpty() || current < 0) {
        ui::showMessage(QStringLiteral("请指定您要修改的记录！"));
        return;
    }
    m_mode = Mode::Change;
    ui->but_sure->setText(QStringLiteral("修改"));
    loadAccount(rowId(current));
    ui->pan_usermaneage->show();
}

void StaffPage::Button_addClick()
{
    m_mode = Mode::Add;
    ui->but_sure->setText(QStringLiteral("增加"));
    ui->pan_usermaneage->show();
    // A new account may sell, nothing more; the login, name, password and the other
    // restrictions keep what they showed.
    for (int i = 0; i < m_userRightItems.size(); ++i)
        m_userRightItems[i]->setChecked(i == 1);
    for (QCheckBox *box : {ui->ChectEdit, ui->Checkckqtyh, ui->Checkcgdj, ui->Checkggyh, ui->checkysxsjg})
        box->setChecked(false);
}

void StaffPage::but_cancelClick() { ui->pan_usermaneage->hide(); }

void StaffPage::but_sureClick()
{
    if (m_mode == Mode::Add)
        saveNew();
    else if (m_mode == Mode::Change)
        saveChange();
}

// The reverse of the loop in loadAccount(): each right's member pointer receives the state of its
// box.
OperatorRights StaffPage::rightsShown() const
{
    OperatorRights flags;
    for (const rights::Right &r : rights::all())
        flags.*r.flag = boxFor(r)->isChecked();
    return flags;
}

void StaffPage::clearEdits()
{
    ui->Edit_userId->clear();
    ui->Edit_userPass->clear();
    ui->Edit_userName->clear();
}

// Returns true when the login is refused, with the message already shown and the focus back in the
// login field. A null except means a new account, where any match counts; otherwise the account's
// own row is left out.
bool StaffPage::refuseName(const QString &login, const QString &except)
{
    if (rights::isSuperUser(login)) {
        ui::showMessage(SuperUserTaken);
        ui->Edit_userId->setFocus();
        return true;
    }
    // Letter case does not tell two logins apart; an account keeps its own name.
    const int taken = except.isNull()
        ? db::count(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ?"), {login})
        : db::count(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ? AND userId <> ?"), {login, except});
    if (taken > 0) {
        ui::showMessage(NameTaken);
        ui->Edit_userId->setFocus();
        return true;
    }
    return false;
}

namespace {

// The columns an account row is written with: login, password, name and every right the
// table has (an old file may lack one; the others are still written).
QStringList accountColumns()
{
    // The present test ignores case but the table's own spelling is what gets listed, which lets
    // accountValues() match the names exactly.
    const QStringList present = db::columnsOf(QStringLiteral("userinfo"));
    QStringList columns = {QStringLiteral("userId"), QStringLiteral("userPass"), QStringLiteral("userName")};
    for (const rights::Right &r : rights::all())
        if (present.contains(QLatin1String(r.column), Qt::CaseInsensitive))
            columns << QLatin1String(r.column);
    return columns;
}

QVariantList accountValues(const QStringList &columns, const QString &login, const QString &password,
                           const QString &name, const OperatorRights &flags)
{
    QVariantList values = {login, password, name};
    // The first three values are fixed, so rights start at index 3. Values follow the order of
    // columns because they are bound by position.
    for (int i = 3; i < columns.size(); ++i)
        for (const rights::Right &r : rights::all())
            if (columns[i] == QLatin1String(r.column))
                values << (flags.*r.flag ? 1 : 0);
    return values;
}

}

// A refused entry returns early and leaves the panel open for correction; once the insert is
// attempted, the panel closes whether or not it succeeded.
void StaffPage::saveNew()
{
    const QString login = ui->Edit_userId->text().trimmed();
    const QString name = ui->Edit_userName->text().trimmed();
    if (refuseName(login, QString()))
        return;
    if (login.isEmpty()) {
        ui::showMessage(EmptyLogin);
        ui->Edit_userId->setFocus();
        return;
    }
    if (name.isEmpty()) {
        ui::showMessage(EmptyName);
        ui->Edit_userName->setFocus();
        return;
    }
    try {
        const QStringList columns = accountColumns();
        QStringList quoted, marks;
        // One mark per column: three fixed columns and two rights give five names, five marks and
        // five values.
        for (const QString &c : columns) {
            quoted << db::quoteName(c);
            marks << QStringLiteral("?");
        }
        db::exec(QStringLiteral("INSERT INTO userinfo (%1) VALUES (%2)").arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 accountValues(columns, login, ui->Edit_userPass->text().trimmed(), name, rightsShown()));
        // Button_addClick() does not empty these fields, so they are cleared here for the next
        // account.
        clearEdits();
        ui::showMessage(QStringLiteral("数据处理成功！"));
    } catch (const DbError &) {
        ui::showMessage(Failed);
    }
    showSaved({login});
}

// An unchanged login skips the name checks.
void StaffPage::saveChange()
{
    const QString login = ui->Edit_userId->text().trimmed();
    const QString name = ui->Edit_userName->text().trimmed();
    const QString original = m_main->SelectedUserId;
    if (login != original) {
        if (login.isEmpty()) {
            ui::showMessage(EmptyLogin);
            ui->Edit_userId->setFocus();
            return;
        }
        if (refuseName(login, original))
            return;
    }
    // The display name is how every record names the staff member: it cannot be blank.
    if (name.isEmpty()) {
        ui::showMessage(EmptyName);
        ui->Edit_userName->setFocus();
        return;
    }
    try {
        const QStringList columns = accountColumns();
        QStringList sets;
        for (const QString &c : columns)
            sets << db::quoteName(c) + QStringLiteral(" = ?");
        QVariantList values = accountValues(columns, login, ui->Edit_userPass->text().trimmed(), name, rightsShown());
        // Must come last, since it fills the placeholder in the WHERE clause after all those in
        // SET.
        values << original;
        db::Transaction tx;
        const int changed = db::exec(QStringLiteral("UPDATE userinfo SET %1 WHERE userId = ?").arg(sets.join(QLatin1Char(','))), values)
                                .numRowsAffected();
        // No row changed means the account has disappeared, for instance deleted from the list
        // while the panel was open. Throwing skips the commit and the success message.
        if (changed != 1)
            throw DbError(QStringLiteral("the account %1 is gone").arg(original));
        tx.commit();
        ui::showMessage(QStringLiteral("修改成功"));
        clearEdits();
    } catch (const DbError &) {
        ui::showMessage(Failed);
    }
    showSaved({original, login});
}

void StaffPage::Button_deleClick()
{
    if (!ui->DBGridEh4->hasRows()) {
        ui::showMessage(QStringLiteral("当前用户表中记录为空"));
        return;
    }
    // Exactly the rows the question names are deleted: the selected ones.
    QList<int> rows = ui->DBGridEh4->selectedRowNumbers();
    std::sort(rows.begin(), rows.end());
    if (m_main->SelectedUserId.isEmpty() || rows.isEmpty()) {
        ui::showMessage(QStringLiteral("请指定您要删除的记录！"));
        return;
    }
    QString question;
    if (rows.size() == 1)
        question = QStringLiteral("您确定要删除用户") + rowId(rows[0]) + QStringLiteral(" ( ") +
                   ui->DBGridEh4->listModel()->value(rows[0], 1).toString() + QStringLiteral(")吗！");
    else
        question = ListGrid::deleteQuestion(int(rows.size()));
    if (!ui::ask(question))
        return;
    // The logins are collected before anything is removed, because row numbers stop matching once
    // rows leave the grid.
    QStringList ids;
    for (int r : std::as_const(rows))
        ids << rowId(r);
    try {
        // One transaction covers all selected accounts, and a failure returns before the grid is
        // touched, so the list keeps showing them.
        db::Transaction tx;
        for (const QString &id : std::as_const(ids))
            db::exec(QStringLiteral("DELETE FROM userinfo WHERE userId = ?"), {id});
        tx.commit();
    } catch (const DbError &) {
        ui::showMessage(Failed);
        return;
    }
    ui->DBGridEh4->listModel()->removeRowNumbers(rows);
    // The clicked account need not be among the selected rows; the choice is dropped only if it
    // was deleted.
    if (ids.contains(m_main->SelectedUserId))
        m_main->SelectedUserId.clear();
    ui::showMessage(QStringLiteral("删除成功！"));
}

// The box has already changed when this runs, so its state is the wanted value; nothing is written
// if the database agrees.
void StaffPage::CheckFKCClick()
{
    const QVariant stored = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd"));
    const bool wanted = ui->CheckFKC->isChecked();
    if (stored.isValid() && stored.toBool() == wanted)
        return;
    // The settings table holds one row at most; a new database has none yet.
    if (stored.isValid())
        db::exec(QStringLiteral("UPDATE cjyhpwd SET fkc = ?"), {wanted ? 1 : 0});
    else
        db::exec(QStringLiteral("INSERT INTO cjyhpwd (pwd, fkc) VALUES ('', ?)"), {wanted ? 1 : 0});
}

void StaffPage::ckdkqkClick()
{
    IniFile &ini = m_main->iniFile();
    // Section and key must stay the same as those settle() reads.
    ini.writeBool(QStringLiteral("Sys"), QStringLiteral("zddkqk"), ui->ckdkqk->isChecked());
    ini.sync();
}
