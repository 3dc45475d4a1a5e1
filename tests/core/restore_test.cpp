// Putting a backup in place of the data, cut off between its steps.
#include "core/startup.h"
#include "platform/database.h"
#include "platform/dbbackup.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "support/fixture.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {
// Handed to both restoreFrom calls below.
const QStringList Tables{QStringLiteral("userinfo"), QStringLiteral("HYXX"), QStringLiteral("spxx")};

// Tells which data are open. The live file holds both rows with 'old' inserted last, while the
// backup ends at 'restored', so the highest ID decides.
QString marker() { return db::scalar("SELECT 短信内容 FROM cydx ORDER BY ID DESC LIMIT 1").toString(); }
}

class RestoreTest : public ProgramFolderTest {
protected:
    // The hook outlives a test, so it is cleared here even when a test ends early; otherwise it
    // could throw inside a later one.
    void TearDown() override
    {
        dbbackup::setRestoreStepHook({});
        ProgramFolderTest::TearDown();
    }

    // A shop in `home` whose data say "old", and a backup beside it that says "restored".
    QString shopWithBackup(const QString &home)
    {
        QDir().mkpath(home);
        ProgramFolder::setPath(home);
        createDatabase();
        // The order of insert, backup, insert makes the two files differ: the backup's last row is
        // 'restored', the live file's is 'old'.
        db::exec("INSERT INTO cydx (短信内容) VALUES ('restored')");
        const QString backup = home + QStringLiteral("/backup.db");
        EXPECT_TRUE(dbbackup::backupTo(backup));
        db::exec("INSERT INTO cydx (短信内容) VALUES ('old')");
        return backup;
    }
};

TEST_F(RestoreTest, ARestoreCutOffBetweenItsStepsLeavesTheOldDataOrTheRestoredData)
{
    for (int stop = 1; stop <= 5; ++stop) { // 5: not cut off at all
        // Each pass has a folder of its own, so nothing a cut-off restore leaves behind reaches
        // the next one.
        const QString home = file(QStringLiteral("shop%1").arg(stop));
        const QString backup = shopWithBackup(home);
        const QString kept = home + QStringLiteral("/kept.bak");
        // Throwing from the hook leaves restoreFrom at that very step, so the steps after it do
        // not run.
        dbbackup::setRestoreStepHook([stop](int step) {
            if (step == stop)
                throw std::runtime_error("power cut");
        });
        bool restored = false;
        try {
            restored = dbbackup::restoreFrom(backup, Tables, kept);
        } catch (const std::runtime_error &) {
        }
        dbbackup::setRestoreStepHook({});
        // An exception skips the assignment, so restored stays false for stops 1 to 4.
        EXPECT_EQ(restored, stop == 5);
        db::close(); // the process is gone: nothing more is written
        // QFileInfo gives size 0 for a missing file too, so this rules out both a lost and an
        // empty database.
        EXPECT_GT(QFileInfo(dbfile::databasePath()).size(), 0) << "cut after step " << stop;

        // The next start finds one or the other, whole.
        const startup::StartResult start = startup::programStart();
        ASSERT_TRUE(start.databaseReady) << "cut after step " << stop;
        // A newly created database would also be ready, but with the shop's data gone.
        EXPECT_FALSE(start.created);
        // A cut after steps 1 to 3 leaves the old data; from step 4 on the backup is in place.
        EXPECT_EQ(marker(), stop >= 4 ? QStringLiteral("restored") : QStringLiteral("old")) << "cut after step " << stop;
        db::close();
    }
    EXPECT_TRUE(ui->shown.isEmpty()) << ui->lastText().toStdString();
}

TEST_F(RestoreTest, TheReplacedDataAreKeptAndABadFileChangesNothing)
{
    const QString home = file(QStringLiteral("shop"));
    const QString backup = shopWithBackup(home);
    const QString kept = home + QStringLiteral("/kept.bak");

    // Large enough not to count as empty, so it must be refused for its content.
    QFile junk(home + QStringLiteral("/junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    QString error;
    EXPECT_FALSE(dbbackup::restoreFrom(junk.fileName(), Tables, kept, &error));
    EXPECT_EQ(error, QStringLiteral("不是数据库文件"));
    EXPECT_EQ(marker(), QStringLiteral("old"));

    ASSERT_TRUE(dbbackup::restoreFrom(backup, Tables, kept, &error)) << error.toStdString();
    EXPECT_EQ(marker(), QStringLiteral("restored"));
    db::close();
    // The kept copy is opened as a database itself, which shows it is usable and not merely
    // present.
    ASSERT_TRUE(db::open(kept));
    EXPECT_EQ(marker(), QStringLiteral("old"));
}
