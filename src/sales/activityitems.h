// The items of the income and expense journal (table hdmc): each a name under one of six
// fixed types. The journal keeps an item's text as it was chosen, so changing or removing an
// item never touches the entries that name it.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace activityitems {

// "经营支出", "经营收入", "日常支出", "日常收入", "银行支出", "银行存入".
QStringList types();
// The tree's root: every type.
inline const QString AllTypes = QStringLiteral("全部类别");

// The longest name and note the table holds.
inline constexpr int NameLength = 20;
inline constexpr int NoteLength = 50;

// The list the item window shows: id, 活动名称, 活动类型, 备注 of every item, of one type (a
// text not in types() for all), or whose name contains `search`.
struct List {
    QString sql;
    QVariantList values;
};
List ofType(const QString &type);
List named(const QString &search);

// Whether an item of this name and type exists.
bool exists(const QString &name, const QString &type);

// Adds or rewrites one item; the name is trimmed. AppError("数据处理失败！") for a name or
// note longer than the table holds or a failed write. add returns the new id.
qint64 add(const QString &type, const QString &name, const QString &note);
void update(qint64 id, const QString &type, const QString &name, const QString &note);
// Removes the items, all or none.
void remove(const QList<qint64> &ids);

// "name(type)" of every item, as the journal's item boxes offer them.
QStringList pickTexts();
// The types that have items.
QStringList typesInUse();

}
