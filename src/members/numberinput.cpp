#include "members/numberinput.h"

#include "platform/numbers.h"

QString numberinput::plain(const QString &text) { return Numbers::normaliseTyped(text); }

std::optional<double> numberinput::number(const QString &text)
{
    return Numbers::parse(plain(text));
}

std::optional<double> numberinput::amount(const QString &text) { return Numbers::parseAmount(text); }
