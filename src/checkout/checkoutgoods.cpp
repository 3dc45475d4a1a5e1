#include "checkout/checkoutgoods.h"

#include "platform/database.h"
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
    const int v = ini.readString(Sys, key, QString::number(def)).trimmed().toInt(&ok);
    return ok ? v : def;
}

checkoutgoods::GoodsRow rowOf(const QSqlQuery &q)
{
    checkoutgoods::GoodsRow r;
    r.category = q.value(0).toString();
    r.name = q.value(1).toString();
    r.spec = q.value(2).toString();
    r.code = q.value(3).toString();
    r.salePrice = q.value(4).isNull() ? QString() : Numbers::floatToText(q.value(4).toDouble());
    r.fixedPrice = !q.value(5).isNull() && q.value(5).toDouble() == 1.0;
    return r;
}

const QString GoodsColumns = QStringLiteral("SELECT 商品大类, 商品名称, ifnull(商品规格, ''), 商品编码, 销售单价, 折扣率 FROM spxx ");

}

checkoutgoods::ScaleLayout checkoutgoods::ScaleLayout::read(const IniFile &ini, const ScaleLayout &defaults)
{
    ScaleLayout l;
    l.enabled = ini.readBool(Sys, QStringLiteral("RBDZC"), defaults.enabled);
    l.flag = ini.readString(Sys, QStringLiteral("DZCBZW"), defaults.flag);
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
    const int integerEnd = layout.weightEnd - layout.decimals;
    const QString integerPart = copyText(text, layout.weightBegin, integerEnd - layout.weightBegin + 1);
    const QString decimalPart = copyText(text, integerEnd + 1, layout.decimals);
    if (integerPart.isEmpty() && decimalPart.isEmpty())
        return r;
    r.quantity = decimalPart.isEmpty() ? integerPart : integerPart + QLatin1Char('.') + decimalPart;
    r.badQuantity = !Numbers::parse(*r.quantity);
    return r;
}

QList<checkoutgoods::GoodsRow> checkoutgoods::goodsByCode(const QString &code)
{
    QList<GoodsRow> rows;
    QSqlQuery q = db::exec(GoodsColumns + QStringLiteral("WHERE 商品编码 = ? ORDER BY ID"), {code});
    while (q.next())
        rows << rowOf(q);
    return rows;
}

std::optional<checkoutgoods::GoodsRow> checkoutgoods::goodsByCodeAndSpec(const QString &code, const QString &spec)
{
    QSqlQuery q = db::exec(GoodsColumns + QStringLiteral("WHERE 商品编码 = ? AND ifnull(商品规格, '') = ? ORDER BY ID LIMIT 1"),
                           {code, spec});
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

std::optional<checkoutgoods::GoodsRow> checkoutgoods::goodsByInternalCode(const QString &internalCode, const QString &spec)
{
    QSqlQuery q = db::exec(GoodsColumns + QStringLiteral("WHERE 商品内部编码 = ? AND ifnull(商品规格, '') = ? ORDER BY ID LIMIT 1"),
                           {internalCode, spec});
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

checkoutgoods::Price checkoutgoods::discountedPrice(const QString &listPrice, const QString &discount)
{
    Price p;
    const std::optional<double> list = Numbers::parse(listPrice);
    if (!list) {
        p.refusal = QStringLiteral("销售原价输入有误,应为合法的数字值");
        p.listPriceWrong = true;
        return p;
    }
    const std::optional<double> rate = Numbers::parse(discount);
    if (!rate) {
        p.refusal = QStringLiteral("折扣请输入0至1之间的小数 如0.6，0.85等");
        return p;
    }
    p.discounted = Numbers::floatToText(*list * *rate);
    return p;
}
