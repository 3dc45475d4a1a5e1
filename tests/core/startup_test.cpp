// The start's preparation of the database: an empty file, the progress window of a long start.
#include "core/schema.h"
#include "core/startup.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "support/fixture.h"
#include "widgets/startprogress.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

using StartupTest = ProgramFolderTest;

TEST_F(StartupTest, AnEmptyDatabaseFileCountsAsNone)
{
    QFile(dbfile::databasePath()).open(QIODevice::WriteOnly);
    const startup::StartResult start = startup::programStart();
    ASSERT_TRUE(start.databaseReady);
    EXPECT_TRUE(start.created);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM hydjsz").toInt(), 6);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX").toInt(), 2);
    EXPECT_TRUE(ui->shown.isEmpty());
}

TEST_F(StartupTest, ALongStartShowsAMovingProgressWindowThatGoesBeforeTheLogin)
{
    // A shop whose file lacks the program's indexes over many lines: they are built at start.
    createDatabase();
    db::Transaction tx;
    for (int i = 0; i < 20000; ++i)
        db::exec("INSERT INTO ypRk (商品编码, 商品规格, 商品大类, 商品名称, 入库数量, 单据号) VALUES (?, '500ML', '饮料', '绿茶', 1, ?)",
                 {QString::number(690000000 + i), QString::number(i)});
    tx.commit();
    for (const char *index : {"ix_ypRk_stock", "ix_ypRk_supplier"})
        db::exec(QStringLiteral("DROP INDEX %1").arg(QString::fromUtf8(index)));
    db::close();
    dbfile::StampFileMagic(dbfile::databasePath());

    // What the screen shows while the start works: the event loop keeps running for it.
    int turnsShown = 0;
    QString caption;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<StartProgressWindow *>(w) && w->isVisible()) {
                ++turnsShown;
                caption = w->windowTitle();
            }
    });
    watch.start(0);
    StartProgress::setDefaultDelayMs(0);
    StartProgress::setPumpIntervalMs(0);
    const startup::StartResult start = startup::programStart();
    StartProgress::setPumpIntervalMs(-1);
    watch.stop();

    ASSERT_TRUE(start.databaseReady);
    EXPECT_GT(turnsShown, 1);
    EXPECT_EQ(caption, startup::programTitle());
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<StartProgressWindow *>(w)) << "the window outlives the start";
    EXPECT_EQ(db::scalar("SELECT count(*) FROM sqlite_master WHERE name = 'ix_ypRk_stock'").toInt(), 1);
}

// A new accounting period killed while it wrote its copy of the database leaves the copy's
// .part and journal behind: the next start removes them, and only them.
TEST_F(StartupTest, UnfinishedCopiesOfANewPeriodAreRemovedAtStart)
{
    createDatabase();
    db::close();
    auto put = [&](const QString &name) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("copy");
    };
    const QStringList unfinished = {"dbOffice-新建账套前-20261212-093000.db.part", "dbOffice-新建账套前-20261212-093000.db.part-journal",
                                    "dbOffice-新建账套前-20261101-080000.db.part-journal"};
    const QStringList kept = {"dbOffice-新建账套前-20261201-080000.db", "dbOffice-新建账套前-20261201-080000.db-journal",
                              "dbOffice-新建账套前-备份.db.part", "dbOffice.db.part", "我的dbOffice-新建账套前-20261212-093000.db.part",
                              "filename.ini"};
    for (const QString &name : unfinished + kept)
        put(name);
    const startup::StartResult start = startup::programStart();
    ASSERT_TRUE(start.databaseReady);
    for (const QString &name : unfinished)
        EXPECT_FALSE(QFile::exists(file(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(file(name))) << name.toStdString();
    EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX").toInt(), 2); // the shop's own database is as it was
}
