// The console reporter of every benchmark here, which also keeps the median real time of each
// benchmark run with repetitions, in seconds, by its name (without "/repeats:N").
#pragma once
#include <QMap>
#include <QString>
#include <benchmark/benchmark.h>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    QMap<QString, double> medians;
    void ReportRuns(const std::vector<Run> &runs) override;
};
