/*
 * Reads and writes the partners of all kinds in the one table KhGHS, where Peotype keeps the kinds
 * apart. add and update share one column list and one value list, which must stay in the same
 * order. Neither of them checks the short name: callers ask nameTaken first, and only ensure does
 * both in one call. listQuery runs nothing; it returns a statement with its values for a grid to
 * load.
 */
#include "goods/partners.h"

#include "platform/database.h"
#include "widgets/sqlcondition.h"

#include <QSqlQuery>

namespace {

// The columns a form writes, in the order of Partner's fields.
const char *const Columns[] = {"Peocode", "PeoContPeoname", "PeoCompanyname", "PeoTel", "Peomobil",
                               "PeoEmail", "Peofax", "Peowww", "Peopostcode", "PeoQQ",
                               "PeoAddr", "PeoMemo", "Peosex", "Peojob", "Peoywy"};

// The text columns a search looks in.
const char *const Searched[] = {"Peocode", "PeoTel", "Peomobil", "PeoEmail", "Peosex",
                                "Peojob", "Peofax", "PeoQQ", "PeoContPeoname", "PeoCompanyname",
                                "PeoAddr", "Peopostcode", "Peowww", "Peoywy", "PeoMemo"};

// The values are bound by position, so this order must be that of Columns, fifteen of each. Two
// entries swapped in only one of the lists would store, say, the fax as the web address.
QVariantList textValues(const partners::Partner &p)
{
    QVariantList out;
    for (const QString *t : {&p.shortName, &p.contact, &p.company, &p.tel, &p.mobile, &p.email, &p.fax, &p.www,
                             &p.postcode, &p.qq, &p.address, &p.memo, &p.sex, &p.job, &p.handler})
        out << t->trimmed();
    return out;
}

}

QString partners::typeWord(int type)
{
    switch (type) {
    case Supplier:
        return QStringLiteral("供货商");
    case Counterpart:
        return QStringLiteral("往来单位");
    // An unknown number counts as a customer, as an unknown word does in typeOfWord, so the two
    // functions agree.
    default:
        return QStringLiteral("客户");
    }
}

int partners::typeOfWord(const QString &word)
{
    if (word == QStringLiteral("供货商"))
        return Supplier;
    if (word == QStringLiteral("往来单位"))
        return Counterpart;
    return Customer;
}

// One file for each kind, so widths and order set for suppliers do not alter the customers' list.
QString partners::layoutFile(int type)
{
    switch (type) {
    case Supplier:
        return QStringLiteral("ghscolumn.ini");
    case Counterpart:
        return QStringLiteral("wldwcolumn.ini");
    default:
        return QStringLiteral("khcolumn.ini");
    }
}

bool partners::ensure(int type, const QString &shortName)
{
    if (shortName.isEmpty() || nameTaken(type, shortName))
        return false;
    // Only the name and the kind are written; the rest of the row can be filled in later through
    // update.
    db::exec(QStringLiteral("INSERT INTO KhGHS (Peocode, Peotype) VALUES (?, ?)"), {shortName, QString::number(type)});
    return true;
}

bool partners::nameTaken(int type, const QString &shortName, std::optional<qint64> exceptId)
{
    // The name is unique within its kind only: a supplier and a customer may both be called "A".
    // The kind is bound as text, here and in the other statements.
    QString sql = QStringLiteral("SELECT count(*) FROM KhGHS WHERE Peocode = ? AND Peotype = ?");
    QVariantList values{shortName.trimmed(), QString::number(type)};
    if (exceptId) {
        sql += QStringLiteral(" AND PeoId <> ?");
        values << *exceptId;
    }
    return db::scalar(sql, values).toInt() > 0;
}

qint64 partners::add(int type, const Partner &partner)
{
    QStringList columns;
    for (const char *c : Columns)
        columns << QLatin1String(c);
    QVariantList values = textValues(partner);
    // The column and its value are added together, so names and values stay in step. Without a
    // tick, or for another kind, ishy is not named at all.
    if (type == Customer && partner.member) {
        columns << QStringLiteral("ishy");
        values << (*partner.member ? 1 : 0);
    }
    columns << QStringLiteral("Peotype");
    values << QString::number(type);
    // One mark for each column: 16 normally, 17 when ishy is written.
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO KhGHS (") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(") VALUES (") + marks + QStringLiteral(")"),
                           values);
    return q.lastInsertId().toLongLong();
}

bool partners::update(qint64 id, int type, const Partner &partner)
{
    QStringList sets;
    for (const char *c : Columns)
        sets << QLatin1String(c) + QStringLiteral(" = ?");
    QVariantList values = textValues(partner);
    if (type == Customer && partner.member) {
        sets << QStringLiteral("ishy = ?");
        values << (*partner.member ? 1 : 0);
    }
    // These two come last because their marks stand in the WHERE part, after all the SET marks.
    values << id << QString::number(type);
    QSqlQuery q = db::exec(QStringLiteral("UPDATE KhGHS SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE PeoId = ? AND Peotype = ?"),
                           values);
    // The kind is part of the condition, so an id that belongs to another kind changes nothing and
    // gives false.
    return q.numRowsAffected() > 0;
}

void partners::remove(const QList<qint64> &ids)
{
    // If a delete throws, commit is not reached. An id without a row deletes nothing and is no
    // error.
    db::Transaction tx;
    for (qint64 id : ids)
        db::exec(QStringLiteral("DELETE FROM KhGHS WHERE PeoId = ?"), {id});
    tx.commit();
}

QString partners::storedName(qint64 id)
{
    return db::scalar(QStringLiteral("SELECT Peocode FROM KhGHS WHERE PeoId = ?"), {id}).toString();
}

partners::ListQuery partners::listQuery(int type, const QString &search, bool membersOnly, const std::optional<QString> &ownerName)
{
    // The first text column is named after the kind, such as "客户简称", so whoever reads the list
    // must build the field name from the same word.
    const QString word = typeWord(type);
    QString sql = QStringLiteral("SELECT peoid, Peocode AS ") + db::quoteName(word + QStringLiteral("简称")) +
                  QStringLiteral(", PeoContPeoname AS 主联系人, ishy AS 是否会员, PeoTel AS 联系电话, Peomobil AS 手机, "
                                 "PeoEmail AS 电子邮箱, Peofax AS 传真, PeoCompanyname AS 公司名, PeoAddr AS 通讯地址, "
                                 "Peopostcode AS 邮编, Peosex AS 性别, Peojob AS 职务, PeoQQ AS QQMSN, Peowww AS 网址, "
                                 "Peoywy AS 业务员, PeoMemo AS 备注, peotype FROM KhGHS WHERE Peotype = ?");
    QVariantList values{QString::number(type)};
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        QStringList any;
        // Each searched column adds its own condition and values. The conditions are joined by OR
        // inside brackets; without them the OR would escape the Peotype condition and bring in
        // partners of other kinds.
        for (const char *c : Searched) {
            const SqlCondition like = SqlCondition::contains(QLatin1String(c), text);
            any << like.sql;
            values += like.values;
        }
        sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
    // A null ishy does not pass this comparison, so customers whose tick was never given are left
    // out too.
    if (type == Customer && membersOnly)
        sql += QStringLiteral(" AND ishy <> 0");
    // The values follow the order of the marks: kind, search texts, owner. A further condition has
    // to append its value at the matching place.
    if (ownerName) {
        sql += QStringLiteral(" AND Peoywy = ?");
        values << *ownerName;
    }
    sql += QStringLiteral(" ORDER BY peoid DESC");
    return {sql, values};
}
