// Crash tests: a helper process beside the test writes the books in a loop and is killed
// (SIGKILL, as a power cut) again and again; after every kill the file must be sound and the
// books must agree. The kills are placed by what the helper says of its own progress, never by
// the wall clock alone, so that they fall inside its saves and after them however busy the
// machine is: at a step of the database engine the test picks, anywhere or inside a transaction
// (the helper stops there and says whether a transaction is open), or at a random moment within
// the time the helper's first save took (which covers the moments inside the engine's own
// commit).
#pragma once
#include "platform/database.h"
#include "platform/dbfile.h"
#include "support/events.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include <csignal>

namespace crashloop {

// How long the test waits for a helper to start, say its next word or end.
using events::PatienceMs;

// Where a helper stops to be killed: at a step of the engine, or at a step taken inside a
// transaction, counted from its "ready" (0: not there).
struct Stop {
    qint64 atStep = 0;
    qint64 atStepInside = 0;
};

// One start of a helper (a program beside the test), and what it says of its progress.
class Helper {
public:
    Helper(const QString &program, const QStringList &args, Stop stop = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CRASHLOOP_STOP_AT"), QString::number(stop.atStep));
        env.insert(QStringLiteral("CRASHLOOP_STOP_INSIDE_AT"), QString::number(stop.atStepInside));
        m_process.setProcessEnvironment(env);
        m_process.start(QDir(QCoreApplication::applicationDirPath()).filePath(program), args);
        m_process.waitForStarted(PatienceMs);
    }
    ~Helper()
    {
        if (m_process.state() != QProcess::NotRunning)
            kill();
    }
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    // Reads what the helper says until a line that begins with `word`, and returns that line
    // (empty when the helper ended without saying it). Its reports of saves are taken in on
    // the way.
    QByteArray waitFor(const QByteArray &word)
    {
        for (;;) {
            const QByteArray line = next();
            if (line.isEmpty() || line.startsWith(word))
                return line;
        }
    }

    // Kills the helper (SIGKILL) unless it has ended, waits for its end and takes in what it
    // said before.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning && m_process.processId() > 0)
            ::kill(pid_t(m_process.processId()), SIGKILL);
        end();
    }

    // Waits for the helper to end by itself, taking in what it says.
    void end()
    {
        m_process.waitForFinished(PatienceMs);
        while (!next().isEmpty()) {
        }
    }

    qint64 processId() const { return m_process.processId(); }
    bool killed() const { return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit; }
    bool endedWell() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    std::string errors() { return m_process.readAllStandardError().toStdString(); }

    // What its last "saved" report said: saves since "ready", the engine's steps (and those
    // inside a transaction) and the microseconds since then.
    int saves = 0;
    qint64 steps = 0;
    qint64 insideSteps = 0;
    qint64 micros = 0;
    // The microseconds its first save of this start took.
    qint64 firstSaveMicros = 0;

private:
    QByteArray next()
    {
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(PatienceMs)) {
                // What came after the last full line, if anything, is a line too.
                const QByteArray rest = m_process.readAll().trimmed();
                if (!rest.isEmpty())
                    return take(rest);
                return {};
            }
        }
        return take(m_process.readLine().trimmed());
    }

    QByteArray take(const QByteArray &line)
    {
        if (line.startsWith("saved ")) {
            const QList<QByteArray> words = line.split(' ');
            ++saves;
            steps = words.value(1).toLongLong();
            insideSteps = words.value(2).toLongLong();
            micros = words.value(3).toLongLong();
            if (saves == 1)
                firstSaveMicros = micros;
        }
        return line;
    }

    QProcess m_process;
};

struct Runs {
    int kills = 0;  // how often the helper was killed
    int grew = 0;   // kills after which more was saved than after the kill before
    int inside = 0; // kills at a step where the helper had a transaction open
    int saved = 0;  // what `check` counted after the last kill
};

// Starts the helper `program` with `args` `runs` times and kills it each time, in turn: at a
// random moment within twice the time its first save took, at a step picked at random within its
// next three saves, or at a step inside a transaction picked the same way (as far as earlier runs
// have shown how many steps a save takes). After each kill the database is opened, its integrity
// checked and `check` run on it (its expectations recorded on the test; it returns a count of
// what was saved), then closed again. Stops at the first failure, with the run named.
inline Runs killRepeatedly(const QString &program, const QStringList &args, int runs, quint32 seed, const std::function<int()> &check)
{
    QRandomGenerator random(seed);
    Runs r;
    qint64 stepsPerSave = 0, insideStepsPerSave = 0;
    for (int run = 0; run < runs; ++run) {
        Stop stop;
        if (run % 3 == 1 && stepsPerSave > 0)
            stop.atStep = 1 + random.bounded(3 * stepsPerSave);
        else if (run % 3 == 2 && insideStepsPerSave > 0)
            stop.atStepInside = 1 + random.bounded(3 * insideStepsPerSave);
        const bool atStep = stop.atStep > 0 || stop.atStepInside > 0;
        Helper helper(program, args, stop);
        if (helper.waitFor("ready") != "ready") {
            ADD_FAILURE() << "run " << run << ": the helper did not start: " << helper.errors();
            return r;
        }
        if (atStep) {
            const QByteArray stopped = helper.waitFor("stopped");
            if (stopped.isEmpty()) {
                ADD_FAILURE() << "run " << run << ": the helper ended before its step: " << helper.errors();
                return r;
            }
            r.inside += stopped == "stopped inside";
        } else {
            if (helper.waitFor("saved").isEmpty()) {
                ADD_FAILURE() << "run " << run << ": the helper ended before its first save: " << helper.errors();
                return r;
            }
            QThread::usleep(ulong(random.bounded(2 * helper.firstSaveMicros + 1)));
        }
        helper.kill();
        if (!helper.killed()) {
            ADD_FAILURE() << "run " << run << " ended by itself: " << helper.errors();
            return r;
        }
        ++r.kills;
        if (helper.saves > 0) {
            stepsPerSave = std::max<qint64>(1, helper.steps / helper.saves);
            insideStepsPerSave = std::max<qint64>(1, helper.insideSteps / helper.saves);
        }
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
