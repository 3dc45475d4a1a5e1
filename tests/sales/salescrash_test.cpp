// A helper entering and deleting sales lines as the sales page does is killed (SIGKILL, as a
// power cut) at random moments; after every kill the file is sound, every line has its
// customer, the newest customer has its line, and a deleted group of lines is gone whole.
#include "platform/database.h"
#include "support/crashloop.h"
#include "support/fixture.h"

#include <QSqlQuery>

class SalesCrashTest : public ProgramFolderTest {};

TEST_F(SalesCrashTest, AKilledSaveLeavesLinesWithTheirCustomersAndDeletesWhole)
{
    createDatabase();
    db::close();
    const int runs = qMax(40, qEnvironmentVariableIntValue("SALES_CRASH_RUNS"));
    const crashloop::Runs r = crashloop::killRepeatedly("salesloop", {folder.path()}, runs, 20261213, [] {
        // Every line names a customer row of its own.
        EXPECT_EQ(db::scalar("SELECT count(*) FROM ypck c WHERE NOT EXISTS "
                             "(SELECT 1 FROM KhGHS k WHERE k.Peocode = c.客户 AND k.Peotype = '1')").toInt(), 0);
        // The newest customer came with its line.
        const int customers = db::scalar("SELECT count(*) FROM KhGHS WHERE Peocode LIKE '客户%'").toInt();
        if (customers > 0)
            EXPECT_GT(db::scalar("SELECT count(*) FROM ypck WHERE 客户 = ?", {QString("客户%1").arg(customers)}).toInt(), 0);
        // Only the group being entered may be partial; a deleted group is gone whole.
        QSqlQuery q = db::exec("SELECT 备注, count(*) FROM ypck GROUP BY 备注");
        while (q.next()) {
            const int group = q.value(0).toString().mid(1).toInt();
            if (group != customers)
                EXPECT_EQ(q.value(1).toInt(), 3) << "group " << group;
        }
        return customers;
    });
    // The kills fell inside saves as well as after them.
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    std::printf("%d runs, %d inside a save, %d after a save: %d customers\n", r.kills, r.inside, r.grew, r.saved);
}
