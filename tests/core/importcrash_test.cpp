#include "platform/database.h"
#include "support/crashloop.h"
#include "support/fixture.h"

namespace {

class ImportCrashTest : public ProgramFolderTest {};

}

// A helper imports a 200-line purchase workbook again and again and is killed (SIGKILL, as a
// power cut) at a random moment; after every kill the books hold whole imports only: 200 lines
// and one report row for each, never a part of one, each line booked to the last decimal.
TEST_F(ImportCrashTest, AKilledImportLeavesWholeImportsOnly)
{
    createDatabase();
    db::close();
    const int runs = qMax(60, qEnvironmentVariableIntValue("IMPORT_CRASH_RUNS"));
    const crashloop::Runs r = crashloop::killRepeatedly("importloop", {folder.path()}, runs, 20261212, [] {
        const int reports = db::scalar("SELECT count(*) FROM DRBG").toInt();
        EXPECT_EQ(db::scalar("SELECT count(*) FROM DRBG WHERE 导入报告 LIKE '%文件,成功200条,失败0条.'").toInt(), reports);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM ypRk").toInt(), 200 * reports);
        EXPECT_EQ(db::scalar("SELECT IFNULL(sum(入库数量), 0) FROM ypRk").toDouble(), 300.0 * reports);
        // Each line's total is its quantity times its price to the last decimal, paid in full.
        EXPECT_EQ(db::scalar("SELECT count(*) FROM ypRk WHERE 合计 = 15.0000015 AND 已付金额 = 合计 AND 欠款金额 = 0").toInt(),
                  200 * reports);
        return reports;
    });
    // The kills fell inside imports as well as after them.
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    std::printf("%d runs, %d inside an import, %d after a save: %d imports committed\n", r.kills, r.inside, r.grew, r.saved);
}
