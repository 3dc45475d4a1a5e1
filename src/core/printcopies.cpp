/*
 * Reads copy counts in two ways: parse refuses whatever is not a plain count, while fromStored
 * turns any text into a usable one.
 */
#include "core/printcopies.h"

QString printcopies::refusal() { return QStringLiteral("打印份数请输入1至%1之间的整数！").arg(Max); }

std::optional<int> printcopies::parse(const QString &text)
{
    const QString t = text.trimmed();
    // Two digits reach Max at most, so "007" is refused too.
    if (t.isEmpty() || t.size() > 2)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int n = t.toInt();
    if (n < 1 || n > Max)
        return std::nullopt;
    return n;
}

int printcopies::fromStored(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok || n > Max)
        return 1;
    return n < 0 ? 0 : int(n);
}
