#include "goods/purchaselist.h"

#include "core/OLEExpExcel.h"
#include "core/tillwick.h"
#include "goods/purchasecontrols.h"
#include "goods/purchasing.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "ui_purchaselist.h"
#include "widgets/goodscascade.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QSqlQuery>

namespace {

const QString PurchaseLayout = QStringLiteral("cgjhcolumn.ini");
const QString ReturnLayout = QStringLiteral("cgthcolumn.ini");

}

PurchaseList::PurchaseList(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::PurchaseList>())
{
    ui->setupUi(this);
    // What only run time knows: the goods boxes' widths, the years the time choice offers,
    // and column widths that hold a whole bar code and date in the font in use.
    for (QComboBox *box : {ui->goodsFilter->categoryBox(), ui->goodsFilter->nameBox(), ui->goodsFilter->specBox(), ui->goodsFilter->codeBox()})
        box->setMinimumContentsLength(10);
    // A month is offered in the years with sales or purchases, a whole year in the years
    // with purchases.
    ui->timeFilter->setYearSource([this] {
        if (ui->timeFilter->kind() == period::Kind::Year)
            return period::yearsIn({{QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
        return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
    });
    const int codeWidth = qMax(94, fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 12);
    const int dateWidth = qMax(75, fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
    ui->DBGridEh1->setDefaultWidths({{1, 120}, {2, 120}, {3, 110}, {4, codeWidth}, {5, dateWidth}, {6, 50}, {7, 50}, {8, 68},
                                     {9, 65}, {10, 50}, {11, 60}, {12, 80}, {13, 60}, {14, 120}});

    connect(ui->But_find1, &QPushButton::clicked, this, guarded([this] { But_find1Click(); }));
    connect(ui->spSkinButton7, &QPushButton::clicked, this, guarded([this] { LoadPurchaseList(QStringLiteral("0"), QStringLiteral("0")); }));
    connect(ui->spSkinButton1, &QPushButton::clicked, ui->Panel_find1, &QWidget::hide);
}

PurchaseList::~PurchaseList() = default;

void PurchaseList::attach(TFrm_shopmanage &main) { m_main = &main; }

TFrm_shopmanage &PurchaseList::main() const
{
    Q_ASSERT(m_main);
    return *m_main;
}

ListGrid *PurchaseList::grid() const { return ui->DBGridEh1; }

bool PurchaseList::returnMode() const { return main().PurchaseMode == 2; }

void PurchaseList::setMode(bool returns)
{
    ui->spSkinLabel51->setText(returns ? QStringLiteral("退货人") : QStringLiteral("进货人"));
    ui->PLJHandTH->setVisible(!returns);
    ui->RBCGQK->setVisible(!returns);
}

void PurchaseList::clearGoodsFilter()
{
    for (QComboBox *box : {ui->goodsFilter->categoryBox(), ui->goodsFilter->nameBox(), ui->goodsFilter->specBox()})
        box->setEditText(QString());
}

void PurchaseList::hideSearch() { ui->Panel_find1->hide(); }

// ---- loads ---------------------------------------------------------------------------------

QString PurchaseList::layoutFile() const { return returnMode() ? ReturnLayout : PurchaseLayout; }

void PurchaseList::layOutList(bool withRows)
{
    ListGrid *grid = ui->DBGridEh1;
    grid->useLayout(layoutFile());
    grid->setColumnHidden(0, true);
    for (int c = 7; c <= 10; ++c)
        grid->setColumnHidden(c, main().HidePurchasePrice);
    ui->GPCG->setTitle(PurchaseListCaption);
    grid->clearFooter();
    grid->setFooterText(1, PurchaseListCaption);
    if (!withRows)
        return;
    if (returnMode()) {
        for (const char *field : {"退货数量", "退货合计"})
            grid->setFooterSum(grid->column(QString::fromUtf8(field)));
        grid->setColumnHidden(QStringLiteral("入库数量"), true);
        grid->setColumnHidden(QStringLiteral("合计"), true);
    } else {
        for (const char *field : {"进货数量", "合计", "已付金额", "欠款金额"})
            grid->setFooterSum(grid->column(QString::fromUtf8(field)));
    }
    grid->setSortMarker(5, Qt::DescendingOrder);
}

void PurchaseList::loadList(const QString &sql, const QVariantList &values, const QString &caption)
{
    ui->DBGridEh1->load(sql, values);
    PurchaseListSql = sql;
    PurchaseListValues = values;
    PurchaseListCaption = caption;
    layOutList(ui->DBGridEh1->hasRows());
}

void PurchaseList::reloadList()
{
    if (!PurchaseListSql.isEmpty())
        loadList(PurchaseListSql, PurchaseListValues, PurchaseListCaption);
}

void PurchaseList::layOutSaved()
{
    ListGrid *grid = ui->DBGridEh1;
    grid->useLayout(layoutFile());
    grid->setColumnHidden(0, true);
    for (int c = 7; c <= 10; ++c)
        grid->setColumnHidden(c, main().HidePurchasePrice);
    if (!grid->hasRows())
        return;
    ui->GPCG->setTitle(PurchaseListCaption);
    grid->clearFooter();
    grid->setFooterText(1, PurchaseListCaption);
    const QString twoPlaces = QStringLiteral("#0.##");
    auto sum = [grid](const char *field, const QString &format = QString()) {
        grid->setFooterSum(grid->column(QString::fromUtf8(field)), format);
    };
    if (returnMode()) {
        sum("退货数量");
        sum("合计", twoPlaces);
        sum("已付金额", twoPlaces);
        sum("欠款金额", twoPlaces);
        grid->setColumnHidden(QStringLiteral("入库数量"), true);
        grid->setColumnHidden(QStringLiteral("退货合计"), true);
        // The signed total is an amount of the purchase side too.
        grid->setColumnHidden(QStringLiteral("合计"), main().HidePurchasePrice);
    } else {
        sum("进货数量");
        sum("合计", twoPlaces);
        sum("已付金额");
        sum("欠款金额", twoPlaces);
    }
    // The rows keep their order (the statement's, or a title click's) and its marker.
}

int PurchaseList::showSaved(qint64 id)
{
    if (PurchaseListSql.isEmpty())
        return -1;
    const int row = ui->DBGridEh1->refreshRow(QStringLiteral("id"), id);
    layOutSaved();
    return row;
}

void PurchaseList::selectRow(int row)
{
    ListGrid *grid = ui->DBGridEh1;
    if (row < 0 || row >= grid->rowCount())
        return;
    grid->selectRow(row, false);
    grid->scrollTo(grid->model()->index(row, 1));
}

void PurchaseList::LoadPurchaseList(const QString &year, const QString &month)
{
    main().CurrentRowId.clear();
    using purchasing::ListKind;
    const ListKind kind = returnMode() ? ListKind::Returns : ui->RGJJH->isChecked() ? ListKind::Purchases : ListKind::PurchasesAndReturns;
    const purchasing::ListPeriod period{year, month};
    SqlCondition filter;
    if (main().OwnRecordsOnly)
        filter = SqlCondition::equals(QStringLiteral("入库人"), main().OperatorName);
    filter &= purchasing::periodRange(period).condition(QStringLiteral("入库日期"));
    loadList(purchasing::listStatement(kind, filter), filter.values, purchasing::periodCaption(period, kind));
    // A year without rows says so under its first column.
    if (!ui->DBGridEh1->hasRows() && year != QLatin1String("0") && month == QLatin1String("0"))
        ui->DBGridEh1->setFooterText(1, year + QStringLiteral("年合计"));
    ui->Panel_find1->hide();
    Q_EMIT periodLoaded();
}

void PurchaseList::loadPeriod(int item)
{
    const purchasing::ListPeriod period = purchasing::menuPeriod(item, Clock::today());
    LoadPurchaseList(period.year, period.month);
}

// ---- search --------------------------------------------------------------------------------

void PurchaseList::Button_findClick()
{
    if (ui->Panel_find1->isVisible())
        return;
    ui->goodsFilter->cascade()->fillCategories(QStringLiteral("spxx"));
    QStringList suppliers;
    QSqlQuery q = db::exec(QStringLiteral("SELECT 供货商 FROM (SELECT Peocode AS 供货商 FROM KhGHS WHERE Peotype = '2' "
                                          "UNION SELECT 供货商 FROM ypRk GROUP BY 供货商) WHERE 供货商 IS NOT NULL ORDER BY 供货商"));
    while (q.next())
        suppliers << q.value(0).toString();
    refillKeepingText(ui->Com_Ghs1, suppliers);
    ui->Com_jhr1->reload();
    if (main().OwnRecordsOnly) {
        ui->Com_jhr1->setEditText(main().OperatorName);
        ui->Com_jhr1->setEnabled(false);
    }
    ui->Panel_find1->show();
}

void PurchaseList::But_find1Click()
{
    using purchasing::ListKind;
    const ListKind kind = returnMode() ? ListKind::Returns : ui->RGJJH->isChecked() ? ListKind::Purchases : ListKind::PurchasesAndReturns;
    SqlCondition where = ui->goodsFilter->cascade()->condition();
    if (main().OwnRecordsOnly)
        where &= SqlCondition::equals(QStringLiteral("入库人"), main().OperatorName);
    where &= ui->timeFilter->condition(QStringLiteral("入库日期"));
    where &= SqlCondition::containsIfGiven(QStringLiteral("供货商"), ui->Com_Ghs1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("入库人"), ui->Com_jhr1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("备注"), ui->BZCG->toPlainText());
    if (kind != ListKind::Returns && ui->RBCGQK->isChecked())
        where &= SqlCondition{QStringLiteral("欠款金额 <> 0"), {}};
    loadList(purchasing::listStatement(kind, where), where.values, QStringLiteral("查询结果合计"));
    ui->Panel_find1->hide();
    Q_EMIT searched();
    ui->DBGridEh1->setFocus();
}

// ---- layouts, deleting, export -------------------------------------------------------------

void PurchaseList::btnsavecgcolumnClick() { ui->DBGridEh1->saveLayout(layoutFile()); }

void PurchaseList::INITCOLUMNClick()
{
    if (main().PurchaseMode != 1 && main().PurchaseMode != 2)
        return;
    ui->DBGridEh1->applyDefaultWidths();
    ui->DBGridEh1->saveLayout(layoutFile());
}

QList<qint64> PurchaseList::deleteChosen(const QString &clickedId)
{
    ListGrid *grid = ui->DBGridEh1;
    if (clickedId.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return {};
    }
    // The rows the operator selected; without a selection, the line clicked last.
    QList<int> rows = grid->selectedRowNumbers();
    if (rows.isEmpty())
        if (const int clicked = grid->rowOf(QStringLiteral("id"), clickedId.toLongLong()); clicked >= 0)
            rows << clicked;
    if (rows.isEmpty()) {
        // The line clicked last is gone already: nothing to delete, nothing to report.
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return {};
    }
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return {};
    QList<qint64> ids;
    for (const QVariant &id : grid->listModel()->values(rows, grid->column(QStringLiteral("id"))))
        ids << id.toLongLong();
    try {
        purchasing::deleteLines(ids);
    } catch (const AppError &) {
        ui::showMessage(QStringLiteral("数据处理失败！"));
        return {};
    }
    grid->listModel()->removeRowNumbers(rows);
    return ids;
}

void PurchaseList::MenuItem23Click()
{
    if (main().NoExcelExport) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    TOLEExcel::exportGrid(*ui->DBGridEh1, PurchaseListCaption);
}
