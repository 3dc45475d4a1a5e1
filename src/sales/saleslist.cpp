/*
 * Fills the sales grid from one SQL statement at a time, built for a period or from the search
 * panel, and keeps that statement with its values and caption. Both paths end in loadList, which
 * runs the statement and then layOut, so hidden columns, titles and footer are set anew after a
 * load. The main window's SalesMode decides which lines are read and which layout file is used, so
 * it must be set before a load.
 */
#include "sales/saleslist.h"

#include "core/tillwick.h"
#include "goods/linelists.h"
#include "goods/purchasecontrols.h"
#include "platform/errors.h"
#include "sales/salescontrols.h"
#include "ui_saleslist.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/staffcombo.h"

#include <QHeaderView>
#include <QTimer>

namespace {

const QString SalesLayout = QStringLiteral("xschcolumn.ini");
const QString ReturnLayout = QStringLiteral("xsthcolumn.ini");

}

SalesList::SalesList(QWidget *parent) : LineList(parent), ui(std::make_unique<Ui::SalesList>())
{
    ui->setupUi(this);
    setUp({.grid = ui->DBGridEh2,
           .goods = ui->goodsFilter,
           .time = ui->timeFilter,
           .table = QStringLiteral("ypck"),
           .dateColumn = QStringLiteral("出库日期"),
           .handlerColumn = QStringLiteral("出库人"),
           .lastWidths = {120}});
    // A chosen spec lists its codes and leaves the code box empty, so the search finds every
    // code of the spec.
    ui->goodsFilter->cascade()->setSelectFirstCode(false);

    // A width the operator drags is kept in the mode's layout file.
    m_saveWidths = new QTimer(this);
    m_saveWidths->setObjectName(QStringLiteral("saveWidths"));
    m_saveWidths->setSingleShot(true);
    // Each further resize restarts the 300 ms, so a drag that reports many widths ends in one
    // write.
    m_saveWidths->setInterval(300);
    connect(m_saveWidths, &QTimer::timeout, this, guarded([this] {
                // The mode is read when the timer fires. Outside modes 1 and 2 nothing is written,
                // since layoutFile() names the sales file for any mode but 2.
                if (attached() && (main().SalesMode == 1 || main().SalesMode == 2))
                    ui->DBGridEh2->saveLayout(layoutFile());
            }));
    connect(ui->DBGridEh2->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Widths set by the code itself (m_laying), or before a statement is loaded, are not the
        // operator's and start no save.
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

bool SalesList::returnMode() const { return main().SalesMode == 2; }

saleslines::ListKind SalesList::kind() const
{
    using saleslines::ListKind;
    // Return mode is tested first, so the state of RGJCH counts in sale mode only.
    return returnMode() ? ListKind::Returns : ui->RGJCH->isChecked() ? ListKind::Entries : ListKind::EntriesAndReturns;
}

void SalesList::setMode(bool returns)
{
    ui->labelShipper1->setText(returns ? QStringLiteral("退货人") : QStringLiteral("出货人"));
    ui->PLCHandTH->setVisible(!returns);
    ui->RBQK->setVisible(!returns);
}

void SalesList::hideSearch() { ui->Panel_find->hide(); }

QString SalesList::layoutFile() const { return returnMode() ? ReturnLayout : SalesLayout; }

// Puts titles, hidden columns and footer on the grid as it stands, after a load and after a single
// row has changed. The columns are hidden after useLayout, so the layout file has no say over
// them. Without rows it stops before the sums and the sort marker.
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
    // Positions in the list statement's columns, the same four that loadList passes to the grid; a
    // change of the column order must be followed in both places.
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
    // layOut reads the caption for the title and the footer, so it is set before that call.
    SalesListCaption = caption;
    layOut(ui->DBGridEh2->hasRows());
}

void SalesList::LoadSalesList(const QString &year, const QString &month)
{
    // The clicked line may not be in the new list, so the main window forgets its id before the
    // load.
    main().CurrentRowId.clear();
    main().clearcolumns();
    const linelists::Period period{year, month};
    SqlCondition filter = ownRecords();
    filter &= linelists::range(period).condition(QStringLiteral("出库日期"));
    loadList(saleslines::listStatement(kind(), filter), filter.values, linelists::caption(period, saleslines::listKindWord(kind())));
    ui->Panel_find->hide();
    Q_EMIT listLoaded();
}

int SalesList::showSaved(qint64 id)
{
    if (SalesListSql.isEmpty())
        return -1;
    const int row = ui->DBGridEh2->refreshRow(QStringLiteral("id"), id);
    // The first line stored into an empty list gives it rows, so the layout runs again and adds
    // the sums and the marker.
    layOut(ui->DBGridEh2->hasRows());
    return row;
}

// ---- search --------------------------------------------------------------------------------

void SalesList::cButton_findClick()
{
    if (ui->Panel_find->isVisible())
        return;
    refillKeepingText(ui->Com_Kh1, saleslines::customersAndLineCustomers());
    fillStaffFilter(ui->Com_chr1);
    ui->goodsFilter->cascade()->fillCategories(QStringLiteral("spxx"));
    ui->timeFilter->reapply();
    ui->Panel_find->show();
}

void SalesList::But_findClick()
{
    // The return lines are searched by their goods without the code box.
    GoodsCascade::Columns goods;
    if (returnMode())
        goods.code.clear();
    SqlCondition where = ui->goodsFilter->cascade()->condition(goods);
    where &= ownRecords();
    where &= ui->timeFilter->condition(QStringLiteral("出库日期"));
    where &= SqlCondition::containsIfGiven(QStringLiteral("客户"), ui->Com_Kh1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("出库人"), ui->Com_chr1->currentText());
    where &= SqlCondition::containsIfGiven(QStringLiteral("备注"), ui->BZXS->toPlainText());
    // RBQK may still be checked while hidden in return mode, so the mode is asked as well. The
    // test is for a debt other than 0, so the negative offsets of returns match too.
    if (!returnMode() && ui->RBQK->isChecked())
        where &= SqlCondition{QStringLiteral("欠款金额 <> 0"), {}};
    main().CurrentRowId.clear();
    loadList(saleslines::listStatement(kind(), where), where.values, QStringLiteral("查询结果合计"));
    ui->Panel_find->hide();
    Q_EMIT listLoaded();
}

// ---- deleting, export ----------------------------------------------------------------------

QString SalesList::refusal(int row) const
{
    // A bill number of blanks counts as none, and the line is not refused.
    return grid()->value(row, QStringLiteral("单据号")).toString().trimmed().isEmpty() ? QString() : saleslines::checkoutLineRefusal();
}

void SalesList::removeLines(const QList<qint64> &ids) { saleslines::deleteLines(ids); }

QString SalesList::failure(const AppError &error) const
{
    // The refusal is told apart by its text alone, so the error must carry exactly
    // checkoutLineRefusal() to be shown as it is; other errors get the general message.
    return error.text() == saleslines::checkoutLineRefusal() ? error.text() : QStringLiteral("数据处理失败！");
}

void SalesList::exportList() { exportGrid(SalesListCaption); }
