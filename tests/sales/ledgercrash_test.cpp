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
    const crashloop::Runs r = crashloop::killRepeatedly("ledgerloop", {folder.path()}, runs, 20261212, [] {
        const int entries = db::scalar("SELECT count(*) FROM zjsz").toInt();
        EXPECT_EQ(db::scalar("SELECT count(*) FROM KhGHS WHERE Peotype = '3'").toInt(), entries);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM zjsz z WHERE NOT EXISTS "
                             "(SELECT 1 FROM KhGHS k WHERE k.Peocode = z.往来单位 AND k.Peotype = '3')").toInt(), 0);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM zjsz WHERE 金额 <> -10").toInt(), 0);
        return entries;
    });
    // The kills fell inside saves as well as after them.
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    std::printf("%d runs, %d inside a save, %d after a save: %d entries saved\n", r.kills, r.inside, r.grew, r.saved);
}
