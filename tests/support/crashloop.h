// Crash tests: a helper process beside the test writes the books in a loop and is killed
// (SIGKILL, as a power cut) at a random moment, again and again; after every kill the file must
// be sound and the books must agree.
#pragma once
#include "platform/database.h"
#include "platform/dbfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include <csignal>

namespace crashloop {

struct Runs {
    int kills = 0;  // how often the helper was killed
    int grew = 0;   // kills after which more was saved than after the kill before
    int saved = 0;  // what `check` counted after the last kill
};

// Starts the helper `program` with `args` `runs` times and kills it 0 to `maxDelayUs` after
// it says "ready" (and then `alsoWaitFor`, when given: a helper that is slow to start on a busy
// machine says when its first save is done, so that the kills still fall in the work). After each kill the database is opened, its integrity checked and `check`
// run on it (its expectations recorded on the test; it returns a count of what was saved),
// then closed again. Stops at the first failure, with the run named.
inline Runs killRepeatedly(const QString &program, const QStringList &args, int runs, int maxDelayUs, quint32 seed,
                           const std::function<int()> &check, const QByteArray &alsoWaitFor = {})
{
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath(program);
    QRandomGenerator random(seed);
    Runs r;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        p.start(helper, args);
        [&] {
            ASSERT_TRUE(p.waitForStarted(10000));
            ASSERT_TRUE(p.waitForReadyRead(10000)) << "run " << run << p.readAllStandardError().toStdString();
            ASSERT_EQ(p.readLine().trimmed(), "ready");
            if (alsoWaitFor.isEmpty())
                return;
            while (!p.canReadLine())
                ASSERT_TRUE(p.waitForReadyRead(10000)) << "run " << run << ": no " << alsoWaitFor.constData();
            ASSERT_EQ(p.readLine().trimmed(), alsoWaitFor);
        }();
        if (::testing::Test::HasFatalFailure())
            return r;
        QThread::usleep(random.bounded(maxDelayUs));
        ::kill(p.processId(), SIGKILL);
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "run " << run << " ended by itself: "
                                                       << p.readAllStandardError().toStdString();
        ++r.kills;
        if (!db::open(dbfile::databasePath())) {
            ADD_FAILURE() << "the database does not open after run " << run;
            return r;
        }
        EXPECT_EQ(db::scalar("PRAGMA integrity_check").toString(), "ok");
        const int now = check();
        db::close();
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "after run " << run;
            return r;
        }
        r.grew += now > r.saved;
        r.saved = now;
    }
    return r;
}

}
