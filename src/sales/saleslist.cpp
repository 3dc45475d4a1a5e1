#include "sales/saleslist.h"

#include "core/OLEExpExcel.h"
#include "core/tillwick.h"
#include "platform/errors.h"
#include "sales/salescontrols.h"
#include "ui_saleslist.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/staffcombo.h"
#include "widgets/uiservices.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTimer>

namespace {

const QString SalesLayout = QStringLiteral("xschcolumn.ini");
const QString ReturnLayout = QStringLiteral("xsthcolumn.ini");

void refill(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

}

SalesList::SalesList(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::SalesList>())
{
    ui->setupUi(this);
    for (QComboBox *box : {ui->goodsFilter->categoryBox(), ui->goodsFilter->nameBox(), ui->goodsFilter->specBox(), ui->goodsFilter->codeBox()})
        box->setMinimumContentsLength(10);
    // A month is offered in the years with sales or purchases, a whole year in the years
    // with sales.
    ui->timeFilter->setYearSource([this] {
        if (ui->timeFilter->kind() == period::Kind::Year)
            return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}});
        return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
    });
    // The default widths of positions 1 to 13, a bar code and a date held whole in the font
    // in use.
    const int codeWidth = qMax(94, fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 12);
    const int dateWidth = qMax(75, fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
    ui->DBGridEh2->setDefaultWidths({{1, 120}, {2, 120}, {3, 110}, {4, codeWidth}, {5, dateWidth}, {6, 50}, {7, 50}, {8, 68},
                                     {9, 65}, {10, 50}, {11, 60}, {12, 80}, {13, 120}});

    // A width the operator drags is kept in the mode's layout file.
    m_saveWidths = new QTimer(this);
    m_saveWidths->setSingleShot(true);
    m_saveWidths->setInterval(300);
    connect(m_saveWidths, &QTimer::timeout, this, guarded([this] {
                if (m_main && (main().SalesMode == 1 || main().SalesMode == 2))
                    ui->DBGridEh2->saveLayout(layoutFile());
            }));
    connect(ui->DBGridEh2->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_laying && !ui->DBGridEh2->listModel()->statement().isEmpty())
            m_saveWidths->start();
    });
    connect(ui->But_find, &QPushButton::clicked, this, guarded([this] { But_findClick(); }));
    connect(ui->spSkinButton5, &QPushButton::clicked, this, guarded([this] { LoadSalesList(QStringLiteral("0"), QStringLiteral("0")); }));
    connect(ui->But_findcancel, &QPushButton::clicked, this, [this] {
        ui->Panel_find->hide();
        Q_EMIT cancelled();
    });
}

SalesList::~SalesList() = default;

void SalesList::attach(TFrm_shopmanage &main) { m_main = &main; }

TFrm_shopmanage &SalesList::main() const
{
    Q_ASSERT(m_main);
    return *m_main;
}

ListGrid *SalesList::grid() const { return ui->DBGridEh2; }

bool SalesList::returnMode() const { return main().SalesMode == 2; }

saleslines::ListKind SalesList::kind() const
{
    using saleslines::ListKind;
    return returnMode() ? ListKind::Returns : ui->RGJCH->isChecked() ? ListKind::Sales : ListKind::SalesAndReturns;
}

SqlCondition SalesList::ownRecords() const
{
    return main().OwnRecordsOnly ? SqlCondition::equals(QStringLiteral("出库人"), main().OperatorName) : SqlCondition();
}

void SalesList::setMode(bool returns)
{
    ui->labelShipper1->setText(returns ? QStringLiteral("退货人") : QStringLiteral("出货人"));
    ui->PLCHandTH->setVisible(!returns);
    ui->RBQK->setVisible(!returns);
}

void SalesList::hideSearch() { ui->Panel_find->hide(); }

QString SalesList::layoutFile() const { return returnMode() ? ReturnLayout : SalesLayout; }

void SalesList::layOut(bool withRows)
{
    ListGrid *grid = ui->DBGridEh2;
    m_laying = true;
    grid->useLayout(layoutFile());
    // Columns the entry reads a clicked line back by, never shown.
    grid->setColumnHidden(0, true);
    for (const char *field : {"单据号", "折扣率", "折后单价", "按会员价格出货", "是否出库"})
        grid->setColumnHidden(QString::fromUtf8(field), true);
    ui->GPXS->setTitle(SalesListCaption);
    grid->clearFooter();
    grid->setFooterText(1, SalesListCaption);
    grid->setFooterText(2, QString());
    grid->setFooterText(3, QString());
    if (returnMode()) {
        grid->setColumnHidden(QStringLiteral("客户"), true);
        grid->setColumnHidden(QStringLiteral("退货人"), true);
    }
    m_laying = false;
    if (!withRows)
        return;
    for (int c : {6, 8, 9, 10})
        grid->setFooterSum(c);
    grid->setSortMarker(5, Qt::DescendingOrder);
}

void SalesList::loadList(const QString &sql, const QVariantList &values, const QString &caption)
{
    m_laying = true;
    ui->DBGridEh2->load(sql, values, QList<int>{6, 8, 9, 10});
    m_laying = false;
    SalesListSql = sql;
    SalesListValues = values;
    SalesListCaption = caption;
    layOut(ui->DBGridEh2->hasRows());
}

void SalesList::LoadSalesList(const QString &year, const QString &month)
{
    main().CurrentRowId.clear();
    main().clearcolumns();
    SqlCondition filter = ownRecords();
    filter &= saleslines::periodRange(year, month).condition(QStringLiteral("出库日期"));
    loadList(saleslines::listStatement(kind(), filter), filter.values, saleslines::periodCaption(year, month, kind()));
    ui->Panel_find->hide();
    Q_EMIT listLoaded();
}

int SalesList::showSaved(qint64 id)
{
    if (SalesListSql.isEmpty())
        return -1;
    const int row = ui->DBGridEh2->refreshRow(QStringLiteral("id"), id);
    layOut(ui->DBGridEh2->hasRows());
    return row;
}

// ---- search --------------------------------------------------------------------------------

void SalesList::cButton_findClick()
{
    if (ui->Panel_find->isVisible())
        return;
    refill(ui->Com_Kh1, saleslines::customersAndLineCustomers());
    ui->Com_chr1->reload();
    if (main().OwnRecordsOnly) {
        ui->Com_chr1->setEditText(main().OperatorName);
        ui->Com_chr1->setEnabled(false);
    }
    ui->goodsFilter->cascade()->fillCategories(QStringLiteral("spxx"));
    ui->timeFilter->reapply();
    ui->Panel_find->show();
}

void SalesList::But_findClick()
{
    SqlCondition where = ui->goodsFilter->cascade()->condition();
    where &= ownRecords();
    where &= ui->timeFilter->condition(QStringLiteral("出库日期"));
    where &= SqlCondition::containsIfGiven(QStringLiteral("客户"), ui->Com_Kh1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("出库人"), ui->Com_chr1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("备注"), ui->BZXS->toPlainText());
    if (!returnMode() && ui->RBQK->isChecked())
        where &= SqlCondition{QStringLiteral("欠款金额 <> 0"), {}};
    main().CurrentRowId.clear();
    loadList(saleslines::listStatement(kind(), where), where.values, QStringLiteral("查询结果合计"));
    ui->Panel_find->hide();
    Q_EMIT listLoaded();
}

// ---- deleting, export ----------------------------------------------------------------------

QList<qint64> SalesList::deleteChosen(const QString &clickedId)
{
    ListGrid *grid = ui->DBGridEh2;
    if (clickedId.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return {};
    }
    QList<int> rows = grid->selectedRowNumbers();
    if (rows.isEmpty())
        if (const int clicked = grid->rowOf(QStringLiteral("id"), clickedId.toLongLong()); clicked >= 0)
            rows << clicked;
    if (rows.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return {};
    }
    for (int row : rows)
        if (!grid->value(row, QStringLiteral("单据号")).toString().trimmed().isEmpty()) {
            ui::showMessage(saleslines::checkoutLineRefusal());
            return {};
        }
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return {};
    QList<qint64> ids;
    for (const QVariant &id : grid->listModel()->values(rows, grid->column(QStringLiteral("id"))))
        ids << id.toLongLong();
    try {
        saleslines::deleteLines(ids);
    } catch (const AppError &e) {
        ui::showMessage(e.text() == saleslines::checkoutLineRefusal() ? e.text() : QStringLiteral("数据处理失败！"));
        return {};
    }
    grid->listModel()->removeRowNumbers(rows);
    return ids;
}

void SalesList::exportList()
{
    if (main().NoExcelExport) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    TOLEExcel::exportGrid(*ui->DBGridEh2, SalesListCaption);
}
