/*
 * Fills the tx table with reminders of each kind and checks which ones are found for a second, for
 * a span of seconds and for a whole day. The rows store their moment as text whose second half
 * depends on the kind, and the tests set near misses beside the hits. Results are compared by
 * content and in order, so an extra, missing or misplaced row fails.
 */
#include "messaging/reminders.h"
#include "platform/database.h"
#include "support/fixture.h"

class RemindersTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }
    // The time always leads in TXSJ; after it comes nothing, a date, a weekday or a day of the
    // month, depending on the kind. week counts from 1 for Sunday.
    static void add(const QString &kind, const QString &time, const QString &text, const QString &week = {})
    {
        db::exec("INSERT INTO tx (TXLX, TXSJ, bz, week) VALUES (?, ?, ?, ?)", {kind, time, text, week});
    }
    // Keeps the order of the rows, which the span test relies on.
    static QStringList contents(const QList<reminders::Reminder> &rows)
    {
        QStringList out;
        for (const auto &r : rows)
            out << r.content;
        return out;
    }
};

TEST_F(RemindersTest, EachKindIsDueInItsOwnSecondOnly)
{
    add("每天", "08:05:00", "daily");
    add("一次性", "08:05:00 2026-12-24", "once");
    add("每周", "18:00:00 星期天", "sunday", "1");
    // Same text as the row above but week 2: it is due on Monday the 14th, so the week column
    // decides and not the weekday named in the text.
    add("每周", "18:00:00 星期天", "monday", "2");
    add("一次性", "18:00:00 2026-01-01", "stray week", "1"); // only weekly rows go by their weekday
    add("每月", "10:00:00 每月31号", "31st");
    add("每月", "09:00:00 每月1号", "1st");
    add("每年", "09:30:00 2026-12-24", "yearly");
    add("每年", "07:00:00 2028-02-29", "leap day");
    const struct {
        const char *moment;
        QStringList due;
    } cases[] = {
        {"2026-12-12 08:05:00", {"daily"}},
        {"2026-12-12 08:05:01", {}},
        {"2026-12-24 08:05:00", {"daily", "once"}},
        {"2027-12-24 08:05:00", {"daily"}},
        {"2026-12-13 18:00:00", {"sunday"}}, // a Sunday
        {"2026-12-14 18:00:00", {"monday"}},
        {"2026-12-31 10:00:00", {"31st"}},
        {"2027-02-28 10:00:00", {}},
        {"2026-11-30 10:00:00", {}},
        {"2027-01-01 09:00:00", {"1st"}},
        {"2027-01-11 09:00:00", {}},
        // A yearly reminder comes back every year from its stored date on.
        {"2025-12-24 09:30:00", {}},
        {"2026-12-24 09:30:00", {"yearly"}},
        {"2027-12-24 09:30:00", {"yearly"}},
        {"2030-12-24 09:30:01", {}},
        // 29 February: on its day in leap years, on 28 February in the others.
        {"2027-02-28 07:00:00", {}}, // before its stored date
        {"2028-02-28 07:00:00", {}},
        {"2028-02-29 07:00:00", {"leap day"}},
        {"2029-02-28 07:00:00", {"leap day"}},
        {"2029-03-01 07:00:00", {}},
    };
    // The moment is streamed into the failure text, as the cases share this one line.
    for (const auto &c : cases)
        EXPECT_EQ(contents(reminders::dueAt(QDateTime::fromString(c.moment, "yyyy-MM-dd HH:mm:ss"))), c.due) << c.moment;
}

TEST_F(RemindersTest, ASpanOfSecondsFindsEachDueReminderOnceInOrder)
{
    // Stored before "a" although it is due two seconds later, so the expected order has to come
    // from the time.
    add("每天", "09:30:07", "b");
    add("每天", "09:30:05", "a");
    add("每天", "09:30:09", "outside");
    const QDateTime start(QDate(2026, 12, 12), QTime(9, 30, 4));
    // The span runs from 09:30:04 to 09:30:08, which takes in :05 and :07 but not :09.
    EXPECT_EQ(contents(reminders::dueBetween(start, start.addSecs(4))), QStringList({"a", "b"}));
    // A span of no length finds nothing.
    EXPECT_TRUE(reminders::dueBetween(start, start).isEmpty());
}

TEST_F(RemindersTest, TheEventsOfADayIgnoreTheTime)
{
    add("每天", "23:00:00", "daily");
    add("一次性", "08:00:00 2027-01-01", "new year");
    // 1 January 2027 is a Friday, which is week 6.
    add("每周", "08:00:00 星期五", "friday", "6");
    add("每月", "09:00:00 每月1号", "1st");
    // On the 1st this must stay out and on the 11th the "1st" must: the day is compared as a whole
    // number.
    add("每月", "09:00:00 每月11号", "11th");
    add("每年", "10:00:00 2026-01-01", "yearly");
    // Its day and month match 11 January 2027, but its stored date is a year later.
    add("每年", "10:00:00 2028-01-11", "not yet");
    add("一次性", "08:00:00 2026-01-01", "stray week", "6");
    EXPECT_EQ(contents(reminders::eventsOf(QDate(2027, 1, 1))), QStringList({"daily", "new year", "friday", "1st", "yearly"}));
    EXPECT_EQ(contents(reminders::eventsOf(QDate(2027, 1, 11))), QStringList({"daily", "11th"}));
}
