// Writes income and expense entries one after another, each naming a counterpart that is not a
// partner yet (so each save adds the partner and the entry), in the program folder given, until
// it is killed: ledgerloop <folder>. Writes "ready" once the database is open and
// "saved" after each entry.
#include "platform/database.h"
#include "sales/ledger.h"
#include "shopstart.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    int next = db::scalar(QStringLiteral("SELECT count(*) FROM zjsz")).toInt();
    shopstart::ready();
    for (;;) {
        ++next;
        ledger::add({QStringLiteral("房租(经营支出)"), QStringLiteral("单位%1").arg(next), QStringLiteral("超级用户"),
                     QDate(2026, 12, 12), QStringLiteral("10"), QStringLiteral("第%1笔").arg(next)});
        shopstart::saved();
    }
}
