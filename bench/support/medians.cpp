/*
 * Picks the median aggregates out of a report, turns them into seconds and passes all runs on for
 * printing.
 */
#include "medians.h"

void MedianReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &r : runs)
        if (r.aggregate_name == "median")
            medians[QString::fromStdString(r.run_name.str()).section(QStringLiteral("/repeats"), 0, 0)]
                = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
}
