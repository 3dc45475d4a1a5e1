#include "platform/database.h"
#include "platform/money.h"
#include "support/crashloop.h"
#include "support/fixture.h"

#include <QSqlQuery>

namespace {

// The sum of a column of rows, exactly.
ExactAmount sumOf(const QString &sql, const QVariantList &values = {})
{
    ExactAmount sum;
    QSqlQuery q = db::exec(sql, values);
    while (q.next())
        sum += ExactAmount::fromDouble(q.value(0).toDouble());
    return sum;
}

// The supplier's books agree to the last decimal: every line's paid amount and debt add up to
// its total (an older line with a seventh decimal too), every repayment's log rows add up to
// the 70.000002 repaid, and what the lines were paid is what the log holds. Failures are
// recorded on the test. Returns the number of repayments.
int checkBooks()
{
    QSqlQuery lines = db::exec("SELECT ID, 已付金额, 欠款金额, 合计 FROM ypRk");
    while (lines.next())
        EXPECT_EQ(ExactAmount::fromDouble(lines.value(1).toDouble()) + ExactAmount::fromDouble(lines.value(2).toDouble()),
                  ExactAmount::fromDouble(lines.value(3).toDouble()))
            << "line " << lines.value(0).toLongLong() << ": its paid " << lines.value(1).toString().toStdString() << " and debt "
            << lines.value(2).toString().toStdString() << " are not its total";
    int repayments = 0;
    QSqlQuery q = db::exec("SELECT DISTINCT bz FROM hkjl WHERE HDLX = '还供货商款'");
    while (q.next()) {
        ++repayments;
        const ExactAmount logged = sumOf("SELECT HKJE FROM hkjl WHERE HDLX = '还供货商款' AND bz = ?", {q.value(0)});
        if (logged != *ExactAmount::fromText("70.000002"))
            ADD_FAILURE() << q.value(0).toString().toStdString() << " logs " << logged.toText().toStdString();
    }
    EXPECT_EQ(sumOf("SELECT 已付金额 FROM ypRk"), sumOf("SELECT HKJE FROM hkjl"));
    return repayments;
}

class SupplierRepaymentCrashTest : public ProgramFolderTest {};

}

// A helper process buys and repays in a loop and is killed (SIGKILL, as a power cut) at random
// moments; after every kill each repayment is booked whole or not at all.
TEST_F(SupplierRepaymentCrashTest, KilledAtRandomMomentsEveryRepaymentIsWholeOrNone)
{
    createDatabase();
    // A line an older version kept with a seventh decimal, owed in full: the first repayments
    // pay it, and it keeps that decimal in its debt.
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, 已付金额, 欠款金额, 供货商, 入库日期) "
             "VALUES ('酒', '青山老窖', '500 透明', '6901263792834', 50.0000005, 1, 50.0000005, 0, 50.0000005, '青山酒业', '2026-12-01')");
    db::close();
    const int runs = qMax(100, qEnvironmentVariableIntValue("SUPPLIER_REPAY_CRASH_RUNS"));
    const crashloop::Runs r = crashloop::killRepeatedly("supplierrepayloop", {folder.path()}, runs, 20261212, checkBooks);
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    std::printf("%d runs, %d inside a repayment, %d after a save: %d repayments\n", r.kills, r.inside, r.grew, r.saved);
}
