/*
 * Moves a card number by running the same UPDATE over a fixed list of table columns inside one
 * transaction.
 */
#include "members/cardrename.h"

#include "platform/database.h"

void cardrename::renameCard(const QString &from, const QString &to)
{
    // An empty card would match the rows that name no card and hand them all to `to`.
    if (from.isEmpty())
        return;
    struct Place {
        const char *table;
        const char *column;
        const char *extra;
    };
    static const Place places[] = {
        {"hysdzpb", "PeoHYcode", ""},
        {"tx", "PeoHYcode", ""},
        {"hkjl", "PeoHYcode", " AND (HDLX IS NULL OR HDLX <> '还供货商款')"},
        {"ypckfb", "客户", ""},
        {"ypck", "客户", ""},
        {"JFZC", "会员卡号", ""},
        {"hycz", "会员卡号", ""},
        {"HYXX", "PeoHYJSR", ""}, // the members this member introduced
    };
    db::Transaction tx;
    for (const Place &p : places) {
        const QString column = db::quoteName(QString::fromUtf8(p.column));
        // `extra` is pasted in unquoted, so it may come only from the list above; card numbers are
        // bound.
        db::exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?%3")
                     .arg(db::quoteName(QString::fromUtf8(p.table)), column, QString::fromUtf8(p.extra)),
                 {to, from});
    }
    tx.commit();
}
