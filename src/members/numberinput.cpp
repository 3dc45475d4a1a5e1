/*
 * Reads typed numbers through the shared Numbers parser and limits quantities to a usable range.
 */
#include "members/numberinput.h"

#include "platform/numbers.h"

QString numberinput::plain(const QString &text) { return Numbers::normaliseTyped(text); }

std::optional<double> numberinput::number(const QString &text)
{
    return Numbers::parse(plain(text));
}

std::optional<double> numberinput::amount(const QString &text) { return Numbers::parseAmount(text); }

// 0 and negatives fail, 99999 passes; NaN fails too, since both comparisons are false for it.
bool numberinput::isQuantity(double value) { return value > 0 && value <= LargestQuantity; }

std::optional<double> numberinput::quantity(const QString &text)
{
    const std::optional<double> value = number(text);
    if (!value || !isQuantity(*value))
        return std::nullopt;
    return value;
}
