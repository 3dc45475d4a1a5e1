// Numbers typed into the member windows: full-width digits and stops count as their plain
// forms, blanks around the text are ignored, one stop at most, and amounts stay within what
// the money type holds.
#pragma once
#include <QString>
#include <optional>

namespace numberinput {

// The typed text with full-width digits and stops made plain and blanks trimmed.
QString plain(const QString &text);
// A typed number (an optional sign, digits, one stop); nothing when the text is not one.
std::optional<double> number(const QString &text);
// A typed amount of money: a number within the range of the money type.
std::optional<double> amount(const QString &text);

}
