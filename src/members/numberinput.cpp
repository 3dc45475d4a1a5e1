#include "members/numberinput.h"

#include "platform/numbers.h"

#include <cmath>

namespace {
// The money type keeps ten-thousandths on 64 bits: a little over 9.2e14 yuan.
constexpr double LargestAmount = 9.0e14;
}

QString numberinput::plain(const QString &text)
{
    QString t = text.trimmed();
    for (QChar &c : t) {
        if (c >= QChar(0xFF10) && c <= QChar(0xFF19)) // full-width digits
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == QChar(0x3002) || c == QChar(0xFF0E)) // 。 ．
            c = QLatin1Char('.');
    }
    return t;
}

std::optional<double> numberinput::number(const QString &text)
{
    return Numbers::parse(plain(text));
}

std::optional<double> numberinput::amount(const QString &text)
{
    const std::optional<double> v = number(text);
    if (!v || std::fabs(*v) >= LargestAmount)
        return std::nullopt;
    return v;
}
