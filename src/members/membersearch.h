// The member search of member management and the member picker: the members whose name,
// card, address, sex, job, web address, memo, company, telephone or mobile contains the text
// as typed (letters A to Z without regard to case, every other character as it is: exactly
// what a LIKE '%text%' on each of them finds). It reads one text per member kept beside the
// member rows; a text of three characters or more whose rarest three-character piece few
// members hold is looked up in their trigram index first.
#pragma once
#include "widgets/listmodel.h"

#include <QString>
#include <QVariantList>

namespace membersearch {

// At most this many members hold the rarest piece of a text that goes through the trigram
// index; a more common text reads every member's text once, which costs less then.
inline constexpr int IndexedAtMost = 4000;
// A search that reads every member's text counts them this many member ids at a time, one
// slice per turn of the event loop, so that the next key is taken between two slices.
inline constexpr int SliceIds = 20000;

struct Statement {
    QString sql;
    QVariantList values;
    bool indexed = false; // through the trigram index
    // count(*) and the sum of the stored values of the members found, from the search's own
    // texts alone.
    QString totalsSql;
    QVariantList totalsValues;
    // The same, sliced by member id when the search reads every member's text.
    QString slicedTotalsSql;
    QVariantList sliceBounds;
    // What the list is loaded with for its count and sum.
    ListModel::Totals totals() const { return {totalsSql, totalsValues, slicedTotalsSql, sliceBounds}; }
};
// The list's statement: `columns` is its select over HYXX ("SELECT PeoHYId AS …, PeoHYczje AS
// 储值金额, … FROM HYXX", unqualified columns), turned into a select of the members found,
// in the order of their ids; the stored value comes from the search's own copy, so the
// list's count and sum read nothing else.
Statement statement(const QString &columns, const QString &text, int sliceIds = SliceIds);

}
