/*
 * Turns a scanned or typed goods text into catalogue rows and a price. A scale bar code is cut by
 * character positions into a code and a quantity text, using a layout read from the settings. The
 * lookups share one column list and one row reader, so each returns the same kind of row. The
 * price rule checks its two texts as numbers, then multiplies them as exact decimals. Nothing is
 * kept between calls, and bad input comes back as flags or refusal texts for the caller to show.
 */
#include "checkout/checkoutgoods.h"

#include "platform/dbcursor.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

const QString Sys = QStringLiteral("Sys");

// `count` characters from the 1-based `index`; nothing for a count of 0 or less, and only
// what there is past the end.
QString copyText(const QString &text, int index, int count)
{
    if (count <= 0)
        return QString();
    // Positions before the first character use up the count but yield nothing: index -1 with count
    // 5 loses two and returns characters 1 to 3.
    if (index < 1) {
        count -= 1 - index;
        index = 1;
        if (count <= 0)
            return QString();
    }
    return text.mid(index - 1, count);
}

int readInt(const IniFile &ini, const QString &key, int def)
{
    bool ok = false;
    // The default goes in as text, so a missing key passes through the same parse. Range and order
    // are not checked here; copyText copes with odd positions.
    const int v = ini.readString(Sys, key, QString::number(def)).trimmed().toInt(&ok);
    return ok ? v : def;
}

// Reads columns by number, so the order must stay that of GoodsColumns.
checkoutgoods::GoodsRow rowOf(const db::Cursor &c)
{
    checkoutgoods::GoodsRow r;
    r.category = c.text(0);
    r.name = c.text(1);
    r.spec = c.text(2);
    r.code = c.text(3);
    // Plain digits, which the price boxes read back as the same number.
    r.salePrice = c.isNull(4) ? QString() : Numbers::plainText(c.number(4));
    r.fixedPrice = !c.isNull(5) && c.number(5) == 1.0;
    r.priceBeyond = !c.isNull(4) && !Numbers::isMoney(c.number(4));
    return r;
}

// The trailing space lets each lookup append its WHERE clause directly.
const QString GoodsColumns = QStringLiteral("SELECT 商品大类, 商品名称, ifnull(商品规格, ''), 商品编码, 销售单价, 折扣率 FROM spxx ");

}

checkoutgoods::ScaleLayout checkoutgoods::ScaleLayout::read(const IniFile &ini, const ScaleLayout &defaults)
{
    ScaleLayout l;
    l.enabled = ini.readBool(Sys, QStringLiteral("RBDZC"), defaults.enabled);
    l.flag = ini.readString(Sys, QStringLiteral("DZCBZW"), defaults.flag);
    // Trimmed because the position is later compared as text, where a stray blank would make it
    // differ from "1".
    l.flagPosition = ini.readString(Sys, QStringLiteral("DZCBZWbeg"), defaults.flagPosition).trimmed();
    l.codeBegin = readInt(ini, QStringLiteral("DZCspbmbeg"), defaults.codeBegin);
    l.codeEnd = readInt(ini, QStringLiteral("DZCspbmend"), defaults.codeEnd);
    l.weightBegin = readInt(ini, QStringLiteral("DZCzljebeg"), defaults.weightBegin);
    l.weightEnd = readInt(ini, QStringLiteral("DZCzljeend"), defaults.weightEnd);
    l.decimals = readInt(ini, QStringLiteral("DZCzljexsw"), defaults.decimals);
    return l;
}

checkoutgoods::ScaleReading checkoutgoods::ParseScaleBarcode(const QString &text, const ScaleLayout &layout)
{
    ScaleReading r;
    r.code = text;
    const QString flag = layout.flag.toLower();
    const QString lower = text.toLower();
    if (!layout.enabled || flag.isEmpty() || !lower.startsWith(flag))
        return r;
    if (QString::number(lower.indexOf(flag) + 1) == layout.flagPosition)
        r.code = copyText(text, layout.codeBegin, layout.codeEnd - layout.codeBegin + 1);
    // The decimals are the tail of the weight part: with 9 to 13 and two decimals, characters 9 to
    // 11 are the whole part and 12 to 13 the decimals.
    const int integerEnd = layout.weightEnd - layout.decimals;
    const QString integerPart = copyText(text, layout.weightBegin, integerEnd - layout.weightBegin + 1);
    const QString decimalPart = copyText(text, integerEnd + 1, layout.decimals);
    // A text that ends before the weight part leaves the quantity unset, which differs from a
    // quantity of zero.
    if (integerPart.isEmpty() && decimalPart.isEmpty())
        return r;
    // With no decimals in the layout the point is left out as well.
    r.quantity = decimalPart.isEmpty() ? integerPart : integerPart + QLatin1Char('.') + decimalPart;
    r.badQuantity = !Numbers::parse(*r.quantity);
    return r;
}

QList<checkoutgoods::GoodsRow> checkoutgoods::goodsByCode(const QString &code)
{
    QList<GoodsRow> rows;
    db::Cursor c(GoodsColumns + QStringLiteral("WHERE 商品编码 = ? ORDER BY ID"), {code});
    while (c.next())
        rows << rowOf(c);
    return rows;
}

std::optional<checkoutgoods::GoodsRow> checkoutgoods::goodsByCodeAndSpec(const QString &code, const QString &spec)
{
    // A null spec counts as an empty one on the stored side. Among duplicates the lowest ID wins.
    db::Cursor c(GoodsColumns + QStringLiteral("WHERE 商品编码 = ? AND ifnull(商品规格, '') = ? ORDER BY ID LIMIT 1"), {code, spec});
    if (!c.next())
        return std::nullopt;
    return rowOf(c);
}

std::optional<checkoutgoods::GoodsRow> checkoutgoods::goodsByInternalCode(const QString &internalCode, const QString &spec)
{
    db::Cursor c(GoodsColumns + QStringLiteral("WHERE 商品内部编码 = ? AND ifnull(商品规格, '') = ? ORDER BY ID LIMIT 1"),
                 {internalCode, spec});
    if (!c.next())
        return std::nullopt;
    return rowOf(c);
}

QString checkoutgoods::storedPriceRefusal(const GoodsRow &row)
{
    const QString spec = row.spec.trimmed().isEmpty() ? QString() : QStringLiteral("（") + row.spec.trimmed() + QStringLiteral("）");
    return QStringLiteral("商品“") + row.name.trimmed() + spec + QStringLiteral("”的销售单价") + row.salePrice + QStringLiteral("超过") +
           Numbers::largestMoneyText() + QStringLiteral("，不能按此价格销售，请先在“商品管理”中修改该商品的销售单价！");
}

checkoutgoods::Price checkoutgoods::discountedPrice(const QString &listPrice, const QString &discount)
{
    Price p;
    const std::optional<double> list = Numbers::parse(listPrice);
    // Tested before the discount, so when both are wrong the list price is reported and flagged.
    if (!list || *list < 0 || !Numbers::isMoney(*list)) {
        p.refusal = QStringLiteral("销售原价输入有误,应为合法的数字值");
        p.listPriceWrong = true;
        return p;
    }
    const std::optional<double> rate = Numbers::parse(discount);
    // A price beyond what a money box takes would be cut short in the price box.
    if (!rate || *rate < 0 || !Numbers::isMoney(*list * *rate)) {
        p.refusal = QStringLiteral("折扣请输入0至1之间的小数 如0.6，0.85等");
        return p;
    }
    // Unrounded, on the digits typed: 12.00003 at 0.95 is 11.4000285, and 0.00001 is never
    // proposed as 0. The line is booked at it as shown.
    const auto exact = [](const QString &text, double read) { return ExactAmount::fromText(text).value_or(ExactAmount::fromDouble(read)); };
    p.discounted = (exact(listPrice, *list) * exact(discount, *rate)).toText();
    return p;
}
