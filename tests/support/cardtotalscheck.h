// Whether the bill count and sums kept for each card (core/cardtotals.h) are those of the
// card's bills added up afresh, as the figures the windows show: failures are recorded on the
// running test. Returns the number of cards checked.
#pragma once
#include "core/cardtotals.h"
#include "platform/database.h"
#include "platform/numbers.h"

#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>

namespace cardtotalscheck {

inline int expectKeptTotalsAgree()
{
    const QStringList sums = cardtotals::summedColumns();
    QStringList numbers, all;
    for (const QString &c : sums) {
        const QString quoted = db::quoteName(c);
        numbers << QStringLiteral("ctotal(CASE WHEN typeof(%1) IN ('real', 'integer') THEN %1 END)").arg(quoted);
        all << QStringLiteral("ctotal(%1)").arg(quoted);
    }
    QStringList cards;
    {
        QSqlQuery q = db::exec(QStringLiteral("SELECT 客户 FROM ypckfb WHERE 客户 IS NOT NULL UNION SELECT 客户 FROM ") +
                               QString::fromLatin1(cardtotals::Table));
        while (q.next())
            cards << q.value(0).toString();
    }
    const auto same = [](double kept, double fresh, const QString &what) {
        EXPECT_EQ(Numbers::floatToText(kept).toStdString(), Numbers::floatToText(fresh).toStdString()) << what.toStdString();
        EXPECT_NEAR(kept, fresh, 1e-9 * std::max(1.0, std::abs(fresh))) << what.toStdString();
    };
    for (const QString &card : cards) {
        QSqlQuery fresh = db::exec(QStringLiteral("SELECT count(*), sum(") + [&] {
            QStringList odd;
            for (const QString &c : sums)
                odd << QStringLiteral("(typeof(%1) IN ('text', 'blob'))").arg(db::quoteName(c));
            return odd.join(QStringLiteral(" + "));
        }() + QStringLiteral("), ") + numbers.join(QStringLiteral(", ")) + QStringLiteral(", ") + all.join(QStringLiteral(", ")) +
                                       QStringLiteral(" FROM ypckfb WHERE 客户 = ?"),
                                   {card});
        fresh.next();
        const qint64 bills = fresh.value(0).toLongLong();
        // The kept row itself: its count, its odd amounts and its sums of the numbers.
        const cardtotals::Statement row = cardtotals::keptRow(card, sums);
        QSqlQuery kept = db::exec(row.sql, row.values);
        if (bills == 0) {
            EXPECT_FALSE(kept.next()) << "a kept row for " << card.toStdString() << ", which has no bills";
            continue;
        }
        if (!kept.next()) {
            ADD_FAILURE() << "no kept row for " << card.toStdString();
            continue;
        }
        EXPECT_EQ(kept.value(0).toLongLong(), bills) << card.toStdString();
        EXPECT_EQ(kept.value(1).toLongLong(), fresh.value(1).toLongLong()) << card.toStdString();
        for (int i = 0; i < sums.size(); ++i)
            same(kept.value(2 + i).toDouble(), fresh.value(2 + i).toDouble(), card + QLatin1Char(' ') + sums.at(i));
        // What the windows read: the kept figures, or the bills' own while some amount is a text.
        const cardtotals::Statement shown = cardtotals::of(card, sums);
        QSqlQuery read = db::exec(shown.sql, shown.values);
        EXPECT_TRUE(read.next());
        EXPECT_EQ(read.value(0).toLongLong(), bills) << card.toStdString();
        for (int i = 0; i < sums.size(); ++i)
            same(read.value(1 + i).toDouble(), fresh.value(2 + sums.size() + i).toDouble(), card + QStringLiteral(" shown ") + sums.at(i));
    }
    return int(cards.size());
}

}
