// The periods the lists of single lines (the purchase page's and the sales page's) load by,
// with the captions they show: year "0" for all time, else "yyyy"; month "0" for the whole
// year, "m", or "m-d" for one day (no leading zeros).
#pragma once
#include <QDate>
#include <QString>

namespace period {
struct DateRange;
}

namespace lineperiods {

struct Period {
    QString year = QStringLiteral("0");
    QString month = QStringLiteral("0");
};

// Item 0 "全部记录", 1 "今日记录", 2 "本月记录", 3 "本年记录", 4 "上月记录", 5 "去年记录" of a
// period menu on `today`; other items are all time.
Period menuPeriod(int item, const QDate &today);
period::DateRange range(const Period &period);
// "全部" + kind + "合计", "2024年" + kind + "合计", "2024年3月…", "2024年3月5日…".
QString caption(const Period &period, const QString &kindWord);

}
