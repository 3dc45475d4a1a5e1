// What the lists of single lines (the purchase page's and the sales page's) share: the kinds
// of lines they show with their statement, and the periods they load by with the captions
// they show.
#pragma once
#include "widgets/sqlcondition.h"

#include <QDate>
#include <QString>

namespace period {
struct DateRange;
}

namespace linelists {

// What a list shows: the lines entered (purchases, sales) only, those and the returns together
// (both in the page's entry mode), or the returns only (return mode).
enum class Kind { Entries, EntriesAndReturns, Returns };
// A side's words for its kinds.
struct KindWords {
    QString entries, entriesAndReturns, returns;
};
QString kindWord(Kind kind, const KindWords &words);

// A side's list: its columns and table for the entered lines and for the returns (each up to
// a WHERE term), the signed quantity and the date of a line.
struct ListColumns {
    QString entries, returns;
    QString quantity, date;
};
// The statement of the lines of the kind that pass `filter`, newest first; its values are
// `filter`'s.
QString statement(const ListColumns &columns, Kind kind, const SqlCondition &filter);

// A period as a list loads it: year "0" for all time, else "yyyy"; month "0" for the whole
// year, "m", or "m-d" for one day (no leading zeros).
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
