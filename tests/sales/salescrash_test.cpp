// A helper entering and deleting sales lines as the sales page does is killed (SIGKILL, as a
// power cut) at random moments; after every kill the file is sound, every line has its
// customer, the newest customer has its line, and a deleted group of lines is gone whole.
#include "platform/database.h"
#include "platform/dbfile.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <csignal>

class SalesCrashTest : public ProgramFolderTest {};

TEST_F(SalesCrashTest, AKilledSaveLeavesLinesWithTheirCustomersAndDeletesWhole)
{
    createDatabase();
    db::close();
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath("salesloop");
    const int runs = qMax(40, qEnvironmentVariableIntValue("SALES_CRASH_RUNS"));
    QRandomGenerator random(20261213);
    int grew = 0, lastCustomers = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        p.start(helper, {folder.path()});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(p.waitForReadyRead(10000)) << "run " << run << p.readAllStandardError().toStdString();
        ASSERT_EQ(p.readLine().trimmed(), "ready");
        QThread::usleep(random.bounded(60000));
        ::kill(p.processId(), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(db::open(dbfile::databasePath()));
        EXPECT_EQ(db::scalar("PRAGMA integrity_check").toString(), "ok");
        // Every line names a customer row of its own.
        EXPECT_EQ(db::scalar("SELECT count(*) FROM ypck c WHERE NOT EXISTS "
                             "(SELECT 1 FROM KhGHS k WHERE k.Peocode = c.客户 AND k.Peotype = '1')").toInt(), 0) << "run " << run;
        // The newest customer came with its line.
        const int customers = db::scalar("SELECT count(*) FROM KhGHS WHERE Peocode LIKE '客户%'").toInt();
        if (customers > 0)
            EXPECT_GT(db::scalar("SELECT count(*) FROM ypck WHERE 客户 = ?", {QString("客户%1").arg(customers)}).toInt(), 0) << "run " << run;
        // Only the group being entered may be partial; a deleted group is gone whole.
        QSqlQuery q = db::exec("SELECT 备注, count(*) FROM ypck GROUP BY 备注");
        while (q.next()) {
            const int group = q.value(0).toString().mid(1).toInt();
            if (group != customers)
                EXPECT_EQ(q.value(1).toInt(), 3) << "run " << run << " group " << group;
        }
        db::close();
        if (HasFailure())
            FAIL() << "after run " << run;
        grew += customers > lastCustomers;
        lastCustomers = customers;
    }
    EXPECT_GT(grew, runs / 3) << "the kills fell while the helper was working";
    std::printf("%d runs, %d customers\n", runs, lastCustomers);
}
