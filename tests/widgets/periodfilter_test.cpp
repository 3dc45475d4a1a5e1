/*
 * Checks how a period becomes SQL and how the filter widget produces one. The first test stores
 * dates around month, year and leap-day borders, runs the condition of a DateRange through datesIn
 * and compares the rows that come back. The second drives a PeriodFilter as an operator would, one
 * kind after another on the same object, so each step starts from what the previous one left. Its
 * expected defaults hold only while today counts as 2026-12-12.
 */
#include "platform/database.h"
#include "platform/errors.h"
#include "support/fixture.h"
#include "widgets/periodfilter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>

using period::DateRange;

namespace {

class PeriodTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }
};

QStringList datesIn(const SqlCondition &c)
{
    QStringList out;
    // The clause is appended straight after the table name, so it has to bring its own leading
    // space and WHERE, and be empty for all time. The sort makes the result independent of
    // insertion order.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 出库日期 FROM ypck") + c.whereClause() + QStringLiteral(" ORDER BY 出库日期"), c.values);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

}

TEST_F(PeriodTest, RangesHoldWholeDaysMonthEndsAndLeapYears)
{
    // Kept in ascending order, because the all-time case compares this list as it stands with the
    // sorted query result.
    const QStringList stored = {"2023-02-28", "2023-03-01", "2023-12-31 18:00:00", "2024-01-01", "2024-01-31",
                                "2024-02-01", "2024-02-28", "2024-02-29 23:59:59", "2024-03-01"};
    for (const QString &d : stored)
        db::exec(QStringLiteral("INSERT INTO ypck (出库日期) VALUES (?)"), {d});

    const struct {
        const char *what;
        DateRange range;
        QStringList expected;
    } cases[] = {
        {"leap February", DateRange::month(2024, 2), {"2024-02-01", "2024-02-28", "2024-02-29 23:59:59"}},
        {"plain February", DateRange::month(2023, 2), {"2023-02-28"}},
        {"December into the next year", DateRange::month(2023, 12), {"2023-12-31 18:00:00"}},
        {"a year", DateRange::year(2023), {"2023-02-28", "2023-03-01", "2023-12-31 18:00:00"}},
        {"a day with a time", DateRange::day(QDate(2024, 2, 29)), {"2024-02-29 23:59:59"}},
        {"a range holds both ends", DateRange::between(QDate(2024, 1, 31), QDate(2024, 2, 1)), {"2024-01-31", "2024-02-01"}},
        {"a range ending on a day with a time", DateRange::between(QDate(2023, 12, 31), QDate(2024, 1, 1)),
         {"2023-12-31 18:00:00", "2024-01-01"}},
        {"start after end", DateRange::between(QDate(2024, 3, 1), QDate(2024, 2, 1)), {}},
        {"all time", DateRange::all(), stored},
    };
    for (const auto &c : cases)
        EXPECT_EQ(datesIn(c.range.condition(QStringLiteral("出库日期"))), c.expected) << c.what;

    // The upper bound is the first day after the period and is excluded. That keeps 2024-02-29
    // 23:59:59, which a bound of "up to 2024-02-29" would lose.
    const SqlCondition c = DateRange::month(2024, 2).condition(QStringLiteral("出库日期"));
    EXPECT_EQ(c.sql, QStringLiteral("出库日期 >= ? AND 出库日期 < ?"));
    EXPECT_EQ(c.values, (QVariantList{"2024-02-01", "2024-03-01"}));
    // No lower bound here: the three rows of 2023 and the two of January 2024 make five.
    EXPECT_EQ(datesIn(DateRange::month(2024, 1).upToEnd(QStringLiteral("出库日期"))).size(), 5);
    EXPECT_EQ(DateRange::month(2023, 2).last(), QDate(2023, 2, 28));
    EXPECT_TRUE(DateRange::all().upToEnd(QStringLiteral("出库日期")).isEmpty());
}

TEST_F(PeriodTest, EachKindShowsItsControlsWithTodaysDefaults)
{
    // The later year goes in first, so finding 2024 before 2025 in the list below shows that the
    // years are sorted across both tables.
    db::exec(QStringLiteral("INSERT INTO ypck (出库日期) VALUES ('2025-03-05')"));
    db::exec(QStringLiteral("INSERT INTO ypRk (入库日期) VALUES ('2024-07-01 08:00:00')"));
    PeriodFilter::Names names;
    names.kind = QStringLiteral("RB_SeltimeType1");
    names.year = QStringLiteral("cgcbbcomyear");
    PeriodFilter f(names, period::Kind::All);
    f.setYearSource([] { return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}}); });
    EXPECT_TRUE(f.findChild<QWidget *>(QStringLiteral("RB_SeltimeType1")));
    EXPECT_TRUE(f.button(period::Kind::All)->isChecked());
    // isHidden is asked because the filter itself is never shown; isVisible would be false for
    // every control.
    EXPECT_TRUE(f.findChild<QLabel *>(QStringLiteral("LABQXZ"))->isHidden());
    EXPECT_TRUE(f.condition(QStringLiteral("出库日期")).isEmpty());

    f.button(period::Kind::Month)->click();
    EXPECT_EQ(f.kind(), period::Kind::Month);
    EXPECT_FALSE(f.findChild<QLabel *>(QStringLiteral("LABQXZ"))->isHidden());
    EXPECT_EQ(f.monthOrYearText(), QStringLiteral("12"));
    EXPECT_EQ(f.monthOrYearBox()->count(), 12);
    auto *year = f.findChild<QComboBox *>(QStringLiteral("cgcbbcomyear"));
    ASSERT_TRUE(year);
    EXPECT_EQ(year->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(year->itemText(0), QStringLiteral("2024"));
    EXPECT_EQ(year->itemText(1), QStringLiteral("2025"));
    EXPECT_FALSE(f.findChild<QWidget *>(QStringLiteral("xspansely"))->isHidden());
    EXPECT_TRUE(f.dayEdit()->isHidden());
    // December's excluded end rolls over into January of the next year.
    EXPECT_EQ(f.condition(QStringLiteral("d")).values, (QVariantList{"2026-12-01", "2027-01-01"}));

    // Choosing the kind already chosen changes nothing the operator typed.
    f.monthOrYearBox()->setEditText(QStringLiteral("2"));
    f.setKind(period::Kind::Month);
    EXPECT_EQ(f.condition(QStringLiteral("d")).values, (QVariantList{"2026-02-01", "2026-03-01"}));

    // A month outside 1 to 12 must throw, not be clamped; the message is compared too, hence the
    // try block.
    f.monthOrYearBox()->setEditText(QStringLiteral("13"));
    try {
        f.range();
        ADD_FAILURE() << "a thirteenth month was taken";
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("月份输入有误,应为1到12的数字！"));
    }

    // Month and year share one box, so the change of kind must replace the rejected 13 with this
    // year.
    f.button(period::Kind::Year)->click();
    EXPECT_EQ(f.monthOrYearText(), QStringLiteral("2026"));
    EXPECT_TRUE(f.findChild<QWidget *>(QStringLiteral("xspansely"))->isHidden());
    f.monthOrYearBox()->setEditText(QStringLiteral("二〇二六"));
    EXPECT_THROW(f.range(), AppError);

    f.button(period::Kind::Range)->click();
    EXPECT_EQ(f.from(), QDate(2026, 11, 12));
    EXPECT_EQ(f.to(), QDate(2026, 12, 12));
    EXPECT_FALSE(f.findChild<QDateEdit *>(QStringLiteral("DateEditFrom"))->isHidden());
    // The end day 2026-12-12 is included, so the bound is the day after it.
    EXPECT_EQ(f.condition(QStringLiteral("d")).values, (QVariantList{"2026-11-12", "2026-12-13"}));

    // A stale date is planted first: changing to another kind resets its controls to today, unlike
    // choosing the current kind again.
    f.dayEdit()->setDate(QDate(2020, 1, 1));
    f.button(period::Kind::Day)->click();
    EXPECT_EQ(f.day(), QDate(2026, 12, 12));
    EXPECT_FALSE(f.dayEdit()->isHidden());
    EXPECT_TRUE(f.findChild<QWidget *>(QStringLiteral("PnlAsjdCx"))->isHidden());
}
