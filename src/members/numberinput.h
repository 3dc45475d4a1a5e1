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

// The largest quantity a line, an exchange or a return takes: a scanned bar code typed into
// a quantity box is far beyond it.
constexpr double LargestQuantity = 99999;
// A typed quantity: a number above 0 and at most LargestQuantity; nothing otherwise.
std::optional<double> quantity(const QString &text);
// Whether a quantity already read (or stored) is one the checks above accept.
bool isQuantity(double value);

}
