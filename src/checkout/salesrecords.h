// The sales records of the checkout: the numbering of sales bills. A bill number is the
// date "yyyyMMdd", a daily sequence of four digits from "0001" and one random capital letter.
#pragma once
#include <QString>

namespace salesrecords {

// The walk-in customer's card; it earns no points.
inline constexpr const char *WalkInCard = "000";

// The text shown when a day's numbers are used up.
QString numbersUsedUpText();

// The next free sales bill number for today (the injectable clock), with a random letter
// (the injectable random source). The sequence continues the largest number of the day
// stored in the lines or the headers, so a number is taken once the bill's first line is
// stored and a bill cancelled before that gives it back. The 10000th bill of a day carries
// the eight date digits read as a number plus 1 followed by "0000"; after it the day has no
// number left and AppError (numbersUsedUpText) is thrown: a number a stored bill has is
// never given again. Numbers of the day in another format are passed over.
QString BillNumber();

}
