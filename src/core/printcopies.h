// The number of copies a print run makes ([Sys] topdysl): what a printer sensibly prints, one
// to 99. The print settings take no other count; a count stored otherwise (an older or a
// hand-made settings file) never starts a run without end.
#pragma once
#include <QString>
#include <optional>

namespace printcopies {

inline constexpr int Max = 99;

// The message of a count the print settings refuse.
QString refusal();
// A count the operator gives: whole digits from 1 to Max; none for anything else.
std::optional<int> parse(const QString &text);
// The copies a stored count gives a run: as stored from 1 to Max, none for 0 or less (as
// stored), one for a larger count or a text that is no whole number.
int fromStored(const QString &text);

}
