/*
 * Runs the business summary for the range in the period filter and shows it as a one-row grid;
 * showing the page sets the filter up again before the query reads it.
 */
#include "sales/businesssummarypanel.h"
#include "ui_businesssummarypanel.h"

#include "sales/businesssummary.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"

BusinessSummaryPanel::BusinessSummaryPanel(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::BusinessSummaryPanel>())
{
    ui->setupUi(this);
    connect(ui->btncxsz, &QPushButton::clicked, this, guarded([this] { runQuery(); }));
}

BusinessSummaryPanel::~BusinessSummaryPanel() = default;

void BusinessSummaryPanel::pageShow()
{
    ui->timeFilterLR->reapply();
    runQuery();
}

void BusinessSummaryPanel::runQuery()
{
    // The range and the sums are worked out before the grid is touched, so an exception from
    // either leaves the last result on screen.
    const period::DateRange range = ui->timeFilterLR->range();
    const businesssummary::Summary s = businesssummary::compute(range);
    ListGrid *grid = ui->DBGridEh7;
    grid->setRows(businesssummary::columns(), {s.row()});
    QMap<int, int> widths;
    for (int c = 0; c < businesssummary::columns().size(); ++c)
        widths.insert(c, 80);
    grid->setDefaultWidths(widths);
    grid->applyDefaultWidths();
}
