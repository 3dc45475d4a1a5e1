#include "platform/database.h"
#include "support/crashloop.h"
#include "support/fixture.h"

#include <QSqlQuery>

namespace {

// Every committed bill is whole, old or new: five lines all of 100.000001 (as entered) or all
// of 120.000002 (as edited), 300.000003 of it paid and the rest owed, to the millionth; every
// line's paid amount and debt add up to its total. A bill staged (being entered, or a copy of a
// stored bill being edited) has at most five lines. Failures are recorded on the test. Returns
// the number of committed bills.
int checkBooks()
{
    int bills = 0;
    QSqlQuery q = db::exec("SELECT 单据号, count(*), printf('%.6f', min(合计)), printf('%.6f', max(合计)), printf('%.6f', sum(已付金额)), "
                           "printf('%.6f', sum(欠款金额)), printf('%.6f', sum(合计) - 300.000003), "
                           "sum(printf('%.6f', 已付金额 + 欠款金额) <> printf('%.6f', 合计)) FROM ypRk GROUP BY 单据号");
    while (q.next()) {
        ++bills;
        const QString number = q.value(0).toString();
        const int lines = q.value(1).toInt();
        const QString low = q.value(2).toString(), high = q.value(3).toString(), paid = q.value(4).toString(),
                      debt = q.value(5).toString(), owed = q.value(6).toString();
        const int unbalanced = q.value(7).toInt();
        if (lines != 5 || low != high || (low != "100.000001" && low != "120.000002") || paid != "300.000003" || debt != owed ||
            unbalanced != 0)
            ADD_FAILURE() << number.toStdString() << ": " << lines << " lines of " << low.toStdString() << ".." << high.toStdString()
                          << ", paid " << paid.toStdString() << ", owed " << debt.toStdString() << ", " << unbalanced
                          << " lines whose paid and debt are not their total";
    }
    EXPECT_EQ(db::scalar("SELECT count(*) FROM (SELECT 单据号 FROM ypRktemp GROUP BY 单据号 HAVING count(*) > 5)").toInt(), 0);
    return bills;
}

class BatchCommitCrashTest : public ProgramFolderTest {};

}

// A helper process enters and edits whole bills in a loop and is killed (SIGKILL, as a power
// cut) at a random moment; after every kill each bill is the old one or the new one, never a
// mixture.
TEST_F(BatchCommitCrashTest, KilledAtRandomMomentsEveryBillIsWholeOldOrNew)
{
    createDatabase();
    db::close();
    const int runs = qMax(100, qEnvironmentVariableIntValue("BATCH_CRASH_RUNS"));
    const crashloop::Runs r = crashloop::killRepeatedly("batchloop", {folder.path()}, runs, 20261205, checkBooks);
    // The kills fell inside commits as well as after them.
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    std::printf("%d runs, %d inside a commit, %d after a save: %d bills committed\n", r.kills, r.inside, r.grew, r.saved);
}
