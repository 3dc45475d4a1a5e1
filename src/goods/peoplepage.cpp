/*
 * Lists the partners of one kind and lets the operator add, change, delete, search, print and
 * export them. The kind is kept in the main window: open() stores the word, spSkinTabSheet7Show()
 * turns it into PartyType, and only then may the list be loaded. A click on a row copies it into
 * the form and puts its id in CurrentRowId, which the edit works on and the delete requires. Each
 * new listing resets buttons and text boxes. Column layouts are saved per kind after a short
 * delay, except while a listing is being built.
 */
#include "goods/peoplepage.h"

#include "core/OLEExpExcel.h"
#include "core/startup.h"
#include "core/tillwick.h"
#include "goods/partnerform.h"
#include "goods/partners.h"
#include "platform/database.h"
#include "ui_partnerform.h"
#include "ui_peoplepage.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shown both for a database error and for an update that found no row to change.
const QString Failed = QStringLiteral("数据处理失败！");
const QString NoRight = QStringLiteral("对不起，您无此权限");
const QString Restricted = QStringLiteral("您无此权限。");
const QString NoRow = QStringLiteral("当前表记录为空。");

}

PeoplePage::PeoplePage(TFrm_shopmanage &main, QWidget &page)
    : QWidget(&page), ui(std::make_unique<Ui::PeoplePage>()), m_main(main)
{
    ui->setupUi(this);
    PopKhglExcel = new QMenu(ui->SBKHGLExcel);
    PopKhglExcel->setObjectName(QStringLiteral("PopKhglExcel"));
    PopKhglExcel->addAction(ui->MenuKhglExport);
    PopKhglExcel->addAction(ui->MenuKhglImport);
    ui->SBKHGLExcel->setMenu(PopKhglExcel);
    ui->Memokhfind->setMaximumHeight(ui->Memokhfind->fontMetrics().lineSpacing() * 2 + 14);
    auto *pageLayout = new QVBoxLayout(&page);
    pageLayout->addWidget(this);

    // The operator's own column widths and order are kept for the next listing.
    m_layoutSave = new QTimer(this);
    // Each start() begins the 400 ms again, so dragging a column border, which reports many small
    // steps, writes the file once after the last of them.
    m_layoutSave->setSingleShot(true);
    m_layoutSave->setInterval(400);
    // With no fields loaded there is no layout worth keeping, and saving would replace the stored
    // one. The kind is read when the timer fires, not when the column was moved.
    connect(m_layoutSave, &QTimer::timeout, this, guarded([this] {
                if (ui->DBGridEh5->listModel()->fieldCount() > 0)
                    ui->DBGridEh5->saveLayout(partners::layoutFile(m_main.PartyType));
            }));
    // These signals also come from changes the listing itself makes; saveLayoutSoon sorts those
    // out.
    connect(ui->DBGridEh5->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { saveLayoutSoon(); });
    connect(ui->DBGridEh5->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { saveLayoutSoon(); });

    connect(ui->DBGridEh5, &ListGrid::rowClicked, this, guarded([this](int row) { DBGridEh5CellClick(row); }));
    connect(ui->SBKHGLAdd, &QPushButton::clicked, this, guarded([this] { SBKHGLAddClick(); }));
    connect(ui->SBKHGLEdit, &QPushButton::clicked, this, guarded([this] { SBKHGLEditClick(); }));
    connect(ui->SBKHGLAll, &QPushButton::clicked, this, guarded([this] { SBKHGLAllClick(); }));
    connect(ui->SBKHGLDel, &QPushButton::clicked, this, guarded([this] { SBKHGLDelClick(); }));
    connect(ui->SBKHGLQuery, &QPushButton::clicked, this, guarded([this] { SBKHGLQueryClick(); }));
    connect(ui->SBKHGLPrint, &QPushButton::clicked, this, guarded([this] { SBKHGLPrintClick(); }));
    connect(ui->MenuKhglExport, &QAction::triggered, this, guarded([this] { exportClick(); }));
    // Import, like the buttons further down that go through trigger(), is an action of the main
    // window called by name; the page does not carry it out itself.
    connect(ui->MenuKhglImport, &QAction::triggered, this, guarded([this] { m_main.trigger(QStringLiteral("MenuDREXECELClick")); }));
    connect(ui->SBFindKH, &QPushButton::clicked, this, guarded([this] { SBFindKHClick(); }));
    connect(ui->SBCANCELFIND, &QPushButton::clicked, this, guarded([this] { SBCANCELFINDClick(); }));
    connect(ui->SBFINDKhglALL, &QPushButton::clicked, this, guarded([this] { SBKHGLAllClick(); }));
    connect(ui->EdfindKh, &QLineEdit::returnPressed, this, guarded([this] { SBFindKHClick(); }));
    connect(ui->BTdxqf, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("NQFDXClick")); }));
    connect(ui->spSkinButton30, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("MenuItem6Click")); }));
    connect(ui->spSkinButton31, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("MenuwldwClick")); }));
    connect(ui->spSkinButton53, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("nygglClick")); }));
    // The key works only while the focus is on this page or inside it, so other pages can use F7
    // for themselves.
    auto *f7 = new QShortcut(QKeySequence(Qt::Key_F7), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f7, &QShortcut::activated, this, guarded([this] { ui->SBKHGLExcel->showMenu(); }));
}

// Defined here, where Ui::PeoplePage is complete, as its unique_ptr needs.
PeoplePage::~PeoplePage() = default;

PeoplePage *PeoplePage::of(TFrm_shopmanage &main)
{
    // The page is found by its type and object name, so the name "PeoplePage" must be kept. Null
    // means that the tab or the page in it is not there.
    return main.spSkinTabSheet7 ? main.spSkinTabSheet7->findChild<PeoplePage *>(QStringLiteral("PeoplePage")) : nullptr;
}

void PeoplePage::open(TFrm_shopmanage &main, const QString &word)
{
    PeoplePage *page = of(main);
    if (!page)
        return;
    // The word is set first because the show steps derive the kind from it.
    main.PartyTypeName = word;
    // On a page that is already active, a change of page would bring no show steps, so they are
    // called directly, for instance when switching from customers to suppliers.
    if (main.activePage() == main.spSkinTabSheet7)
        page->spSkinTabSheet7Show();
    else
        main.setActivePage(main.spSkinTabSheet7); // its show steps run as it becomes active
    // Must come after the show steps: the list reads the kind they have just set.
    page->SBKHGLAllClick();
}

QString PeoplePage::word() const { return partners::typeWord(m_main.PartyType); }

void PeoplePage::spSkinTabSheet7Show()
{
    m_main.clearcolumns();
    ui->partner->form().edPeoywy->reload(m_main.OperatorName, m_main.LockHandler);
    ui->SBKHGLDel->setEnabled(false);
    ui->SBKHGLEdit->setEnabled(false);
    // An empty word gives the kind customer, and the word is then filled in as "客户", so number and
    // word agree from here on.
    m_main.PartyType = partners::typeOfWord(m_main.PartyTypeName);
    if (m_main.PartyTypeName.isEmpty())
        m_main.PartyTypeName = partners::typeWord(m_main.PartyType);
    ui->RBIsHY->setVisible(m_main.PartyType == partners::Customer);
    const QString w = word();
    ui->partner->setWord(w + QStringLiteral("名称(必填)"), w);
    if (QTabWidget *tabs = m_main.pagecontrol_xz)
        tabs->setTabText(tabs->indexOf(m_main.spSkinTabSheet7), w + QStringLiteral("清单"));
    ui->spSkinGroupBox1->setTitle(w + QStringLiteral("管理"));
    // Buttons for actions the main window does not offer are switched off rather than left without
    // effect.
    ui->BTdxqf->setEnabled(m_main.available(QStringLiteral("NQFDXClick")));
    ui->MenuKhglImport->setEnabled(m_main.available(QStringLiteral("MenuDREXECELClick")));
}

void PeoplePage::list(const QString &search, bool membersOnly)
{
    const int type = m_main.PartyType;
    // An operator limited to his own records gets only the partners he handles, in searches as
    // well as in the full list.
    const partners::ListQuery q = partners::listQuery(
        type, search, membersOnly, m_main.OwnRecordsOnly ? std::optional<QString>(m_main.OperatorName) : std::nullopt);
    // Loading and laying out move the columns, and a save set off by that would overwrite the
    // operator's layout. The count is lowered in a destructor, so it comes back down even if the
    // load throws; were it to stay up, layouts would no longer be saved.
    ++m_listing;
    struct Done {
        int &n;
        ~Done() { --n; }
    } done{m_listing};
    ui->DBGridEh5->load(q.sql, q.values);
    const int memberColumn = ui->DBGridEh5->column(QStringLiteral("是否会员"));
    if (memberColumn >= 0)
        ui->DBGridEh5->setCheckColumn(memberColumn, false);
    // The numbers are the positions in listQuery's SELECT: 1 is the short name, 9 the address, 16
    // the note. Columns 0 and 17, peoid and peotype, get no width because they are hidden. A
    // column added to the statement shifts these numbers.
    ui->DBGridEh5->setDefaultWidths({{1, 100}, {2, 70}, {3, 60}, {4, 100}, {5, 100}, {6, 120}, {7, 90}, {8, 140}, {9, 180},
                                 {10, 60}, {11, 40}, {12, 70}, {13, 90}, {14, 120}, {15, 70}, {16, 160}});
    const QString file = partners::layoutFile(type);
    // The layout as the operator left it, or the first one for this kind.
    if (!(QFileInfo::exists(ListGrid::layoutPath(file)) && ui->DBGridEh5->loadLayout(file))) {
        // Hidden but still loaded: clicking, editing and deleting read peoid from the list.
        ui->DBGridEh5->setColumnHidden(QStringLiteral("peoid"), true);
        ui->DBGridEh5->setColumnHidden(QStringLiteral("peotype"), true);
        ui->DBGridEh5->setColumnHidden(QStringLiteral("是否会员"), type != partners::Customer);
        ui->DBGridEh5->applyDefaultWidths();
        ui->DBGridEh5->saveLayout(file);
    }
    // Repeated outside the branch because a stored layout may carry another state for this column;
    // the member column shows for customers only.
    ui->DBGridEh5->setColumnHidden(QStringLiteral("是否会员"), type != partners::Customer);
    afterListing();
}

void PeoplePage::afterListing()
{
    // A new listing has no clicked row, so edit and delete wait for one. The search panel closes
    // as well, which is how a finished search puts it away. Only the text boxes are emptied; the
    // combo boxes keep what they show.
    ui->SBKHGLEdit->setEnabled(false);
    ui->SBKHGLDel->setEnabled(false);
    ui->PalKhgl->hide();
    ui->partner->clearTexts();
    ui->partner->form().EdPeoName->setFocus();
}

void PeoplePage::saveLayoutSoon()
{
    // Only a change made outside a listing, on a visible grid, counts as the operator's own.
    if (m_listing == 0 && ui->DBGridEh5->isVisible())
        m_layoutSave->start();
}

void PeoplePage::SBKHGLAllClick() { list(QString(), false); }

void PeoplePage::DBGridEh5CellClick(int row)
{
    if (row < 0 || row >= ui->DBGridEh5->rowCount())
        return;
    // The fields are read by the names listQuery gives them, so a renamed column must be changed
    // here too. The short name's field depends on the kind, which must still be the one the list
    // was loaded for.
    const auto text = [&](const QString &field) { return ui->DBGridEh5->value(row, field).toString().trimmed(); };
    partners::Partner p;
    p.shortName = text(word() + QStringLiteral("简称"));
    p.contact = text(QStringLiteral("主联系人"));
    p.tel = text(QStringLiteral("联系电话"));
    p.mobile = text(QStringLiteral("手机"));
    p.email = text(QStringLiteral("电子邮箱"));
    p.fax = text(QStringLiteral("传真"));
    p.company = text(QStringLiteral("公司名"));
    p.address = text(QStringLiteral("通讯地址"));
    p.postcode = text(QStringLiteral("邮编"));
    p.sex = text(QStringLiteral("性别"));
    p.job = text(QStringLiteral("职务"));
    p.qq = text(QStringLiteral("QQMSN"));
    p.www = text(QStringLiteral("网址"));
    p.handler = text(QStringLiteral("业务员"));
    p.memo = text(QStringLiteral("备注"));
    ui->partner->showPartner(p);
    // A member value left null shows as not ticked.
    ui->RBIsHY->setChecked(ui->DBGridEh5->value(row, QStringLiteral("是否会员")).toBool());
    ui->SBKHGLDel->setEnabled(true);
    ui->SBKHGLEdit->setEnabled(true);
    // The id is kept as text in the main window; an empty text means no row, which the edit and
    // delete handlers test for.
    m_main.CurrentRowId = ui->DBGridEh5->value(row, QStringLiteral("peoid")).toString();
}

void PeoplePage::refuseTaken()
{
    const QString w = word();
    ui::showMessage(QStringLiteral("该") + w + QStringLiteral("简称已被使用,请重新输入另外一个") + w + QStringLiteral("简称"),
                    startup::programTitle(), this);
}

void PeoplePage::SBKHGLAddClick()
{
    const QString w = word();
    partners::Partner p = ui->partner->partner();
    if (p.shortName.isEmpty()) {
        ui::showMessage(w + QStringLiteral("名称不能为空！"), QString(), this);
        ui->partner->form().EdPeoName->setFocus();
        return;
    }
    // No id is excepted here, since the new partner has no row yet: any partner of the kind with
    // this name blocks it.
    if (partners::nameTaken(m_main.PartyType, p.shortName)) {
        refuseTaken();
        return;
    }
    if (m_main.PartyType == partners::Customer)
        p.member = ui->RBIsHY->isChecked();
    // An operator who may not name another handler registers his own partners.
    if (m_main.LockHandler)
        p.handler = m_main.OperatorName;
    // On a failure the handler returns before the list is reloaded, so the typed fields stay for
    // another attempt.
    try {
        partners::add(m_main.PartyType, p);
    } catch (const DbError &) {
        ui::showMessage(Failed, QString(), this);
        return;
    }
    ui::showMessage(w + QStringLiteral("增加成功"), QString(), this);
    // As after 全部记录: every partner of the kind, the new one first, and empty boxes for
    // the next one.
    SBKHGLAllClick();
}

void PeoplePage::SBKHGLEditClick()
{
    const QString w = word();
    if (m_main.NoEditDelete) {
        ui->SBKHGLDel->setEnabled(false);
        ui::showMessage(Restricted, QString(), this);
        return;
    }
    bool ok = false;
    // An empty id does not convert, so pressing edit without a chosen row ends in the message and
    // not in an update of row 0.
    const qint64 id = m_main.CurrentRowId.toLongLong(&ok);
    if (!ok) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    // Unlike when adding, the handler comes from the form even if the box is locked, so editing
    // does not hand a colleague's partner to the operator.
    partners::Partner p = ui->partner->partner();
    if (p.shortName.isEmpty()) {
        ui::showMessage(w + QStringLiteral("简称不能为空！"), QString(), this);
        ui->partner->form().EdPeoName->setFocus();
        return;
    }
    // The name is checked only when it differs from the stored one. A row whose name already
    // occurs twice can thus still get a new phone number, while renaming it to a taken name is
    // refused.
    if (p.shortName != partners::storedName(id).trimmed() && partners::nameTaken(m_main.PartyType, p.shortName, id)) {
        refuseTaken();
        return;
    }
    if (m_main.PartyType == partners::Customer)
        p.member = ui->RBIsHY->isChecked();
    try {
        // False means no row of this kind has the id any more, for instance because it was deleted
        // elsewhere since the list was loaded.
        if (!partners::update(id, m_main.PartyType, p)) {
            ui::showMessage(Failed, QString(), this);
            return;
        }
    } catch (const DbError &) {
        ui::showMessage(Failed, QString(), this);
        return;
    }
    reselect(id);
    ui::showMessage(w + QStringLiteral("修改成功！"), QString(), this);
}

void PeoplePage::reselect(qint64 id)
{
    // The rewritten row takes its place in the list; the statement is not run again.
    const int r = ui->DBGridEh5->refreshRow(QStringLiteral("peoid"), id);
    // Without a row number there is nothing to select, and selection and scroll position stay as
    // they are.
    if (r >= 0) {
        ui->DBGridEh5->selectRow(r, false);
        ui->DBGridEh5->scrollTo(ui->DBGridEh5->model()->index(r, 0));
    }
}

void PeoplePage::SBKHGLDelClick()
{
    if (m_main.NoEditDelete) {
        ui->SBKHGLDel->setEnabled(false);
        ui::showMessage(Restricted, QString(), this);
        return;
    }
    // Two things are needed: a row clicked before, and rows the grid would delete. The second may
    // be several rows, and need not include the clicked one.
    if (m_main.CurrentRowId.isEmpty() || ui->DBGridEh5->rowsToDelete().isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    if (!ui->DBGridEh5->confirmDelete())
        return;
    const QList<int> rows = ui->DBGridEh5->rowsToDelete();
    QList<qint64> ids;
    // The ids are read before the rows leave the model, as the row numbers point to other records
    // afterwards.
    for (const QVariant &id : ui->DBGridEh5->listModel()->values(rows, ui->DBGridEh5->column(QStringLiteral("peoid"))))
        ids << id.toLongLong();
    // The database goes first and the list follows only on success, so after an error the list
    // still shows the rows that were not deleted.
    try {
        partners::remove(ids);
    } catch (const DbError &) {
        ui::showMessage(Failed, QString(), this);
        return;
    }
    ui->DBGridEh5->listModel()->removeRowNumbers(rows);
    // The form is emptied only if its partner is gone: with 7 in the form and 3 and 5 deleted, it
    // stays as it is and can still be edited.
    if (ids.contains(m_main.CurrentRowId.toLongLong())) {
        m_main.CurrentRowId.clear();
        ui->SBKHGLEdit->setEnabled(false);
        ui->SBKHGLDel->setEnabled(false);
        ui->partner->clearTexts();
    }
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
}

void PeoplePage::SBKHGLQueryClick()
{
    // An open panel is left alone, so a second press does not disturb a search being typed.
    if (ui->PalKhgl->isVisibleTo(this))
        return;
    const QString w = word();
    ui->RBHY->setVisible(m_main.PartyType == partners::Customer);
    ui->PalKhgl->setTitle(w + QStringLiteral("查询"));
    ui->Memokhfind->setPlainText(QStringLiteral("您可以输入") + w + QStringLiteral("名称，电话，电子邮件，QQ/MSN，") + w +
                             QStringLiteral("姓名，") + w + QStringLiteral("公司名，地址，备注等内容进行查询"));
    ui->PalKhgl->show();
    ui->EdfindKh->setFocus();
}

void PeoplePage::SBCANCELFINDClick() { ui->PalKhgl->hide(); }

void PeoplePage::SBFindKHClick()
{
    // The members tick is heeded for customers only, because for other kinds its box is merely
    // hidden and may still be ticked from before. An empty search text lists every partner the
    // other conditions allow.
    list(ui->EdfindKh->text(), m_main.PartyType == partners::Customer && ui->RBHY->isChecked());
}

void PeoplePage::SBKHGLPrintClick() { ui->DBGridEh5->printPreview(word() + QStringLiteral("清单")); }

void PeoplePage::exportClick()
{
    // The right is checked at the click, as the menu entry itself stays enabled. The export takes
    // the grid, so after a search it works from the found partners.
    if (m_main.NoExcelExport) {
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    TOLEExcel::exportGrid(*ui->DBGridEh5, word() + QStringLiteral("清单"));
}
