#include "core/staffpage.h"

#include "core/tillwick.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "widgets/groupedheader.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QHeaderView>
#include <QVBoxLayout>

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

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    return l;
}

}

StaffPage::StaffPage(TFrm_shopmanage &main) : m_main(main)
{
    setObjectName(QStringLiteral("spSkinTabSheet4"));

    DBGridEh4 = new ListGrid(this);
    DBGridEh4->setObjectName(QStringLiteral("DBGridEh4"));
    // Grouped titles: the rights a staff member enjoys stand under one band.
    auto *header = new GroupedHeader(DBGridEh4);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    DBGridEh4->setHorizontalHeader(header);
    connect(header, &QHeaderView::sectionClicked, DBGridEh4, guarded([this](int column) { DBGridEh4->titleClick(column); }));

    Button_add = new QPushButton(QStringLiteral("增加"), this);
    Button_add->setObjectName(QStringLiteral("Button_add"));
    Button_change = new QPushButton(QStringLiteral("修改"), this);
    Button_change->setObjectName(QStringLiteral("Button_change"));
    Button_dele = new QPushButton(QStringLiteral("删除"), this);
    Button_dele->setObjectName(QStringLiteral("Button_dele"));
    CheckFKC = new QCheckBox(QStringLiteral("不允许负库存出货"), this);
    CheckFKC->setObjectName(QStringLiteral("CheckFKC"));
    ckdkqk = new QCheckBox(QStringLiteral("退货自动抵扣欠款"), this);
    ckdkqk->setObjectName(QStringLiteral("ckdkqk"));

    pan_usermaneage = new QFrame(this);
    pan_usermaneage->setObjectName(QStringLiteral("pan_usermaneage"));
    pan_usermaneage->setFrameShape(QFrame::StyledPanel);
    Edit_userId = new QLineEdit(pan_usermaneage);
    Edit_userId->setObjectName(QStringLiteral("Edit_userId"));
    Edit_userName = new QLineEdit(pan_usermaneage);
    Edit_userName->setObjectName(QStringLiteral("Edit_userName"));
    Edit_userPass = new QLineEdit(pan_usermaneage);
    Edit_userPass->setObjectName(QStringLiteral("Edit_userPass"));
    Edit_userPass->setEchoMode(QLineEdit::Password);
    // The columns hold 20 characters.
    for (QLineEdit *e : {Edit_userId, Edit_userName, Edit_userPass})
        e->setMaxLength(20);

    Group_UserRight = new QGroupBox(QStringLiteral("员工享有权限"), pan_usermaneage);
    Group_UserRight->setObjectName(QStringLiteral("Group_UserRight"));
    auto *rightsGrid = new QGridLayout(Group_UserRight);
    const auto granting = rights::granting();
    for (size_t i = 0; i < granting.size(); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(granting[i].caption), Group_UserRight);
        box->setObjectName(QStringLiteral("Group_UserRight%1").arg(i));
        UserRightItems << box;
        rightsGrid->addWidget(box, int(i) / 5, int(i) % 5);
    }
    auto restrictingBox = [this](const char *name) {
        for (const rights::Right &r : rights::restricting())
            if (qstrcmp(r.control, name) == 0) {
                auto *box = new QCheckBox(QString::fromUtf8(r.caption), pan_usermaneage);
                box->setObjectName(QLatin1String(name));
                return box;
            }
        return static_cast<QCheckBox *>(nullptr);
    };
    checkysxsjg = restrictingBox("checkysxsjg");
    Checkggyh = restrictingBox("Checkggyh");
    Checkggrq = restrictingBox("Checkggrq");
    ChectEdit = restrictingBox("ChectEdit");
    CheckHK = restrictingBox("CheckHK");
    Checkcgdj = restrictingBox("Checkcgdj");
    Checkckqtyh = restrictingBox("Checkckqtyh");
    checkDRexcel = restrictingBox("checkDRexcel");
    checkDCexcel = restrictingBox("checkDCexcel");
    but_sure = new QPushButton(QStringLiteral("确认"), pan_usermaneage);
    but_sure->setObjectName(QStringLiteral("but_sure"));
    but_cancel = new QPushButton(QStringLiteral("取消"), pan_usermaneage);
    but_cancel->setObjectName(QStringLiteral("but_cancel"));

    auto *fields = new QGridLayout;
    const QString required = QStringLiteral(" (*必填字段)");
    fields->addWidget(label(QStringLiteral("登录名"), pan_usermaneage), 0, 0);
    fields->addWidget(Edit_userId, 0, 1);
    fields->addWidget(label(required, pan_usermaneage), 0, 2);
    fields->addWidget(label(QStringLiteral("员工姓名"), pan_usermaneage), 0, 3);
    fields->addWidget(Edit_userName, 0, 4);
    fields->addWidget(label(required, pan_usermaneage), 0, 5);
    fields->addWidget(label(QStringLiteral("员工密码"), pan_usermaneage), 0, 6);
    fields->addWidget(Edit_userPass, 0, 7);
    auto *restrictions = new QGridLayout;
    const QList<QCheckBox *> restricting = {checkysxsjg, Checkggyh, Checkggrq, ChectEdit, CheckHK,
                                            Checkcgdj, Checkckqtyh, checkDRexcel, checkDCexcel};
    for (int i = 0; i < restricting.size(); ++i)
        restrictions->addWidget(restricting[i], i / 2, i % 2);
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(but_sure);
    panelButtons->addWidget(but_cancel);
    auto *panel = new QVBoxLayout(pan_usermaneage);
    panel->addLayout(fields);
    panel->addWidget(Group_UserRight);
    panel->addLayout(restrictions);
    panel->addLayout(panelButtons);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_add);
    buttons->addWidget(Button_change);
    buttons->addWidget(Button_dele);
    buttons->addSpacing(24);
    buttons->addWidget(CheckFKC);
    buttons->addWidget(ckdkqk);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh4, 1);
    layout->addLayout(buttons);
    layout->addWidget(pan_usermaneage);
    pan_usermaneage->hide();

    connect(DBGridEh4, &ListGrid::rowClicked, this, guarded([this](int row) { DBGridEh4CellClick(row); }));
    connect(Button_add, &QPushButton::clicked, this, guarded([this] { Button_addClick(); }));
    connect(Button_change, &QPushButton::clicked, this, guarded([this] { Button_changeClick(); }));
    connect(Button_dele, &QPushButton::clicked, this, guarded([this] { Button_deleClick(); }));
    connect(but_sure, &QPushButton::clicked, this, guarded([this] { but_sureClick(); }));
    connect(but_cancel, &QPushButton::clicked, this, guarded([this] { but_cancelClick(); }));
    connect(CheckFKC, &QCheckBox::clicked, this, guarded([this] { CheckFKCClick(); }));
    connect(ckdkqk, &QCheckBox::clicked, this, guarded([this] { ckdkqkClick(); }));
}

QCheckBox *StaffPage::boxFor(const rights::Right &right) const
{
    if (right.granting) {
        const auto granting = rights::granting();
        for (size_t i = 0; i < granting.size(); ++i)
            if (granting[i].flag == right.flag)
                return UserRightItems[int(i)];
        return nullptr;
    }
    return findChild<QCheckBox *>(QLatin1String(right.control));
}

void StaffPage::spSkinTabSheet4Show()
{
    m_main.clearcolumns();
    loadList();
    pan_usermaneage->hide();
    m_mode = Mode::None;
    const QVariant fkc = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd"));
    CheckFKC->setChecked(fkc.isValid() && fkc.toBool());
    ckdkqk->setChecked(m_main.iniFile().readBool(QStringLiteral("Sys"), QStringLiteral("zddkqk"), false));
}

void StaffPage::loadList()
{
    // A right column an old file lacks shows as not given.
    const QStringList present = db::columnsOf(QStringLiteral("userinfo"));
    QStringList select;
    for (const GridColumn &c : Columns) {
        const QString field = QString::fromUtf8(c.field);
        select << (present.contains(field, Qt::CaseInsensitive) ? db::quoteName(field) : QStringLiteral("NULL AS ") + db::quoteName(field));
    }
    DBGridEh4->load(QStringLiteral("SELECT %1 FROM userinfo ORDER BY rowid").arg(select.join(QLatin1Char(','))));
    // Every title stays readable: a grouped caption on its one line, a long title of its own
    // over the header's two lines.
    const QFontMetrics metrics = DBGridEh4->horizontalHeader()->fontMetrics();
    for (int c = 0; c < int(std::size(Columns)); ++c) {
        const QString title = QString::fromUtf8(Columns[c].title);
        DBGridEh4->setTitle(c, title);
        if (c >= 2)
            DBGridEh4->setCheckColumn(c, false);
        const int text = metrics.horizontalAdvance(GroupedHeader::captionOf(title));
        const bool twoLines = GroupedHeader::groupOf(title).isEmpty() && text > 120;
        DBGridEh4->setColumnWidth(c, std::max(c < 2 ? 90 : 70, (twoLines ? text / 2 + 2 * metrics.averageCharWidth() : text) + 16));
    }
    // A reloaded list has no chosen row: a stale choice must not pick another account.
    m_main.SelectedUserId.clear();
    DBGridEh4->setCurrentIndex(QModelIndex());
    DBGridEh4->clearSelection();
}

QStringList StaffPage::listedIds() const
{
    QStringList ids;
    for (int r = 0; r < DBGridEh4->rowCount(); ++r)
        ids << rowId(r);
    return ids;
}

QString StaffPage::rowId(int row) const { return DBGridEh4->listModel()->value(row, 0).toString(); }

void StaffPage::DBGridEh4CellClick(int row)
{
    if (row < 0)
        return;
    m_main.SelectedUserId = rowId(row);
    if (pan_usermaneage->isVisible() && m_mode == Mode::Change)
        loadAccount(m_main.SelectedUserId);
}

void StaffPage::loadAccount(const QString &userId)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM userinfo WHERE userId = ?"), {userId});
    if (!q.next())
        return;
    Edit_userId->setText(q.value(QStringLiteral("userId")).toString());
    Edit_userPass->setText(q.value(QStringLiteral("userPass")).toString());
    Edit_userName->setText(q.value(QStringLiteral("userName")).toString());
    const OperatorRights flags = rights::fromRecord(q.record());
    for (const rights::Right &r : rights::all())
        boxFor(r)->setChecked(flags.*r.flag);
    m_main.SelectedUserId = Edit_userId->text();
}

void StaffPage::Button_changeClick()
{
    const int current = DBGridEh4->currentRow();
    if (m_main.SelectedUserId.isEmpty() || current < 0) {
        ui::showMessage(QStringLiteral("请指定您要修改的记录！"));
        return;
    }
    m_mode = Mode::Change;
    but_sure->setText(QStringLiteral("修改"));
    loadAccount(rowId(current));
    pan_usermaneage->show();
}

void StaffPage::Button_addClick()
{
    m_mode = Mode::Add;
    but_sure->setText(QStringLiteral("增加"));
    pan_usermaneage->show();
    // A new account may sell, nothing more; the login, name, password and the other
    // restrictions keep what they showed.
    for (int i = 0; i < UserRightItems.size(); ++i)
        UserRightItems[i]->setChecked(i == 1);
    for (QCheckBox *box : {ChectEdit, Checkckqtyh, Checkcgdj, Checkggyh, checkysxsjg})
        box->setChecked(false);
}

void StaffPage::but_cancelClick() { pan_usermaneage->hide(); }

void StaffPage::but_sureClick()
{
    if (m_mode == Mode::Add)
        saveNew();
    else if (m_mode == Mode::Change)
        saveChange();
}

OperatorRights StaffPage::rightsShown() const
{
    OperatorRights flags;
    for (const rights::Right &r : rights::all())
        flags.*r.flag = boxFor(r)->isChecked();
    return flags;
}

void StaffPage::clearEdits()
{
    Edit_userId->clear();
    Edit_userPass->clear();
    Edit_userName->clear();
}

bool StaffPage::refuseName(const QString &login, const QString &except)
{
    if (rights::isSuperUser(login)) {
        ui::showMessage(SuperUserTaken);
        Edit_userId->setFocus();
        return true;
    }
    // Letter case does not tell two logins apart; an account keeps its own name.
    const int taken = except.isNull()
        ? db::count(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ?"), {login})
        : db::count(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ? AND userId <> ?"), {login, except});
    if (taken > 0) {
        ui::showMessage(NameTaken);
        Edit_userId->setFocus();
        return true;
    }
    return false;
}

namespace {

// The columns an account row is written with: login, password, name and every right the
// table has (an old file may lack one; the others are still written).
QStringList accountColumns()
{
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
    for (int i = 3; i < columns.size(); ++i)
        for (const rights::Right &r : rights::all())
            if (columns[i] == QLatin1String(r.column))
                values << (flags.*r.flag ? 1 : 0);
    return values;
}

}

void StaffPage::saveNew()
{
    const QString login = Edit_userId->text().trimmed();
    const QString name = Edit_userName->text().trimmed();
    if (refuseName(login, QString()))
        return;
    if (login.isEmpty()) {
        ui::showMessage(EmptyLogin);
        Edit_userId->setFocus();
        return;
    }
    if (name.isEmpty()) {
        ui::showMessage(EmptyName);
        Edit_userName->setFocus();
        return;
    }
    try {
        const QStringList columns = accountColumns();
        QStringList quoted, marks;
        for (const QString &c : columns) {
            quoted << db::quoteName(c);
            marks << QStringLiteral("?");
        }
        db::exec(QStringLiteral("INSERT INTO userinfo (%1) VALUES (%2)").arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 accountValues(columns, login, Edit_userPass->text().trimmed(), name, rightsShown()));
        clearEdits();
        ui::showMessage(QStringLiteral("数据处理成功！"));
    } catch (const DbError &) {
        ui::showMessage(Failed);
    }
    spSkinTabSheet4Show();
}

void StaffPage::saveChange()
{
    const QString login = Edit_userId->text().trimmed();
    const QString name = Edit_userName->text().trimmed();
    const QString original = m_main.SelectedUserId;
    if (login != original) {
        if (login.isEmpty()) {
            ui::showMessage(EmptyLogin);
            Edit_userId->setFocus();
            return;
        }
        if (refuseName(login, original))
            return;
    }
    // The display name is how every record names the staff member: it cannot be blank.
    if (name.isEmpty()) {
        ui::showMessage(EmptyName);
        Edit_userName->setFocus();
        return;
    }
    try {
        const QStringList columns = accountColumns();
        QStringList sets;
        for (const QString &c : columns)
            sets << db::quoteName(c) + QStringLiteral(" = ?");
        QVariantList values = accountValues(columns, login, Edit_userPass->text().trimmed(), name, rightsShown());
        values << original;
        db::Transaction tx;
        const int changed = db::exec(QStringLiteral("UPDATE userinfo SET %1 WHERE userId = ?").arg(sets.join(QLatin1Char(','))), values)
                                .numRowsAffected();
        if (changed != 1)
            throw DbError(QStringLiteral("the account %1 is gone").arg(original));
        tx.commit();
        ui::showMessage(QStringLiteral("修改成功"));
        clearEdits();
    } catch (const DbError &) {
        ui::showMessage(Failed);
    }
    spSkinTabSheet4Show();
}

void StaffPage::Button_deleClick()
{
    if (DBGridEh4->rowCount() == 0) {
        ui::showMessage(QStringLiteral("当前用户表中记录为空"));
        return;
    }
    // Exactly the rows the question names are deleted: the selected ones.
    QList<int> rows = DBGridEh4->selectedRowNumbers();
    std::sort(rows.begin(), rows.end());
    if (m_main.SelectedUserId.isEmpty() || rows.isEmpty()) {
        ui::showMessage(QStringLiteral("请指定您要删除的记录！"));
        return;
    }
    QString question;
    if (rows.size() == 1)
        question = QStringLiteral("您确定要删除用户") + rowId(rows[0]) + QStringLiteral(" ( ") +
                   DBGridEh4->listModel()->value(rows[0], 1).toString() + QStringLiteral(")吗！");
    else
        question = ListGrid::deleteQuestion(int(rows.size()));
    if (!ui::ask(question))
        return;
    QStringList ids;
    for (int r : std::as_const(rows))
        ids << rowId(r);
    try {
        db::Transaction tx;
        for (const QString &id : std::as_const(ids))
            db::exec(QStringLiteral("DELETE FROM userinfo WHERE userId = ?"), {id});
        tx.commit();
    } catch (const DbError &) {
        ui::showMessage(Failed);
        return;
    }
    DBGridEh4->listModel()->removeRowNumbers(rows);
    if (ids.contains(m_main.SelectedUserId))
        m_main.SelectedUserId.clear();
    ui::showMessage(QStringLiteral("删除成功！"));
}

void StaffPage::CheckFKCClick()
{
    const QVariant stored = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd"));
    const bool wanted = CheckFKC->isChecked();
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
    IniFile &ini = m_main.iniFile();
    ini.writeBool(QStringLiteral("Sys"), QStringLiteral("zddkqk"), ckdkqk->isChecked());
    ini.sync();
}
