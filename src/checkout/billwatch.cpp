/*
 * Records the earlier state of each bill header that is written while a watch lives, using
 * temporary triggers on ypckfb that fill the table bill_before. The first BillWatch creates the
 * table and triggers, further ones share them, and the last one to go removes the triggers and
 * empties the notes. written compares the notes with the table as it is now, while before returns
 * SQL that reads the old rows. Both need a live watch when their SQL runs.
 */
#include "checkout/billwatch.h"

#include "core/schema.h"
#include "platform/database.h"

#include <QSqlQuery>
#include <cstdio>

namespace billwatch {
namespace {

const QString Notes = QStringLiteral("temp.bill_before");
int watching = 0; // watches alive; the notes are kept from the first to the last

QStringList columns()
{
    QStringList out;
    // ID is left out because the notes table declares it separately as its key.
    for (const schema::Column &c : schema::find(QStringLiteral("ypckfb"))->columns)
        if (c.name != QLatin1String("ID"))
            out << c.name;
    return out;
}

void start()
{
    QStringList defs{QStringLiteral("ID INTEGER PRIMARY KEY"), QStringLiteral("existed INTEGER")};
    for (const schema::Column &c : schema::find(QStringLiteral("ypckfb"))->columns)
        if (c.name != QLatin1String("ID"))
            defs << schema::columnDefinition(c);
    // stop only empties this table and leaves it in place, so a later watch finds it already
    // there.
    db::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS bill_before (%1)").arg(defs.join(QStringLiteral(", "))));
    db::exec(QStringLiteral("DELETE FROM ") + Notes);
    QStringList quoted, old;
    // Both lists are built in one pass so that each column lines up with its OLD value in the
    // triggers.
    for (const QString &c : columns()) {
        quoted << db::quoteName(c);
        old << QStringLiteral("OLD.") + db::quoteName(c);
    }
    // The first change of a bill keeps its row as it was; later ones change nothing here.
    const QString noted = QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM bill_before WHERE ID = %1.ID); END");
    // A new bill is noted with existed 0 and no old values. If it is updated later in the same
    // watch, the NOT EXISTS test finds its ID and the note stays as it is.
    db::exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS bill_watch_insert AFTER INSERT ON ypckfb BEGIN "
                            "INSERT INTO bill_before (ID, existed) SELECT NEW.ID, 0") + noted.arg(QStringLiteral("NEW")));
    for (const char *event : {"update", "delete"})
        db::exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS bill_watch_%1 AFTER %2 ON ypckfb BEGIN "
                                "INSERT INTO bill_before (ID, existed, %3) SELECT OLD.ID, 1, %4")
                         .arg(QString::fromLatin1(event), QString::fromLatin1(event).toUpper(), quoted.join(QLatin1Char(',')),
                              old.join(QLatin1Char(','))) +
                 noted.arg(QStringLiteral("OLD")));
}

void stop()
{
    // This runs from the destructor, where an escaping exception would end the program, so a
    // failure is only logged.
    try {
        for (const char *event : {"insert", "update", "delete"})
            db::exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.bill_watch_") + QString::fromLatin1(event));
        db::exec(QStringLiteral("DELETE FROM ") + Notes);
    } catch (const std::exception &e) {
        // Left in place, the notes cost a row per bill written until the next watch.
        std::fprintf(stderr, "bill watch not ended: %s\n", e.what());
    }
}

}

BillWatch::BillWatch()
{
    if (watching++ == 0) {
        try {
            start();
        } catch (...) {
            // The destructor does not run when the constructor throws, so the count is taken back
            // here; otherwise the next watch would skip start.
            --watching;
            throw;
        }
    }
}

BillWatch::~BillWatch()
{
    if (--watching == 0)
        stop();
}

QList<Written> BillWatch::written() const
{
    QList<Written> out;
    // The left join keeps deleted bills, whose y columns are NULL and give exists = false. A bill
    // whose total went from 100 to 80 has total 100 and newTotal 80.
    QSqlQuery q = db::exec(QStringLiteral("SELECT b.ID, b.existed, b.客户, b.总金额, b.欠款金额, y.ID IS NOT NULL, y.客户, y.总金额, y.欠款金额 "
                                          "FROM bill_before AS b LEFT JOIN main.ypckfb AS y ON y.ID = b.ID ORDER BY b.ID"));
    while (q.next()) {
        Written w;
        w.id = q.value(0).toLongLong();
        w.existed = q.value(1).toInt() != 0;
        w.card = q.value(2).toString();
        w.total = q.value(3).toDouble();
        w.debt = q.value(4).toDouble();
        w.exists = q.value(5).toInt() != 0;
        w.newCard = q.value(6).toString();
        w.newTotal = q.value(7).toDouble();
        w.newDebt = q.value(8).toDouble();
        out << w;
    }
    return out;
}

QString BillWatch::before()
{
    QStringList quoted;
    for (const QString &c : columns())
        quoted << db::quoteName(c);
    // Bills created during the watch are left out, as they have no earlier row.
    return QStringLiteral("SELECT ID, %1 FROM %2 WHERE existed").arg(quoted.join(QLatin1Char(',')), Notes);
}

}
