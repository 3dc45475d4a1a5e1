// A helper writing journal entries with new counterparts is killed (SIGKILL, as a power cut) at
// random moments; after every kill the file is sound and each entry has its partner and each
// new partner its entry.
#include "platform/database.h"
#include "support/crashloop.h"
#include "support/fixture.h"

class LedgerCrashTest : public ProgramFolderTest {};

TEST_F(LedgerCrashTest, AKilledEntryLeavesTheEntryWithItsNewCounterpartOrNeither)
{
    createDatabase();
    db::close();
    const int runs = qMax(40, qEnvironmentVariableIntValue("LEDGER_CRASH_RUNS"));
    const crashloop::Runs r = crashloop::killRepeatedly("ledgerloop", {folder.path()}, runs, 60000, 20261212, [] {
        const int entries = db::scalar("SELECT count(*) FROM zjsz").toInt();
        EXPECT_EQ(db::scalar("SELECT count(*) FROM KhGHS WHERE Peotype = '3'").toInt(), entries);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM zjsz z WHERE NOT EXISTS "
                             "(SELECT 1 FROM KhGHS k WHERE k.Peocode = z.往来单位 AND k.Peotype = '3')").toInt(), 0);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM zjsz WHERE 金额 <> -10").toInt(), 0);
        return entries;
    });
    EXPECT_GT(r.grew, runs / 3) << "the kills fell while the helper was working";
    std::printf("%d runs, %d entries saved\n", r.kills, r.saved);
}
