#include "platform/database.h"
#include "platform/dbfile.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

namespace {

class ImportCrashTest : public ProgramFolderTest {};

}

// A helper imports a 200-line purchase workbook again and again and is killed (SIGKILL, as a
// power cut) at a random moment; after every kill the books hold whole imports only: 200 lines
// and one report row for each, never a part of one.
TEST_F(ImportCrashTest, AKilledImportLeavesWholeImportsOnly)
{
    createDatabase();
    db::close();
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath("importloop");
    const int runs = qMax(60, qEnvironmentVariableIntValue("IMPORT_CRASH_RUNS"));
    QRandomGenerator random(20261212);
    int imports = 0, grew = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        p.start(helper, {folder.path()});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(p.waitForReadyRead(10000)) << "run " << run;
        ASSERT_EQ(p.readLine().trimmed(), "ready");
        QThread::usleep(random.bounded(60000));
        ::kill(p.processId(), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "run " << run << " ended by itself: " << p.readAllStandardError().toStdString();

        ASSERT_TRUE(db::open(dbfile::databasePath()));
        EXPECT_EQ(db::scalar("PRAGMA integrity_check").toString(), "ok");
        const int reports = db::scalar("SELECT count(*) FROM DRBG").toInt();
        EXPECT_EQ(db::scalar("SELECT count(*) FROM DRBG WHERE 导入报告 LIKE '%文件,成功200条,失败0条.'").toInt(), reports);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM ypRk").toInt(), 200 * reports);
        EXPECT_EQ(db::scalar("SELECT IFNULL(sum(入库数量), 0) FROM ypRk").toDouble(), 200.0 * reports);
        EXPECT_EQ(db::scalar("SELECT IFNULL(sum(合计), 0) FROM ypRk").toDouble(), 2000.0 * reports);
        db::close();
        if (HasFailure())
            FAIL() << "after run " << run;
        grew += reports > imports;
        imports = reports;
    }
    EXPECT_GT(grew, runs / 4);
    std::printf("%d runs: %d imports committed\n", runs, imports);
}
