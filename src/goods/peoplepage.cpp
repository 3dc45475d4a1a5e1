#include "goods/peoplepage.h"

#include "core/OLEExpExcel.h"
#include "core/startup.h"
#include "core/tillwick.h"
#include "goods/Uwldw.h"
#include "goods/partners.h"
#include "platform/database.h"
#include "widgets/controls.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/staffcombo.h"
#include "widgets/uiservices.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Failed = QStringLiteral("数据处理失败！");
const QString NoRight = QStringLiteral("对不起，您无此权限");
const QString Restricted = QStringLiteral("您无此权限。");
const QString NoRow = QStringLiteral("当前表记录为空。");

}

PeoplePage::PeoplePage(TFrm_shopmanage &main, QWidget &page) : QWidget(&page), m_main(main)
{
    setObjectName(QStringLiteral("PeoplePage"));

    spSkinGroupBox1 = new QGroupBox(this);
    spSkinGroupBox1->setObjectName(QStringLiteral("spSkinGroupBox1"));
    form = new PartnerForm(spSkinGroupBox1);
    RBIsHY = new QCheckBox(QStringLiteral("是否设为会员(若为会员将享受会员价格购买商品)"), spSkinGroupBox1);
    RBIsHY->setObjectName(QStringLiteral("RBIsHY"));
    (new QVBoxLayout(spSkinGroupBox1))->addWidget(form);
    spSkinGroupBox1->layout()->addWidget(RBIsHY);

    SBKHGLAdd = commandButton("SBKHGLAdd", QStringLiteral("增加"), this);
    SBKHGLEdit = commandButton("SBKHGLEdit", QStringLiteral("修改"), this);
    SBKHGLAll = commandButton("SBKHGLAll", QStringLiteral("全部记录"), this);
    SBKHGLDel = commandButton("SBKHGLDel", QStringLiteral("删除"), this);
    SBKHGLQuery = commandButton("SBKHGLQuery", QStringLiteral("查询"), this);
    SBKHGLPrint = commandButton("SBKHGLPrint", QStringLiteral("打印"), this);
    SBKHGLExcel = new QToolButton(this);
    SBKHGLExcel->setObjectName(QStringLiteral("SBKHGLExcel"));
    SBKHGLExcel->setText(QStringLiteral("导入/出EXCEL(F7)"));
    SBKHGLExcel->setPopupMode(QToolButton::InstantPopup);
    PopKhglExcel = new QMenu(SBKHGLExcel);
    PopKhglExcel->setObjectName(QStringLiteral("PopKhglExcel"));
    MenuKhglExport = PopKhglExcel->addAction(QStringLiteral("导出EXCEL"));
    MenuKhglExport->setObjectName(QStringLiteral("MenuKhglExport"));
    MenuKhglImport = PopKhglExcel->addAction(QStringLiteral("导入EXCEL"));
    MenuKhglImport->setObjectName(QStringLiteral("MenuKhglImport"));
    MenuKhglImport->setEnabled(false); // the workbook import of partners is not part of this program yet
    SBKHGLExcel->setMenu(PopKhglExcel);
    BTdxqf = commandButton("BTdxqf", QStringLiteral("短信群发"), this);
    spSkinButton30 = commandButton("spSkinButton30", QStringLiteral("供货商管理"), this);
    spSkinButton31 = commandButton("spSkinButton31", QStringLiteral("往来单位管理"), this);
    spSkinButton53 = commandButton("spSkinButton53", QStringLiteral("员工管理"), this);

    PalKhgl = new QGroupBox(this);
    PalKhgl->setObjectName(QStringLiteral("PalKhgl"));
    EdfindKh = new QLineEdit(PalKhgl);
    EdfindKh->setObjectName(QStringLiteral("EdfindKh"));
    EdfindKh->setToolTip(QStringLiteral("可以是人名或公司简称"));
    RBHY = new QCheckBox(QStringLiteral("为会员的客户"), PalKhgl);
    RBHY->setObjectName(QStringLiteral("RBHY"));
    SBFindKH = commandButton("SBFindKH", QStringLiteral("查询"), PalKhgl);
    SBCANCELFIND = commandButton("SBCANCELFIND", QStringLiteral("取消"), PalKhgl);
    SBFINDKhglALL = commandButton("SBFINDKhglALL", QStringLiteral("全部记录"), PalKhgl);
    Memokhfind = new QPlainTextEdit(PalKhgl);
    Memokhfind->setObjectName(QStringLiteral("Memokhfind"));
    Memokhfind->setReadOnly(true);
    Memokhfind->setMaximumHeight(Memokhfind->fontMetrics().lineSpacing() * 2 + 14);
    auto *findRow = new QHBoxLayout;
    findRow->addWidget(EdfindKh, 1);
    findRow->addWidget(RBHY);
    findRow->addWidget(SBFindKH);
    findRow->addWidget(SBCANCELFIND);
    findRow->addWidget(SBFINDKhglALL);
    auto *findLayout = new QVBoxLayout(PalKhgl);
    findLayout->addLayout(findRow);
    findLayout->addWidget(Memokhfind);
    PalKhgl->hide();

    DBGridEh5 = new ListGrid(this);
    DBGridEh5->setObjectName(QStringLiteral("DBGridEh5"));

    auto *buttons = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{SBKHGLAdd, SBKHGLEdit, SBKHGLAll, SBKHGLDel, SBKHGLQuery, SBKHGLPrint,
                                                       SBKHGLExcel, BTdxqf})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(spSkinButton30);
    buttons->addWidget(spSkinButton31);
    buttons->addWidget(spSkinButton53);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spSkinGroupBox1);
    layout->addLayout(buttons);
    layout->addWidget(PalKhgl);
    layout->addWidget(DBGridEh5, 1);
    auto *pageLayout = new QVBoxLayout(&page);
    pageLayout->addWidget(this);

    // The operator's own column widths and order are kept for the next listing.
    m_layoutSave = new QTimer(this);
    m_layoutSave->setSingleShot(true);
    m_layoutSave->setInterval(400);
    connect(m_layoutSave, &QTimer::timeout, this, guarded([this] {
                if (DBGridEh5->listModel()->fieldCount() > 0)
                    DBGridEh5->saveLayout(partners::layoutFile(m_main.PartyType));
            }));
    connect(DBGridEh5->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { saveLayoutSoon(); });
    connect(DBGridEh5->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { saveLayoutSoon(); });

    connect(DBGridEh5, &ListGrid::rowClicked, this, guarded([this](int row) { DBGridEh5CellClick(row); }));
    connect(SBKHGLAdd, &QPushButton::clicked, this, guarded([this] { SBKHGLAddClick(); }));
    connect(SBKHGLEdit, &QPushButton::clicked, this, guarded([this] { SBKHGLEditClick(); }));
    connect(SBKHGLAll, &QPushButton::clicked, this, guarded([this] { SBKHGLAllClick(); }));
    connect(SBKHGLDel, &QPushButton::clicked, this, guarded([this] { SBKHGLDelClick(); }));
    connect(SBKHGLQuery, &QPushButton::clicked, this, guarded([this] { SBKHGLQueryClick(); }));
    connect(SBKHGLPrint, &QPushButton::clicked, this, guarded([this] { SBKHGLPrintClick(); }));
    connect(MenuKhglExport, &QAction::triggered, this, guarded([this] { exportClick(); }));
    connect(SBFindKH, &QPushButton::clicked, this, guarded([this] { SBFindKHClick(); }));
    connect(SBCANCELFIND, &QPushButton::clicked, this, guarded([this] { SBCANCELFINDClick(); }));
    connect(SBFINDKhglALL, &QPushButton::clicked, this, guarded([this] { SBKHGLAllClick(); }));
    connect(EdfindKh, &QLineEdit::returnPressed, this, guarded([this] { SBFindKHClick(); }));
    connect(BTdxqf, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("NQFDXClick")); }));
    connect(spSkinButton30, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("MenuItem6Click")); }));
    connect(spSkinButton31, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("MenuwldwClick")); }));
    connect(spSkinButton53, &QPushButton::clicked, this, guarded([this] { m_main.trigger(QStringLiteral("nygglClick")); }));
    auto *f7 = new QShortcut(QKeySequence(Qt::Key_F7), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f7, &QShortcut::activated, this, guarded([this] { SBKHGLExcel->showMenu(); }));
}

PeoplePage *PeoplePage::of(TFrm_shopmanage &main)
{
    return main.spSkinTabSheet7 ? main.spSkinTabSheet7->findChild<PeoplePage *>(QStringLiteral("PeoplePage")) : nullptr;
}

void PeoplePage::open(TFrm_shopmanage &main, const QString &word)
{
    PeoplePage *page = of(main);
    if (!page)
        return;
    main.PartyTypeName = word;
    if (main.activePage() == main.spSkinTabSheet7)
        page->spSkinTabSheet7Show();
    else
        main.setActivePage(main.spSkinTabSheet7); // its show steps run as it becomes active
    page->SBKHGLAllClick();
}

QString PeoplePage::word() const { return partners::typeWord(m_main.PartyType); }

void PeoplePage::spSkinTabSheet7Show()
{
    m_main.clearcolumns();
    form->edPeoywy->reload(m_main.OperatorName, m_main.LockHandler);
    SBKHGLDel->setEnabled(false);
    SBKHGLEdit->setEnabled(false);
    m_main.PartyType = partners::typeOfWord(m_main.PartyTypeName);
    if (m_main.PartyTypeName.isEmpty())
        m_main.PartyTypeName = partners::typeWord(m_main.PartyType);
    RBIsHY->setVisible(m_main.PartyType == partners::Customer);
    const QString w = word();
    form->setWord(w + QStringLiteral("名称(必填)"), w);
    if (QTabWidget *tabs = m_main.pagecontrol_xz)
        tabs->setTabText(tabs->indexOf(m_main.spSkinTabSheet7), w + QStringLiteral("清单"));
    spSkinGroupBox1->setTitle(w + QStringLiteral("管理"));
    BTdxqf->setEnabled(m_main.available(QStringLiteral("NQFDXClick")));
}

void PeoplePage::list(const QString &search, bool membersOnly)
{
    const int type = m_main.PartyType;
    const partners::ListQuery q = partners::listQuery(
        type, search, membersOnly, m_main.OwnRecordsOnly ? std::optional<QString>(m_main.OperatorName) : std::nullopt);
    ++m_listing;
    struct Done {
        int &n;
        ~Done() { --n; }
    } done{m_listing};
    DBGridEh5->load(q.sql, q.values);
    const int memberColumn = DBGridEh5->column(QStringLiteral("是否会员"));
    if (memberColumn >= 0)
        DBGridEh5->setCheckColumn(memberColumn, false);
    DBGridEh5->setDefaultWidths({{1, 100}, {2, 70}, {3, 60}, {4, 100}, {5, 100}, {6, 120}, {7, 90}, {8, 140}, {9, 180},
                                 {10, 60}, {11, 40}, {12, 70}, {13, 90}, {14, 120}, {15, 70}, {16, 160}});
    const QString file = partners::layoutFile(type);
    // The layout as the operator left it, or the first one for this kind.
    if (!(QFileInfo::exists(ListGrid::layoutPath(file)) && DBGridEh5->loadLayout(file))) {
        DBGridEh5->setColumnHidden(QStringLiteral("peoid"), true);
        DBGridEh5->setColumnHidden(QStringLiteral("peotype"), true);
        DBGridEh5->setColumnHidden(QStringLiteral("是否会员"), type != partners::Customer);
        DBGridEh5->applyDefaultWidths();
        DBGridEh5->saveLayout(file);
    }
    DBGridEh5->setColumnHidden(QStringLiteral("是否会员"), type != partners::Customer);
    afterListing();
}

void PeoplePage::afterListing()
{
    SBKHGLEdit->setEnabled(false);
    SBKHGLDel->setEnabled(false);
    PalKhgl->hide();
    form->clearTexts();
    form->EdPeoName->setFocus();
}

void PeoplePage::saveLayoutSoon()
{
    if (m_listing == 0 && DBGridEh5->isVisible())
        m_layoutSave->start();
}

void PeoplePage::SBKHGLAllClick() { list(QString(), false); }

void PeoplePage::DBGridEh5CellClick(int row)
{
    if (row < 0 || row >= DBGridEh5->rowCount())
        return;
    const auto text = [&](const QString &field) { return DBGridEh5->value(row, field).toString().trimmed(); };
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
    form->showPartner(p);
    RBIsHY->setChecked(DBGridEh5->value(row, QStringLiteral("是否会员")).toBool());
    SBKHGLDel->setEnabled(true);
    SBKHGLEdit->setEnabled(true);
    m_main.CurrentRowId = DBGridEh5->value(row, QStringLiteral("peoid")).toString();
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
    partners::Partner p = form->partner();
    if (p.shortName.isEmpty()) {
        ui::showMessage(w + QStringLiteral("名称不能为空！"), QString(), this);
        form->EdPeoName->setFocus();
        return;
    }
    if (partners::nameTaken(m_main.PartyType, p.shortName)) {
        refuseTaken();
        return;
    }
    p.member = RBIsHY->isChecked();
    // An operator who may not name another handler registers his own partners.
    if (m_main.LockHandler)
        p.handler = m_main.OperatorName;
    try {
        partners::add(m_main.PartyType, p);
    } catch (const DbError &) {
        ui::showMessage(Failed, QString(), this);
        return;
    }
    ui::showMessage(w + QStringLiteral("增加成功"), QString(), this);
    SBKHGLAllClick();
}

void PeoplePage::SBKHGLEditClick()
{
    const QString w = word();
    if (m_main.NoEditDelete) {
        SBKHGLDel->setEnabled(false);
        ui::showMessage(Restricted, QString(), this);
        return;
    }
    bool ok = false;
    const qint64 id = m_main.CurrentRowId.toLongLong(&ok);
    if (!ok) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    partners::Partner p = form->partner();
    if (p.shortName.isEmpty()) {
        ui::showMessage(w + QStringLiteral("简称不能为空！"), QString(), this);
        form->EdPeoName->setFocus();
        return;
    }
    if (p.shortName != partners::storedName(id).trimmed() && partners::nameTaken(m_main.PartyType, p.shortName, id)) {
        refuseTaken();
        return;
    }
    p.member = RBIsHY->isChecked();
    try {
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
    DBGridEh5->reload();
    const int c = DBGridEh5->column(QStringLiteral("peoid"));
    for (int r = 0; r < DBGridEh5->rowCount(); ++r)
        if (DBGridEh5->listModel()->value(r, c).toLongLong() == id) {
            DBGridEh5->selectRow(r, false);
            DBGridEh5->scrollTo(DBGridEh5->model()->index(r, 0));
            return;
        }
}

void PeoplePage::SBKHGLDelClick()
{
    if (m_main.NoEditDelete) {
        SBKHGLDel->setEnabled(false);
        ui::showMessage(Restricted, QString(), this);
        return;
    }
    if (m_main.CurrentRowId.isEmpty() || DBGridEh5->rowsToDelete().isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    if (!DBGridEh5->confirmDelete())
        return;
    const QList<int> rows = DBGridEh5->rowsToDelete();
    QList<qint64> ids;
    const int c = DBGridEh5->column(QStringLiteral("peoid"));
    for (int r : rows)
        ids << DBGridEh5->listModel()->value(r, c).toLongLong();
    try {
        partners::remove(ids);
    } catch (const DbError &) {
        ui::showMessage(Failed, QString(), this);
        return;
    }
    DBGridEh5->listModel()->removeRowNumbers(rows);
    if (ids.contains(m_main.CurrentRowId.toLongLong())) {
        m_main.CurrentRowId.clear();
        SBKHGLEdit->setEnabled(false);
        SBKHGLDel->setEnabled(false);
        form->clearTexts();
    }
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
}

void PeoplePage::SBKHGLQueryClick()
{
    if (PalKhgl->isVisibleTo(this))
        return;
    const QString w = word();
    RBHY->setVisible(m_main.PartyType == partners::Customer);
    PalKhgl->setTitle(w + QStringLiteral("查询"));
    Memokhfind->setPlainText(QStringLiteral("您可以输入") + w + QStringLiteral("名称，电话，电子邮件，QQ/MSN，") + w +
                             QStringLiteral("姓名，") + w + QStringLiteral("公司名，地址，备注等内容进行查询"));
    PalKhgl->show();
    EdfindKh->setFocus();
}

void PeoplePage::SBCANCELFINDClick() { PalKhgl->hide(); }

void PeoplePage::SBFindKHClick()
{
    list(EdfindKh->text(), m_main.PartyType == partners::Customer && RBHY->isChecked());
}

void PeoplePage::SBKHGLPrintClick() { DBGridEh5->printPreview(word() + QStringLiteral("清单")); }

void PeoplePage::exportClick()
{
    if (m_main.NoExcelExport) {
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    TOLEExcel::exportGrid(*DBGridEh5, word() + QStringLiteral("清单"));
}
