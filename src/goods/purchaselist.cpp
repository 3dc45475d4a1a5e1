/*
 * Builds the statement behind the purchase grid from a period or the search panel, runs it and
 * lays out columns and footer for the current mode. Both ways in meet in loadList, which remembers
 * statement, values and caption; reloadList, showSaved and the export work from that memory, so
 * they follow whichever load came last. The mode is read from the main window on every call and
 * decides the kind of lines, the layout file and the summed columns. After a single save the grid
 * refreshes one row and gets layOutSaved, not the full load's layout.
 */
#include "goods/purchaselist.h"

#include "core/tillwick.h"
#include "goods/linelists.h"
#include "goods/purchasecontrols.h"
#include "goods/purchasing.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "ui_purchaselist.h"
#include "widgets/goodscascade.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"

#include <QSqlQuery>

namespace {

const QString PurchaseLayout = QStringLiteral("cgjhcolumn.ini");
const QString ReturnLayout = QStringLiteral("cgthcolumn.ini");

}

PurchaseList::PurchaseList(QWidget *parent) : LineList(parent), ui(std::make_unique<Ui::PurchaseList>())
{
    ui->setupUi(this);
    // Needs the widgets that setupUi has just created.
    setUp({.grid = ui->DBGridEh1,
           .goods = ui->goodsFilter,
           .time = ui->timeFilter,
           .table = QStringLiteral("ypRk"),
           .dateColumn = QStringLiteral("入库日期"),
           .handlerColumn = QStringLiteral("入库人"),
           .lastWidths = {60, 120}});

    connect(ui->But_find1, &QPushButton::clicked, this, guarded([this] { But_find1Click(); }));
    connect(ui->spSkinButton7, &QPushButton::clicked, this, guarded([this] { LoadPurchaseList(QStringLiteral("0"), QStringLiteral("0")); }));
    connect(ui->spSkinButton1, &QPushButton::clicked, ui->Panel_find1, &QWidget::hide);
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
PurchaseList::~PurchaseList() = default;

// Any value other than 2 counts as purchase mode.
bool PurchaseList::returnMode() const { return main().PurchaseMode == 2; }

purchasing::ListKind PurchaseList::listKind() const
{
    using purchasing::ListKind;
    // Return mode wins over the radio button: RGJJH only chooses, within purchase mode, between
    // purchases alone and purchases with returns.
    return returnMode() ? ListKind::Returns : ui->RGJJH->isChecked() ? ListKind::Entries : ListKind::EntriesAndReturns;
}

// Changes captions and visibility only; the rows stay until the next load.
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
    // Sets the columns both ways, so they also reappear when the operator may see purchase prices.
    for (int c = 7; c <= 10; ++c)
        grid->setColumnHidden(c, main().HidePurchasePrice);
    ui->GPCG->setTitle(PurchaseListCaption);
    grid->clearFooter();
    grid->setFooterText(1, PurchaseListCaption);
    // An empty list keeps its caption but gets no sums or sort marker.
    if (!withRows)
        return;
    if (returnMode()) {
        for (const char *field : {"退货数量", "退货合计"})
            grid->setFooterSum(grid->column(QString::fromUtf8(field)));
        // A freshly loaded return list shows 退货数量 and 退货合计 in place of these two; layOutSaved
        // shows the signed 合计 instead and hides 退货合计.
        grid->setColumnHidden(QStringLiteral("入库数量"), true);
        grid->setColumnHidden(QStringLiteral("合计"), true);
    } else {
        for (const char *field : {"进货数量", "合计", "已付金额", "欠款金额"})
            grid->setFooterSum(grid->column(QString::fromUtf8(field)));
    }
    grid->setSortMarker(5, Qt::DescendingOrder);
}

// The caption must be stored before layOutList, which reads it for the title and footer.
// reloadList passes the members themselves, so the assignments then change nothing.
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
    // Before the first load there is no statement to repeat.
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
    // With nothing loaded yet there is no list to place the line in, which the caller sees as a
    // line not shown.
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
    // Column 0 is hidden by both layouts, so the scroll aims at column 1.
    grid->scrollTo(grid->model()->index(row, 1));
}

void PurchaseList::LoadPurchaseList(const QString &year, const QString &month)
{
    main().CurrentRowId.clear();
    // Read once, so that statement and caption speak of the same kind of lines.
    const purchasing::ListKind kind = listKind();
    const linelists::Period period{year, month};
    SqlCondition filter = ownRecords();
    filter &= linelists::range(period).condition(QStringLiteral("入库日期"));
    // The values travel with the condition that holds their placeholders. For year "2024" and
    // month "0" without rows, the footer caption set here is then replaced by "2024年合计".
    loadList(purchasing::listStatement(kind, filter), filter.values, linelists::caption(period, purchasing::listKindWord(kind)));
    // A year without rows says so under its first column.
    if (!ui->DBGridEh1->hasRows() && year != QLatin1String("0") && month == QLatin1String("0"))
        ui->DBGridEh1->setFooterText(1, year + QStringLiteral("年合计"));
    ui->Panel_find1->hide();
    Q_EMIT periodLoaded();
}

void PurchaseList::loadPeriod(int item)
{
    const linelists::Period period = linelists::menuPeriod(item, Clock::today());
    LoadPurchaseList(period.year, period.month);
}

// ---- search --------------------------------------------------------------------------------

void PurchaseList::Button_findClick()
{
    // A click while the panel is open leaves its lists and typed choices alone.
    if (ui->Panel_find1->isVisible())
        return;
    ui->goodsFilter->cascade()->fillCategories(QStringLiteral("spxx"));
    QStringList suppliers;
    // UNION merges the registered suppliers with names found only in stored lines, each name once,
    // so lines of a supplier no longer registered can still be searched.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 供货商 FROM (SELECT Peocode AS 供货商 FROM KhGHS WHERE Peotype = '2' "
                                          "UNION SELECT 供货商 FROM ypRk GROUP BY 供货商) WHERE 供货商 IS NOT NULL ORDER BY 供货商"));
    while (q.next())
        suppliers << q.value(0).toString();
    refillKeepingText(ui->Com_Ghs1, suppliers);
    fillStaffFilter(ui->Com_jhr1);
    ui->Panel_find1->show();
}

void PurchaseList::But_find1Click()
{
    const purchasing::ListKind kind = listKind();
    // Every further condition narrows the goods condition and appends its own values.
    SqlCondition where = ui->goodsFilter->cascade()->condition();
    where &= ownRecords();
    where &= ui->timeFilter->condition(QStringLiteral("入库日期"));
    where &= SqlCondition::containsIfGiven(QStringLiteral("供货商"), ui->Com_Ghs1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("入库人"), ui->Com_jhr1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("备注"), ui->BZCG->toPlainText());
    // setMode hides RBCGQK in return mode without unchecking it, so the kind is tested too;
    // otherwise a forgotten tick would filter the returns.
    if (kind != purchasing::ListKind::Returns && ui->RBCGQK->isChecked())
        where &= SqlCondition{QStringLiteral("欠款金额 <> 0"), {}};
    // The search becomes the remembered statement, so a line saved afterwards is placed by the
    // search, not by the earlier period.
    loadList(purchasing::listStatement(kind, where), where.values, QStringLiteral("查询结果合计"));
    ui->Panel_find1->hide();
    Q_EMIT searched();
    ui->DBGridEh1->setFocus();
}

// ---- layouts, deleting, export -------------------------------------------------------------

void PurchaseList::btnsavecgcolumnClick() { ui->DBGridEh1->saveLayout(layoutFile()); }

void PurchaseList::INITCOLUMNClick()
{
    // layoutFile gives the purchase layout for every mode but 2, so without this test another mode
    // would overwrite that file.
    if (main().PurchaseMode != 1 && main().PurchaseMode != 2)
        return;
    ui->DBGridEh1->applyDefaultWidths();
    // Saved at once, since the next load applies the layout file again and would bring the old
    // widths back.
    ui->DBGridEh1->saveLayout(layoutFile());
}

void PurchaseList::removeLines(const QList<qint64> &ids) { purchasing::deleteLines(ids); }

void PurchaseList::MenuItem23Click() { exportGrid(PurchaseListCaption); }
