#include "goods/UGHSqkhk.h"

#include "core/OLEExpExcel.h"
#include "core/Udjdy.h"
#include "goods/purchasing.h"
#include "platform/database.h"
#include "widgets/controls.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"
#include "widgets/uiservices.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString DebtReportTitle = QStringLiteral("采购进货应付（欠款）报表");

// The open purchase lines behind the debts.
const QString DetailColumns = QStringLiteral(
    "SELECT 供货商, 入库日期 AS 进货日期, 商品大类, 商品名称, 商品规格, 商品编码, 入库数量 AS 进货数量, 入库单价 AS 进货单价, "
    "合计, 已付金额, 欠款金额, 入库人 AS 进货人, 单据号, 备注 FROM ypRk WHERE 欠款金额 <> 0");
const QString DetailOrder = QStringLiteral(" ORDER BY ID DESC, 入库日期 DESC");

QStringList firstColumn(const QString &sql)
{
    QStringList out;
    QSqlQuery q = db::exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void fillBox(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

}

TFrmGHSqkhk::TFrmGHSqkhk(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGHSqkhk"));
    setWindowTitle(QStringLiteral("供货商欠款还款统计"));

    pgqkhk = named(new QTabWidget(this), "pgqkhk");
    spSkinTabSheet1 = named(new QWidget, "spSkinTabSheet1");
    spSkinTabSheet2 = named(new QWidget, "spSkinTabSheet2");
    pgqkhk->addTab(spSkinTabSheet1, QStringLiteral("欠款统计"));
    pgqkhk->addTab(spSkinTabSheet2, QStringLiteral("还款统计"));

    // ---- debts -------------------------------------------------------------------------
    QWidget *t1 = spSkinTabSheet1;
    btqbhyqk = commandButton("btqbhyqk", QStringLiteral("全部欠款记录"), t1);
    spSkinButton10 = commandButton("spSkinButton10", QStringLiteral("查询"), t1);
    spSkinButton8 = commandButton("spSkinButton8", QStringLiteral("打印"), t1);
    spSkinButton6 = commandButton("spSkinButton6", QStringLiteral("导出EXCEL"), t1);
    spSkinButton9 = commandButton("spSkinButton9", QStringLiteral("关闭(ESC)"), t1);
    LabHint = named(new QLabel(QStringLiteral("操作提示：点击上表中的供货商行，下表即列出该供货商的欠款明细记录"), t1), "LabHint");
    DBGridEh1 = named(new ListGrid(t1), "DBGridEh1");
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh2 = named(new ListGrid(t1), "DBGridEh2");

    plqkcx = named(new QFrame(t1), "plqkcx");
    plqkcx->setFrameShape(QFrame::StyledPanel);
    PeriodFilter::Names debtNames;
    debtNames.kind = QStringLiteral("RB_SeltimeType1");
    debtNames.day = QStringLiteral("com_selday1");
    debtNames.monthOrYear = QStringLiteral("com_seltime1");
    debtNames.yearPanel = QStringLiteral("xspansely1");
    debtNames.year = QStringLiteral("xscbbcomyear1");
    debtNames.rangePanel = QStringLiteral("PnlAsjdCx1");
    debtNames.from = QStringLiteral("DateEditFrom1");
    debtNames.to = QStringLiteral("DateEditTo1");
    debtNames.prompt = QStringLiteral("LABQXZ1");
    RB_SeltimeType1 = new PeriodFilter(debtNames, period::Kind::All, plqkcx);
    // A month is offered in the years with sales or purchases, a whole year in the years
    // with purchases.
    RB_SeltimeType1->setYearSource([this] {
        if (RB_SeltimeType1->kind() == period::Kind::Year)
            return period::yearsIn({{QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
        return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
    });
    LabKh1 = named(new QLabel(QStringLiteral("供货商"), plqkcx), "LabKh1");
    Com_Kh1 = named(new QComboBox(plqkcx), "Com_Kh1");
    Com_Kh1->setEditable(true);
    Com_Kh1->setInsertPolicy(QComboBox::NoInsert);
    Com_Kh1->setMinimumContentsLength(14);
    But_find1 = commandButton("But_find1", QStringLiteral("查询"), plqkcx);
    spSkinButton1 = commandButton("spSkinButton1", QStringLiteral("取消"), plqkcx);
    spSkinButton4 = commandButton("spSkinButton4", QStringLiteral("全部欠款记录"), plqkcx);
    {
        auto *l = new QGridLayout(plqkcx);
        l->addWidget(RB_SeltimeType1, 0, 0, 1, 6);
        l->addWidget(LabKh1, 1, 0);
        l->addWidget(Com_Kh1, 1, 1);
        l->setColumnStretch(2, 1);
        l->addWidget(But_find1, 1, 3);
        l->addWidget(spSkinButton4, 1, 4);
        l->addWidget(spSkinButton1, 1, 5);
    }
    plqkcx->hide();
    {
        auto *bar = new QHBoxLayout;
        for (QPushButton *b : {btqbhyqk, spSkinButton10, spSkinButton8, spSkinButton6})
            bar->addWidget(b);
        bar->addStretch();
        bar->addWidget(spSkinButton9);
        auto *l = new QVBoxLayout(t1);
        l->addLayout(bar);
        l->addWidget(plqkcx);
        l->addWidget(LabHint);
        l->addWidget(DBGridEh1, 3);
        l->addWidget(DBGridEh2, 2);
    }

    // ---- repayment records ---------------------------------------------------------------
    QWidget *t2 = spSkinTabSheet2;
    BTNXFALL = commandButton("BTNXFALL", QStringLiteral("全部还款记录"), t2);
    spSkinButton3 = commandButton("spSkinButton3", QStringLiteral("查询"), t2);
    btxfprint = commandButton("btxfprint", QStringLiteral("打印"), t2);
    btxfexcel = commandButton("btxfexcel", QStringLiteral("导出EXCEL"), t2);
    BTNSCHKJL = commandButton("BTNSCHKJL", QStringLiteral("删除历史还款记录"), t2);
    spSkinButton2 = commandButton("spSkinButton2", QStringLiteral("关闭(ESC)"), t2);
    DBhkjl = named(new ListGrid(t2), "DBhkjl");

    plhkjl = named(new QFrame(t2), "plhkjl");
    plhkjl->setFrameShape(QFrame::StyledPanel);
    RB_SeltimeType = new PeriodFilter(PeriodFilter::Names(), period::Kind::All, plhkjl);
    RB_SeltimeType->setYearSource([] { return period::yearsIn({{QStringLiteral("hkjl"), QStringLiteral("HKRQ")}}); });
    LabKh = named(new QLabel(QStringLiteral("    供货商"), plhkjl), "LabKh");
    Com_Kh = named(new QComboBox(plhkjl), "Com_Kh");
    Com_Kh->setEditable(true);
    Com_Kh->setInsertPolicy(QComboBox::NoInsert);
    Com_Kh->setMinimumContentsLength(14);
    EDDJH = named(new QLineEdit(plhkjl), "EDDJH");
    edbz = named(new QLineEdit(plhkjl), "edbz");
    btnczcx = commandButton("btnczcx", QStringLiteral("查询"), plhkjl);
    BtnCZALLCX = commandButton("BtnCZALLCX", QStringLiteral("全部还款记录"), plhkjl);
    blhkcxqx = commandButton("blhkcxqx", QStringLiteral("取消"), plhkjl);
    {
        auto *l = new QGridLayout(plhkjl);
        l->addWidget(RB_SeltimeType, 0, 0, 1, 9);
        l->addWidget(LabKh, 1, 0);
        l->addWidget(Com_Kh, 1, 1);
        l->addWidget(new QLabel(QStringLiteral("单据号"), plhkjl), 1, 2);
        l->addWidget(EDDJH, 1, 3);
        l->addWidget(new QLabel(QStringLiteral("备注"), plhkjl), 1, 4);
        l->addWidget(edbz, 1, 5);
        l->addWidget(btnczcx, 1, 6);
        l->addWidget(BtnCZALLCX, 1, 7);
        l->addWidget(blhkcxqx, 1, 8);
    }
    plhkjl->hide();
    {
        auto *bar = new QHBoxLayout;
        for (QPushButton *b : {BTNXFALL, spSkinButton3, btxfprint, btxfexcel, BTNSCHKJL})
            bar->addWidget(b);
        bar->addStretch();
        bar->addWidget(spSkinButton2);
        auto *l = new QVBoxLayout(t2);
        l->addLayout(bar);
        l->addWidget(plhkjl);
        l->addWidget(DBhkjl, 1);
    }

    (new QVBoxLayout(this))->addWidget(pgqkhk);
    resize(980, 620);

    connect(btqbhyqk, &QPushButton::clicked, this, guarded([this] { btqbhyqkClick(); }));
    connect(spSkinButton4, &QPushButton::clicked, this, guarded([this] { btqbhyqkClick(); }));
    connect(spSkinButton10, &QPushButton::clicked, this, guarded([this] { btnqkcxClick(); }));
    connect(But_find1, &QPushButton::clicked, this, guarded([this] { But_find1Click(); }));
    connect(spSkinButton1, &QPushButton::clicked, plqkcx, &QWidget::hide);
    connect(spSkinButton8, &QPushButton::clicked, this, guarded([this] { btqkprintClick(); }));
    connect(spSkinButton6, &QPushButton::clicked, this, guarded([this] { bthkexcelClick(); }));
    connect(spSkinButton9, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex &current, const QModelIndex &) {
                loadDetail(current.isValid() ? DBGridEh1->value(current.row(), QStringLiteral("供货商")).toString() : QString());
            }));
    connect(DBGridEh1, &ListGrid::rowClicked, this,
            guarded([this](int row) { loadDetail(DBGridEh1->value(row, QStringLiteral("供货商")).toString()); }));

    connect(pgqkhk, &QTabWidget::currentChanged, this, guarded([this](int index) {
                if (pgqkhk->widget(index) == spSkinTabSheet2)
                    spSkinTabSheet2Show();
            }));
    connect(BTNXFALL, &QPushButton::clicked, this, guarded([this] { BTNXFALLClick(); }));
    connect(BtnCZALLCX, &QPushButton::clicked, this, guarded([this] { BTNXFALLClick(); }));
    connect(spSkinButton3, &QPushButton::clicked, this, guarded([this] { spSkinButton3Click(); }));
    connect(btnczcx, &QPushButton::clicked, this, guarded([this] { btnczcxClick(); }));
    connect(blhkcxqx, &QPushButton::clicked, plhkjl, &QWidget::hide);
    connect(DBhkjl, &ListGrid::rowClicked, this, guarded([this](int row) { DBhkjlCellClick(row); }));
    connect(btxfprint, &QPushButton::clicked, this, guarded([this] { btxfprintClick(); }));
    connect(btxfexcel, &QPushButton::clicked, this, guarded([this] { btxfexcelClick(); }));
    connect(BTNSCHKJL, &QPushButton::clicked, this, guarded([this] { BTNSCHKJLClick(); }));
    connect(spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

int TFrmGHSqkhk::open(bool withDelete)
{
    BTNSCHKJL->setVisible(withDelete);
    {
        // The debt tab comes first; its records tab loads when brought to the front.
        const QSignalBlocker block(pgqkhk);
        pgqkhk->setCurrentIndex(0);
    }
    return ui::runModal(*this);
}

void TFrmGHSqkhk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmGHSqkhk::FormShow()
{
    {
        const QSignalBlocker block(pgqkhk);
        pgqkhk->setCurrentWidget(spSkinTabSheet1);
    }
    plqkcx->hide();
    plhkjl->hide();
    btqbhyqkClick();
}

// ---- debts ---------------------------------------------------------------------------

void TFrmGHSqkhk::btqbhyqkClick() { loadDebts({}); }

void TFrmGHSqkhk::loadDebts(const SqlCondition &condition)
{
    m_debtCondition = condition;
    DBGridEh1->load(QStringLiteral("SELECT * FROM (SELECT 供货商, round(sum(合计), 4) AS 合计, round(sum(已付金额), 4) AS 已付金额, "
                                   "round(sum(欠款金额), 4) AS 欠款金额 FROM ypRk WHERE 欠款金额 <> 0") +
                        condition.andClause() + QStringLiteral(" GROUP BY 供货商) WHERE 欠款金额 <> 0"),
                    condition.values);
    DBGridEh1->setFooterText(DBGridEh1->column(QStringLiteral("供货商")), QStringLiteral("合计"));
    for (const char *field : {"合计", "已付金额", "欠款金额"})
        DBGridEh1->setFooterSum(DBGridEh1->column(QString::fromUtf8(field)));
    DBGridEh1->setColumnWidth(0, 160);
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->selectRow(0, false);
    loadDetail(DBGridEh1->rowCount() > 0 ? DBGridEh1->value(0, QStringLiteral("供货商")).toString() : QString());
}

void TFrmGHSqkhk::loadDetail(const QString &supplier)
{
    m_detailSupplier = supplier;
    DBGridEh2->load(DetailColumns + QStringLiteral(" AND IFNULL(供货商, '') = ?") + m_debtCondition.andClause() + DetailOrder,
                    QVariantList{supplier} + m_debtCondition.values);
    DBGridEh2->setColumnHidden(QStringLiteral("进货单价"), HidePurchasePrice);
    DBGridEh2->resizeColumnsToContents(); // whole codes and dates
    if (DBGridEh2->rowCount() > 0) {
        DBGridEh2->setFooterText(0, QStringLiteral("合计"));
        for (const char *field : {"进货数量", "合计", "已付金额", "欠款金额"})
            DBGridEh2->setFooterSum(DBGridEh2->column(QString::fromUtf8(field)));
    }
}

void TFrmGHSqkhk::btnqkcxClick()
{
    LabKh1->setText(QStringLiteral("供货商"));
    fillBox(Com_Kh1, firstColumn(QStringLiteral("SELECT * FROM (SELECT 供货商, sum(欠款金额) AS 欠款金额 FROM ypRk "
                                                "WHERE 欠款金额 <> 0 GROUP BY 供货商) WHERE 欠款金额 <> 0")));
    plqkcx->show();
}

void TFrmGHSqkhk::But_find1Click()
{
    SqlCondition condition = RB_SeltimeType1->condition(QStringLiteral("入库日期"));
    condition &= SqlCondition::containsIfGiven(QStringLiteral("供货商"), Com_Kh1->currentText());
    plqkcx->hide();
    loadDebts(condition);
}

void TFrmGHSqkhk::btqkprintClick()
{
    // Every supplier listed, each with all of its open lines.
    report::DataSet master = report::DataSet::fromModel(*DBGridEh1->listModel());
    report::DataSet detail = report::DataSet::fromSql(DetailColumns + m_debtCondition.andClause() + DetailOrder, m_debtCondition.values);
    if (HidePurchasePrice)
        for (int r = 0; r < detail.rowCount(); ++r)
            detail.setValue(r, QStringLiteral("进货单价"), QVariant());
    Tfpreview &host = fpreview();
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.RMDBDataSet1 = master;
    host.RMDBDataSet2 = detail;
    if (!host.LoadReport(host.RMReport1, QStringLiteral("GHSQK.chm")))
        return;
    host.FillReportHeader(host.RMReport1, DebtReportTitle, OperatorName);
    host.ShowReport(host.RMReport1);
}

void TFrmGHSqkhk::bthkexcelClick() { TOLEExcel::exportGrid(*DBGridEh1, DebtReportTitle); }

// ---- repayment records ---------------------------------------------------------------

void TFrmGHSqkhk::spSkinTabSheet2Show() { BTNXFALLClick(); }

void TFrmGHSqkhk::loadRecords(const SqlCondition &condition)
{
    DBhkjl->load(QStringLiteral("SELECT ID AS id, PeoHYcode AS 供货商, HKRQ AS 还款日期, HKJE AS 还款金额, JSR AS 经手人, spmc AS 商品名称, "
                                "spgg AS 商品规格, spbm AS 商品编码, rq AS 进货日期, djh AS 单据号, bz AS 备注 FROM hkjl "
                                "WHERE HDLX = ?") +
                     condition.andClause() + QStringLiteral(" ORDER BY HKRQ DESC"),
                 QVariantList{QString::fromUtf8(purchasing::SupplierRepaymentKind)} + condition.values);
    DBhkjl->setColumnHidden(QStringLiteral("id"), true);
    DBhkjl->resizeColumnsToContents();
    DBhkjl->setFooterText(DBhkjl->column(QStringLiteral("供货商")), QStringLiteral("合计"));
    DBhkjl->setFooterSum(DBhkjl->column(QStringLiteral("还款金额")));
}

void TFrmGHSqkhk::BTNXFALLClick()
{
    plhkjl->hide();
    loadRecords({});
    ClickedLogId.clear();
}

void TFrmGHSqkhk::spSkinButton3Click()
{
    LabKh->setText(QStringLiteral("    供货商"));
    fillBox(Com_Kh, firstColumn(QStringLiteral("SELECT PeoHYcode FROM hkjl WHERE HDLX = '还供货商款' GROUP BY PeoHYcode")));
    plhkjl->show();
}

void TFrmGHSqkhk::btnczcxClick()
{
    SqlCondition condition = RB_SeltimeType->condition(QStringLiteral("HKRQ"));
    condition &= SqlCondition::containsIfGiven(QStringLiteral("PeoHYcode"), Com_Kh->currentText());
    condition &= SqlCondition::containsIfGiven(QStringLiteral("djh"), EDDJH->text());
    condition &= SqlCondition::containsIfGiven(QStringLiteral("bz"), edbz->text());
    loadRecords(condition);
    plhkjl->hide();
}

void TFrmGHSqkhk::DBhkjlCellClick(int row) { ClickedLogId = DBhkjl->value(row, QStringLiteral("id")).toString(); }

void TFrmGHSqkhk::btxfprintClick() { DBhkjl->printPreview(QStringLiteral("还供货商款记录")); }

void TFrmGHSqkhk::btxfexcelClick() { TOLEExcel::exportGrid(*DBhkjl, QStringLiteral("还款记录")); }

void TFrmGHSqkhk::BTNSCHKJLClick()
{
    if (NoEditDelete) {
        BTNSCHKJL->setEnabled(false);
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), this);
        return;
    }
    if (ClickedLogId.isEmpty()) {
        ui::showMessage(QStringLiteral("请指定要删除的记录。"), QString(), this);
        return;
    }
    // The rows selected; without a selection, the record clicked last.
    QList<int> rows = DBhkjl->selectedRowNumbers();
    if (rows.isEmpty())
        for (int r = 0; r < DBhkjl->rowCount(); ++r)
            if (DBhkjl->value(r, QStringLiteral("id")).toString() == ClickedLogId)
                rows << r;
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return;
    {
        db::Transaction tx;
        for (int r : rows)
            db::exec(QStringLiteral("DELETE FROM hkjl WHERE ID = ? AND HDLX = ?"),
                     {DBhkjl->value(r, QStringLiteral("id")), QString::fromUtf8(purchasing::SupplierRepaymentKind)});
        tx.commit();
    }
    DBhkjl->listModel()->removeRowNumbers(rows);
    ClickedLogId.clear();
}
