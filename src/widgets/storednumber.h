// A stored number shown in a box for the operator to change or keep. The box shows the number
// as the program writes numbers and keeps the number with it: a save that finds the box as it
// was shown writes back the number exactly as it is stored, never a re-read of its text (which
// keeps only 15 significant digits).
#pragma once
#include "platform/money.h"

#include <QString>
#include <optional>

class QLineEdit;

namespace storednumber {

// Shows `value` in `box` as `text` (by default in plain digits, Numbers::plainText, as the
// operator types numbers) and keeps it with the box until the box's text changes.
void show(QLineEdit *box, double value, const QString &text);
void show(QLineEdit *box, double value);
// The stored number while the box still shows it; none once its text changed.
std::optional<double> unchanged(const QLineEdit *box);
// What a save writes for a value read and checked from the box: the stored number while the
// box still shows it, else the value read.
double orTyped(const QLineEdit *box, double typed);
// The number a box stands for: the stored number while the box still shows it (it goes back
// as stored, whatever rule a typed number keeps), else `read`, what the box's text reads as
// (none when it is refused).
std::optional<double> orRead(const QLineEdit *box, std::optional<double> read);
// An amount the program works out (a sum of stored figures, a bill's total) shown in plain
// digits as a proposal. The box stands for it exactly while it still shows it, whatever its
// decimals; once its text changed it is the operator's own, read by the rule of a typed
// amount. The box counts as showing it already while its own change handlers run.
void showAmount(QLineEdit *box, const ExactAmount &amount);
// The amount the box shows, exactly, while it still shows what the program put there (by
// show or showAmount); none once its text changed.
std::optional<ExactAmount> shownAmount(const QLineEdit *box);
// Lets the box's text count as typed from now on, as when the box is used for a new value.
void forget(QLineEdit *box);

}
