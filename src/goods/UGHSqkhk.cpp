/*
 * Shows what is owed per supplier, summed from the ypRk lines whose 欠款金额 is not zero, and the
 * repayment records kept in hkjl. A query panel turns its controls into a SqlCondition; loadDebts
 * stores it in m_debtCondition, and the unfolded lines and the printed report reuse it, so sums
 * and lines are filtered alike. The detail grid follows the current supplier row through
 * loadDetail, which skips the query when that supplier's lines are already there. The records tab
 * is read when it comes to the front. Deleting a record needs a click remembered in ClickedLogId.
 */
#include "goods/UGHSqkhk.h"

#include "core/OLEExpExcel.h"
#include "core/Udjdy.h"
#include "goods/purchasing.h"
#include "platform/database.h"
#include "ui_UGHSqkhk.h"
#include "widgets/guard.h"
#include "widgets/periodfilter.h"
#include "widgets/rowdetail.h"
#include "widgets/uiservices.h"

#include <QItemSelectionModel>
#include <QShowEvent>
#include <QSqlQuery>

namespace {

const QString DebtReportTitle = QStringLiteral("采购进货应付（欠款）报表");

// The open purchase lines behind the debts.
const QString DetailColumns = QStringLiteral(
    "SELECT 供货商, 入库日期 AS 进货日期, 商品大类, 商品名称, 商品规格, 商品编码, 入库数量 AS 进货数量, 入库单价 AS 进货单价, "
    "合计, 已付金额, 欠款金额, 入库人 AS 进货人, 单据号, 备注 FROM ypRk WHERE 欠款金额 <> 0");
const QString DetailOrder = QStringLiteral(" ORDER BY ID DESC, 入库日期 DESC");

// Reads the first value of each row, so a query may select helper columns after it, as
// btnqkcxClick does with the debt total. A NULL comes back as an empty string.
QStringList firstColumn(const QString &sql)
{
    QStringList out;
    QSqlQuery q = db::exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Puts the controls of a group made after the form into the tab order right after `before`,
// in their own order.
void tabAfter(QWidget *before, QWidget *group)
{
    // The widgets are collected before any is moved, because setTabOrder rewrites the focus chain
    // that this loop walks.
    QList<QWidget *> inside;
    for (QWidget *w = group->nextInFocusChain(); w != group && group->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            inside << w;
    for (QWidget *w : inside) {
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

// Refills the list without losing what the operator typed. addItems makes the first item current
// in an emptied box, so the index is reset and the text put back last.
void fillBox(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

}

TFrmGHSqkhk::TFrmGHSqkhk(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::FrmGHSqkhk>())
{
    ui->setupUi(this);

    // Each query panel names the controls of its time choice after itself.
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
    RB_SeltimeType1 = new PeriodFilter(debtNames, period::Kind::All, ui->plqkcx);
    ui->layoutDebtQuery->insertWidget(0, RB_SeltimeType1);
    tabAfter(ui->spSkinButton9, RB_SeltimeType1);
    // A month is offered in the years with sales or purchases, a whole year in the years
    // with purchases.
    RB_SeltimeType1->setYearSource([this] {
        // The kind is read when the years are asked for, not when the source is set, so the answer
        // follows the operator's present choice.
        if (RB_SeltimeType1->kind() == period::Kind::Year)
            return period::yearsIn({{QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
        return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
    });

    RB_SeltimeType = new PeriodFilter(PeriodFilter::Names(), period::Kind::All, ui->plhkjl);
    ui->layoutRecordQuery->insertWidget(0, RB_SeltimeType);
    tabAfter(ui->spSkinButton2, RB_SeltimeType);
    RB_SeltimeType->setYearSource([] { return period::yearsIn({{QStringLiteral("hkjl"), QStringLiteral("HKRQ")}}); });

    connect(ui->btqbhyqk, &QPushButton::clicked, this, guarded([this] { btqbhyqkClick(); }));
    connect(ui->spSkinButton4, &QPushButton::clicked, this, guarded([this] { btqbhyqkClick(); }));
    connect(ui->spSkinButton10, &QPushButton::clicked, this, guarded([this] { btnqkcxClick(); }));
    connect(ui->But_find1, &QPushButton::clicked, this, guarded([this] { But_find1Click(); }));
    connect(ui->spSkinButton1, &QPushButton::clicked, ui->plqkcx, &QWidget::hide);
    connect(ui->spSkinButton8, &QPushButton::clicked, this, guarded([this] { btqkprintClick(); }));
    connect(ui->spSkinButton6, &QPushButton::clicked, this, guarded([this] { bthkexcelClick(); }));
    connect(ui->spSkinButton9, &QPushButton::clicked, this, &QDialog::reject);
    // Each supplier's row unfolds into its open lines (the "+" at its head); the lines are
    // those of the current supplier row, read when it becomes current.
    m_rows = new RowDetail(ui->DBGridEh1, ui->DBGridEh2, 240);
    // Unfolding a row and making it current both end in loadDetail; whichever comes second finds
    // the supplier's lines loaded and runs no query.
    connect(m_rows, &RowDetail::unfolding, this, guarded([this](int row) { loadDetail(row); }));
    connect(ui->DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex &current, const QModelIndex &) { loadDetail(current.isValid() ? current.row() : -1); }));

    connect(ui->pgqkhk, &QTabWidget::currentChanged, this, guarded([this](int index) {
                if (ui->pgqkhk->widget(index) == ui->spSkinTabSheet2)
                    spSkinTabSheet2Show();
            }));
    connect(ui->BTNXFALL, &QPushButton::clicked, this, guarded([this] { BTNXFALLClick(); }));
    connect(ui->BtnCZALLCX, &QPushButton::clicked, this, guarded([this] { BTNXFALLClick(); }));
    connect(ui->spSkinButton3, &QPushButton::clicked, this, guarded([this] { spSkinButton3Click(); }));
    connect(ui->btnczcx, &QPushButton::clicked, this, guarded([this] { btnczcxClick(); }));
    connect(ui->blhkcxqx, &QPushButton::clicked, ui->plhkjl, &QWidget::hide);
    connect(ui->DBhkjl, &ListGrid::rowClicked, this, guarded([this](int row) { DBhkjlCellClick(row); }));
    connect(ui->btxfprint, &QPushButton::clicked, this, guarded([this] { btxfprintClick(); }));
    connect(ui->btxfexcel, &QPushButton::clicked, this, guarded([this] { btxfexcelClick(); }));
    connect(ui->BTNSCHKJL, &QPushButton::clicked, this, guarded([this] { BTNSCHKJLClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmGHSqkhk::~TFrmGHSqkhk() = default;

int TFrmGHSqkhk::open(bool withDelete)
{
    ui->BTNSCHKJL->setVisible(withDelete);
    {
        // The debt tab comes first; its records tab loads when brought to the front.
        const QSignalBlocker block(ui->pgqkhk);
        ui->pgqkhk->setCurrentIndex(0);
    }
    return ui::runModal(*this);
}

void TFrmGHSqkhk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // resetting then would throw away the operator's filter and tab.
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

// Brings each showing to the same start: debt tab in front, both query panels hidden, debts
// unfiltered.
void TFrmGHSqkhk::FormShow()
{
    {
        const QSignalBlocker block(ui->pgqkhk);
        ui->pgqkhk->setCurrentWidget(ui->spSkinTabSheet1);
    }
    ui->plqkcx->hide();
    ui->plhkjl->hide();
    btqbhyqkClick();
}

// ---- debts ---------------------------------------------------------------------------

void TFrmGHSqkhk::btqbhyqkClick() { loadDebts({}); }

// The condition is applied to the single lines before they are grouped, so the sums count matching
// purchases alone. The outer test then drops suppliers whose lines cancel out: lines of 120 and
// -120 both pass the inner test, but their sum is 0 and the supplier is not listed.
void TFrmGHSqkhk::loadDebts(const SqlCondition &condition)
{
    m_debtCondition = condition;
    ui->DBGridEh1->load(QStringLiteral("SELECT * FROM (SELECT 供货商, exactsum(合计) AS 合计, exactsum(已付金额) AS 已付金额, "
                                       "exactsum(欠款金额) AS 欠款金额 FROM ypRk WHERE 欠款金额 <> 0") +
                            condition.andClause() + QStringLiteral(" GROUP BY 供货商) WHERE 欠款金额 <> 0"),
                        condition.values);
    ui->DBGridEh1->setFooterText(ui->DBGridEh1->column(QStringLiteral("供货商")), QStringLiteral("合计"));
    for (const char *field : {"合计", "已付金额", "欠款金额"})
        ui->DBGridEh1->setFooterSum(ui->DBGridEh1->column(QString::fromUtf8(field)));
    ui->DBGridEh1->setColumnWidth(0, 160);
    // The first supplier's lines are read once, as its row becomes current.
    m_detailLoaded = false;
    // The flag cleared above makes loadDetail read again even when the same supplier heads the new
    // list. If selectRow changes the current row, the connected slot does the reading and sets the
    // flag; the check below covers a row that was current already and an empty list, where -1
    // empties the detail grid.
    if (ui->DBGridEh1->hasRows())
        ui->DBGridEh1->selectRow(0, false);
    if (!m_detailLoaded)
        loadDetail(ui->DBGridEh1->hasRows() ? 0 : -1);
}

void TFrmGHSqkhk::loadDetail(int row)
{
    // The supplier as the sums grouped it (no supplier at all is a group of its own), compared
    // as it is stored so that the index of the open lines finds its lines.
    const QVariant supplier = row >= 0 && row < ui->DBGridEh1->rowCount() ? ui->DBGridEh1->value(row, QStringLiteral("供货商")) : QVariant();
    // Suppliers are compared, not row numbers. NULL and an empty name both give an empty string,
    // so isNull keeps those two groups apart; m_detailRow >= 0 keeps the emptied state, whose
    // value is also null, from passing for the group without a supplier.
    const bool same = row >= 0 && m_detailLoaded && m_detailRow >= 0 && supplier.isNull() == m_detailValue.isNull() &&
                      supplier.toString() == m_detailValue.toString();
    if (same)
        return;
    m_detailLoaded = true;
    m_detailRow = row;
    m_detailValue = supplier;
    m_detailSupplier = supplier.toString();
    // AND 0 gives a query with the same columns and no rows. In the other branch IS also finds the
    // lines with a NULL supplier, which = would miss, and the supplier is bound first because its
    // placeholder stands before those of the condition.
    if (row < 0)
        ui->DBGridEh2->load(DetailColumns + QStringLiteral(" AND 0") + DetailOrder);
    else
        ui->DBGridEh2->load(DetailColumns + QStringLiteral(" AND 供货商 IS ?") + m_debtCondition.andClause() + DetailOrder,
                            QVariantList{supplier} + m_debtCondition.values);
    ui->DBGridEh2->setColumnHidden(QStringLiteral("进货单价"), HidePurchasePrice);
    ui->DBGridEh2->fitColumns(); // whole codes and dates of the first screenful
    if (ui->DBGridEh2->hasRows()) {
        ui->DBGridEh2->setFooterText(0, QStringLiteral("合计"));
        for (const char *field : {"进货数量", "合计", "已付金额", "欠款金额"})
            ui->DBGridEh2->setFooterSum(ui->DBGridEh2->column(QString::fromUtf8(field)));
    }
}

void TFrmGHSqkhk::btnqkcxClick()
{
    ui->LabKh1->setText(QStringLiteral("供货商"));
    fillBox(ui->Com_Kh1, firstColumn(QStringLiteral("SELECT * FROM (SELECT 供货商, exactsum(欠款金额) AS 欠款金额 FROM ypRk "
                                                "WHERE 欠款金额 <> 0 GROUP BY 供货商) WHERE 欠款金额 <> 0")));
    ui->plqkcx->show();
}

void TFrmGHSqkhk::But_find1Click()
{
    // 入库日期 is a column of the single purchase line, which is why the condition has to go into the
    // inner query of loadDebts.
    SqlCondition condition = RB_SeltimeType1->condition(QStringLiteral("入库日期"));
    condition &= SqlCondition::containsIfGiven(QStringLiteral("供货商"), ui->Com_Kh1->currentText());
    ui->plqkcx->hide();
    loadDebts(condition);
}

void TFrmGHSqkhk::btqkprintClick()
{
    // Every supplier listed, each with all of its open lines.
    report::DataSet master = report::DataSet::fromModel(*ui->DBGridEh1->listModel());
    // One query fetches the lines of all suppliers, under the filter the listed sums were made
    // with.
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

void TFrmGHSqkhk::bthkexcelClick() { TOLEExcel::exportGrid(*ui->DBGridEh1, DebtReportTitle); }

// ---- repayment records ---------------------------------------------------------------

void TFrmGHSqkhk::spSkinTabSheet2Show() { BTNXFALLClick(); }

// Restricts hkjl to supplier repayments by HDLX, whose value is bound before those of the
// condition because its placeholder comes first. Conditions use the names of the hkjl columns,
// such as PeoHYcode, rather than the titles shown.
void TFrmGHSqkhk::loadRecords(const SqlCondition &condition)
{
    ui->DBhkjl->load(QStringLiteral("SELECT ID AS id, PeoHYcode AS 供货商, HKRQ AS 还款日期, HKJE AS 还款金额, JSR AS 经手人, spmc AS 商品名称, "
                                    "spgg AS 商品规格, spbm AS 商品编码, rq AS 进货日期, djh AS 单据号, bz AS 备注 FROM hkjl "
                                    "WHERE HDLX = ?") +
                         condition.andClause() + QStringLiteral(" ORDER BY HKRQ DESC"),
                     QVariantList{QString::fromUtf8(purchasing::SupplierRepaymentKind)} + condition.values);
    // Hidden but still in the model: DBhkjlCellClick and BTNSCHKJLClick read the record's key from
    // it.
    ui->DBhkjl->setColumnHidden(QStringLiteral("id"), true);
    ui->DBhkjl->setFooterText(ui->DBhkjl->column(QStringLiteral("供货商")), QStringLiteral("合计"));
    ui->DBhkjl->setFooterSum(ui->DBhkjl->column(QStringLiteral("还款金额")));
    ui->DBhkjl->fitColumns();
}

void TFrmGHSqkhk::BTNXFALLClick()
{
    ui->plhkjl->hide();
    loadRecords({});
    // A click made in the earlier list no longer counts, so a delete asks for a new one.
    ClickedLogId.clear();
}

void TFrmGHSqkhk::spSkinButton3Click()
{
    ui->LabKh->setText(QStringLiteral("    供货商"));
    fillBox(ui->Com_Kh, firstColumn(QStringLiteral("SELECT PeoHYcode FROM hkjl WHERE HDLX = '还供货商款' GROUP BY PeoHYcode")));
    ui->plhkjl->show();
}

void TFrmGHSqkhk::btnczcxClick()
{
    SqlCondition condition = RB_SeltimeType->condition(QStringLiteral("HKRQ"));
    condition &= SqlCondition::containsIfGiven(QStringLiteral("PeoHYcode"), ui->Com_Kh->currentText());
    condition &= SqlCondition::containsIfGiven(QStringLiteral("djh"), ui->EDDJH->text());
    condition &= SqlCondition::containsIfGiven(QStringLiteral("bz"), ui->edbz->text());
    loadRecords(condition);
    ui->plhkjl->hide();
}

void TFrmGHSqkhk::DBhkjlCellClick(int row) { ClickedLogId = ui->DBhkjl->value(row, QStringLiteral("id")).toString(); }

void TFrmGHSqkhk::btxfprintClick() { ui->DBhkjl->printPreview(QStringLiteral("还供货商款记录")); }

void TFrmGHSqkhk::btxfexcelClick() { TOLEExcel::exportGrid(*ui->DBhkjl, QStringLiteral("还款记录")); }

// Deletes log rows alone; the paid and owed amounts of the purchase lines in ypRk are not changed
// here.
void TFrmGHSqkhk::BTNSCHKJLClick()
{
    if (NoEditDelete) {
        ui->BTNSCHKJL->setEnabled(false);
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), this);
        return;
    }
    if (ClickedLogId.isEmpty()) {
        ui::showMessage(QStringLiteral("请指定要删除的记录。"), QString(), this);
        return;
    }
    // The rows selected; without a selection, the record clicked last.
    QList<int> rows = ui->DBhkjl->selectedRowNumbers();
    if (rows.isEmpty())
        for (int r = 0; r < ui->DBhkjl->rowCount(); ++r)
            if (ui->DBhkjl->value(r, QStringLiteral("id")).toString() == ClickedLogId)
                rows << r;
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return;
    {
        db::Transaction tx;
        // The commit is reached after the last delete has run, so the records go together. The
        // HDLX test keeps the statement to supplier repayments even if an ID belonged to another
        // kind.
        for (int r : rows)
            db::exec(QStringLiteral("DELETE FROM hkjl WHERE ID = ? AND HDLX = ?"),
                     {ui->DBhkjl->value(r, QStringLiteral("id")), QString::fromUtf8(purchasing::SupplierRepaymentKind)});
        tx.commit();
    }
    // Done after the commit, so the grid loses its rows once the database has. The row numbers
    // still fit because nothing here reloads the grid in between.
    ui->DBhkjl->listModel()->removeRowNumbers(rows);
    ClickedLogId.clear();
}
