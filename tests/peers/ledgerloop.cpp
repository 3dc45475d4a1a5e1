// Writes income and expense entries one after another, each naming a counterpart that is not a
// partner yet (so each save adds the partner and the entry), in the program folder given, until
// it is killed: ledgerloop <folder>. Writes "ready" once the database is open.
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "sales/ledger.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ProgramFolder::setPath(QString::fromLocal8Bit(argv[1]));
    if (!db::open(dbfile::databasePath()))
        return 1;
    int next = db::scalar(QStringLiteral("SELECT count(*) FROM zjsz")).toInt();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        ++next;
        ledger::add({QStringLiteral("房租(经营支出)"), QStringLiteral("单位%1").arg(next), QStringLiteral("超级用户"),
                     QDate(2026, 12, 12), QStringLiteral("10"), QStringLiteral("第%1笔").arg(next)});
    }
}
