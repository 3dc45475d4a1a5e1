// The income and expense journal (table zjsz): entries naming an item, a counterpart, a
// handler, a date and an amount. An entry is an expense exactly when its item text contains
// "支出": its amount is stored negated and shown positive again. A counterpart not yet among
// the partners is added to them (kind 3) with the entry, in one transaction.
#pragma once
#include "widgets/periodfilter.h"
#include "widgets/sqlcondition.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ledger {

// The longest texts the journal holds: item and counterpart 30, handler 30, note 35; a
// counterpart that becomes a partner holds at most the partners' 20.
inline constexpr int ItemLength = 30;
inline constexpr int CounterpartLength = 30;
inline constexpr int HandlerLength = 30;
inline constexpr int NoteLength = 35;
inline constexpr int PartnerLength = 20;

bool isExpense(const QString &item);
// The amount as stored for an amount as typed, and back.
double storedAmount(const QString &item, double typed);
double shownAmount(const QString &item, double stored);

// An entry as the operator typed it (texts trimmed by the save).
struct Entry {
    QString item;
    QString counterpart;
    QString handler;
    QDate date;
    QString amount; // as typed
    QString note;
    // The amount the entry stores, as shown (an expense positive), while the amount box still
    // shows it: it goes back exactly as stored, whatever its decimals.
    std::optional<double> storedAmount;
};

// Checks an entry as the page does: AppError with "活动名称不能为空！", "日期不能为空！" or
// "金额有误,应为数字！" (or the decimals the amount takes); the amount as typed when it is
// sound, the stored one while the box still shows it.
double checkEntry(const Entry &e);
// Writes a new entry (and its new counterpart) in one transaction; returns its id. AppError
// with the check's message, or "数据处理失败！" for a text longer than its column or a failed
// write (nothing is written then).
qint64 add(const Entry &e);
// Rewrites the entry `id` the same way.
void update(qint64 id, const Entry &e);
// Removes the entries, all or none.
void remove(const QList<qint64> &ids);

// The counterparts among the partners (kind 3), and those with the journal's own.
QStringList counterparts();
QStringList counterpartsWithJournal();

// The list: every entry (the operator's own only, when `ownerName` is given), newest first.
inline const QString ListColumns = QStringLiteral("SELECT ID, 日期, 活动名称, 往来单位, 金额, 经手人, 备注 FROM zjsz");
SqlCondition ownRecords(const QString &ownerName);
QString listStatement(const SqlCondition &where);

// What the search looks for.
enum class Kind { Income = 0, Expense = 1, Both = 2, Item = 3, Type = 4 };
struct Search {
    period::DateRange range;
    QString counterpart;
    QString handler;
    Kind kind = Kind::Both;
    QString item; // Kind::Item
    QString type; // Kind::Type
    QString ownerName; // not empty: the operator's own entries only
};
SqlCondition searchCondition(const Search &s);
// One row per item with its sum (column 金额), for the first three kinds.
QString groupedStatement(const SqlCondition &where);

}
