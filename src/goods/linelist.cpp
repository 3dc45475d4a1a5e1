#include "goods/linelist.h"

#include "core/OLEExpExcel.h"
#include "core/tillwick.h"
#include "platform/errors.h"
#include "widgets/goodscascade.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"
#include "widgets/staffcombo.h"
#include "widgets/uiservices.h"

LineList::LineList(QWidget *parent) : QWidget(parent) {}

void LineList::attach(TFrm_shopmanage &main) { m_main = &main; }

TFrm_shopmanage &LineList::main() const
{
    Q_ASSERT(m_main);
    return *m_main;
}

void LineList::setUp(const Controls &c)
{
    m_grid = c.grid;
    m_handlerColumn = c.handlerColumn;
    // What only run time knows: the goods boxes' widths, the years the time choice offers,
    // and column widths that hold a whole bar code and date in the font in use.
    for (QComboBox *box : {c.goods->categoryBox(), c.goods->nameBox(), c.goods->specBox(), c.goods->codeBox()})
        box->setMinimumContentsLength(10);
    // A month is offered in the years with sales or purchases, a whole year in the years of
    // the list's own lines.
    PeriodFilter *time = c.time;
    const QPair<QString, QString> own{c.table, c.dateColumn};
    time->setYearSource([time, own] {
        if (time->kind() == period::Kind::Year)
            return period::yearsIn({own});
        return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
    });
    const int codeWidth = qMax(94, fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 12);
    const int dateWidth = qMax(75, fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
    QMap<int, int> widths{{1, 120}, {2, 120}, {3, 110}, {4, codeWidth}, {5, dateWidth}, {6, 50},
                          {7, 50},  {8, 68},  {9, 65},  {10, 50},       {11, 60},       {12, 80}};
    for (int i = 0; i < c.lastWidths.size(); ++i)
        widths.insert(13 + i, c.lastWidths.at(i));
    m_grid->setDefaultWidths(widths);
}

SqlCondition LineList::ownRecords() const
{
    return main().OwnRecordsOnly ? SqlCondition::equals(m_handlerColumn, main().OperatorName) : SqlCondition();
}

void LineList::fillStaffFilter(StaffCombo *box) const
{
    box->reload();
    if (main().OwnRecordsOnly) {
        box->setEditText(main().OperatorName);
        box->setEnabled(false);
    }
}

void LineList::exportGrid(const QString &caption) const
{
    if (main().NoExcelExport) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    TOLEExcel::exportGrid(*m_grid, caption);
}

QString LineList::refusal(int) const { return {}; }

QString LineList::failure(const AppError &) const { return QStringLiteral("数据处理失败！"); }

QList<qint64> LineList::deleteChosen(const QString &clickedId)
{
    ListGrid *grid = m_grid;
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
    for (int row : rows)
        if (const QString refused = refusal(row); !refused.isEmpty()) {
            ui::showMessage(refused);
            return {};
        }
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return {};
    QList<qint64> ids;
    for (const QVariant &id : grid->listModel()->values(rows, grid->column(QStringLiteral("id"))))
        ids << id.toLongLong();
    try {
        removeLines(ids);
    } catch (const AppError &e) {
        ui::showMessage(failure(e));
        return {};
    }
    grid->listModel()->removeRowNumbers(rows);
    return ids;
}
