/*
 * Keeps a copy of a bill's lines in two tables, djxgkz for the bill and djxgkzmx for its lines,
 * and puts the lines back into ypck from it. store writes the copy once, restore replaces the
 * current lines with it and drops it, and prepareEdit and restoreInterrupted both go through
 * restore. Bill numbers are trimmed before use, so padded numbers find the same copy.
 */
#include "checkout/billedits.h"

#include "platform/clock.h"
#include "platform/database.h"

#include <QSqlQuery>

namespace {


// The oldest copy of the bill (there is one; the oldest is the bill before any edit).
QVariant copyOf(const QString &billNumber)
{
    // min() over no rows yields NULL, which is how isStored and restore recognise a bill without a
    // copy.
    return db::scalar(QStringLiteral("SELECT min(ID) FROM djxgkz WHERE 单据号 = ?"), {billNumber.trimmed()});
}

QString columnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::quoteName(c);
    return quoted.join(QStringLiteral(", "));
}

}

void billedits::prepareEdit(const QString &billNumber)
{
    const QString number = billNumber.trimmed();
    if (number.isEmpty())
        return;
    db::Transaction t;
    restore(number);
    // Pending lines go only when the bill has a header; without one they are left alone. A NULL
    // 是否出库 counts as pending. This runs after restore, so it also covers lines that came back from
    // the copy.
    if (db::scalar(QStringLiteral("SELECT 1 FROM ypckfb WHERE 单据号 = ? LIMIT 1"), {number}).isValid())
        db::exec(QStringLiteral("DELETE FROM ypck WHERE 单据号 = ? AND ifnull(是否出库, 0) = 0"), {number});
    t.commit();
}

void billedits::store(const QString &billNumber, const checkoutlines::Snapshot &snapshot)
{
    const QString number = billNumber.trimmed();
    db::Transaction t;
    if (isStored(number)) {
        t.commit();
        return;
    }
    QSqlQuery head = db::exec(QStringLiteral("INSERT INTO djxgkz (单据号, 开始时间) VALUES (?, ?)"),
                              {number, Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    const QVariant copy = head.lastInsertId();
    // One placeholder is for the copy's id and one for each column: three columns give VALUES (?,
    // ?, ?, ?). Each row must hold its values in the order of snapshot.columns.
    const QString sql = QStringLiteral("INSERT INTO djxgkzmx (快照号, ") + columnList(snapshot.columns) + QStringLiteral(") VALUES (?")
        + QStringLiteral(", ?").repeated(snapshot.columns.size()) + QStringLiteral(")");
    for (const QVariantList &row : snapshot.rows) {
        QVariantList values{copy};
        values << row;
        db::exec(sql, values);
    }
    t.commit();
}

bool billedits::isStored(const QString &billNumber) { return !copyOf(billNumber).isNull(); }

void billedits::drop(const QString &billNumber)
{
    db::Transaction t;
    // The lines go first, because they are found through the djxgkz row that the next statement
    // deletes.
    db::exec(QStringLiteral("DELETE FROM djxgkzmx WHERE 快照号 IN (SELECT ID FROM djxgkz WHERE 单据号 = ?)"), {billNumber.trimmed()});
    db::exec(QStringLiteral("DELETE FROM djxgkz WHERE 单据号 = ?"), {billNumber.trimmed()});
    t.commit();
}

void billedits::dropAll()
{
    db::Transaction t;
    db::exec(QStringLiteral("DELETE FROM djxgkzmx"));
    db::exec(QStringLiteral("DELETE FROM djxgkz"));
    t.commit();
}

bool billedits::restore(const QString &billNumber)
{
    const QString number = billNumber.trimmed();
    db::Transaction t;
    const QVariant copy = copyOf(number);
    if (copy.isNull())
        return false;
    const QString columns = columnList(checkoutlines::snapshotColumns());
    db::exec(QStringLiteral("DELETE FROM ypck WHERE 单据号 = ?"), {number});
    db::exec(QStringLiteral("INSERT INTO ypck (") + columns + QStringLiteral(") SELECT ") + columns
                 + QStringLiteral(" FROM djxgkzmx WHERE 快照号 = ? ORDER BY ID"),
             {copy});
    drop(number);
    t.commit();
    return true;
}

int billedits::restoreInterrupted()
{
    QStringList numbers;
    // The numbers are read out in full before any restore, since restore deletes from the table
    // this query reads.
    QSqlQuery q = db::exec(QStringLiteral("SELECT DISTINCT 单据号 FROM djxgkz"));
    while (q.next())
        numbers << q.value(0).toString();
    int restored = 0;
    for (const QString &number : numbers)
        restored += restore(number) ? 1 : 0;
    return restored;
}
