#include "platform/database.h"
#include "support/crashloop.h"
#include "support/fixture.h"

#include <QSqlQuery>

namespace {

// The supplier's books agree to the millionth: every line's paid amount and debt add up to its
// total, every repayment's log rows add up to the 70.000002 repaid, and what the lines were
// paid is what the log holds. Failures are recorded on the test. Returns the number of
// repayments.
int checkBooks()
{
    const int unbalanced = db::scalar("SELECT count(*) FROM ypRk WHERE printf('%.6f', 已付金额 + 欠款金额) <> printf('%.6f', 合计)").toInt();
    EXPECT_EQ(unbalanced, 0) << "lines whose paid and debt are not their total";
    int repayments = 0;
    QSqlQuery q = db::exec("SELECT bz, printf('%.6f', sum(HKJE)) FROM hkjl WHERE HDLX = '还供货商款' GROUP BY bz");
    while (q.next()) {
        ++repayments;
        if (q.value(1).toString() != "70.000002")
            ADD_FAILURE() << q.value(0).toString().toStdString() << " logs " << q.value(1).toString().toStdString();
    }
    EXPECT_EQ(db::scalar("SELECT printf('%.6f', IFNULL(sum(已付金额), 0)) FROM ypRk").toString(),
              db::scalar("SELECT printf('%.6f', IFNULL(sum(HKJE), 0)) FROM hkjl").toString());
    return repayments;
}

class SupplierRepaymentCrashTest : public ProgramFolderTest {};

}

// A helper process buys and repays in a loop and is killed (SIGKILL, as a power cut) at random
// moments; after every kill each repayment is booked whole or not at all.
TEST_F(SupplierRepaymentCrashTest, KilledAtRandomMomentsEveryRepaymentIsWholeOrNone)
{
    createDatabase();
    db::close();
    const int runs = qMax(100, qEnvironmentVariableIntValue("SUPPLIER_REPAY_CRASH_RUNS"));
    const crashloop::Runs r = crashloop::killRepeatedly("supplierrepayloop", {folder.path()}, runs, 20261212, checkBooks);
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    std::printf("%d runs, %d inside a repayment, %d after a save: %d repayments\n", r.kills, r.inside, r.grew, r.saved);
}
