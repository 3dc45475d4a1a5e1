#include "checkout/checkoutlines.h"

#include "checkout/checkoutgoods.h"
#include "goods/lineentry.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/money.h"
#include "platform/numbers.h"

#include <cmath>

#include <QSqlRecord>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QString saleOrReturn(checkoutlines::Mode mode, const char *sale, const char *ret)
{
    return QString::fromUtf8(mode == checkoutlines::Mode::Return ? ret : sale);
}

std::optional<QString> quantityRefusal(const QString &quantity, checkoutlines::Mode mode)
{
    if (quantity.trimmed().isEmpty())
        return saleOrReturn(mode, "出货数量不能为空！", "退货数量不能为空！");
    // A return's sign is the program's, never typed; a scanned bar code is no quantity, and a
    // number out of range is told the range, as every line entry tells it.
    if (const QString refusal = LineEntry::quantityRefusal(quantity, saleOrReturn(mode, "出货数量", "退货数量")); !refusal.isEmpty())
        return refusal;
    return std::nullopt;
}

// A typed number on its digits as typed (the caller read it as a number); an empty text is 0.
ExactAmount exactly(const QString &text)
{
    return text.trimmed().isEmpty() ? ExactAmount() : ExactAmount::fromText(text).value_or(ExactAmount());
}

// A line's total: the discounted price times the quantity on their digits, so that 15 × 2.00005
// is 30.00075, and the bill, the sum of its lines, is what they show.
ExactAmount lineTotal(const QString &discounted, const QString &quantity) { return exactly(discounted) * exactly(quantity); }

// The discounted price a line is booked at: a typed one with no more decimals than a money box
// takes, or the price that the list price and discount propose (the price box shows it whole,
// whatever its decimals), as it stands; none otherwise.
std::optional<double> bookedPrice(const checkoutlines::Entry &entry)
{
    if (entry.discounted.isEmpty())
        return 0.0;
    if (const std::optional<double> typed = Numbers::parseMoney(entry.discounted))
        return typed;
    const std::optional<double> shown = Numbers::parse(entry.discounted);
    if (!shown || !Numbers::isMoney(*shown))
        return std::nullopt;
    const checkoutgoods::Price proposed = checkoutgoods::discountedPrice(entry.listPrice, entry.discount);
    if (!proposed.refusal.isEmpty() || ExactAmount::fromText(proposed.discounted) != ExactAmount::fromText(entry.discounted))
        return std::nullopt;
    return shown;
}

// A text that is no number reads as none, blanks too; an empty one as `empty`.
std::optional<double> numberOr(const QString &text, std::optional<double> empty)
{
    if (text.isEmpty())
        return empty;
    return Numbers::parse(text);
}

}

std::optional<QString> checkoutlines::addStockRefusal(const QString &stockText, const QString &quantity)
{
    const std::optional<double> stock = Numbers::parse(stockText);
    if (!stock || *stock <= 0)
        return QStringLiteral("该商品库存数为") + stockText + QStringLiteral(",不能销售出货");
    if (const auto refused = quantityRefusal(quantity, Mode::Sale))
        return refused;
    if (*Numbers::parse(quantity) > *stock)
        return QStringLiteral("您录入的出货数量") + quantity.trimmed() + QStringLiteral("大于该商品现有库存数") + stockText
            + QStringLiteral("，不能销售出货");
    return std::nullopt;
}

std::optional<QString> checkoutlines::editStockRefusal(const QString &stockText, const QString &quantity, double lineQuantity)
{
    if (const auto refused = quantityRefusal(quantity, Mode::Sale))
        return refused;
    const double stock = Numbers::parse(stockText).value_or(0);
    if (*Numbers::parse(quantity) > stock + lineQuantity)
        return QStringLiteral("修改后该商品的库存数将为负数,此次修改不成功");
    return std::nullopt;
}

std::optional<checkoutlines::Goods> checkoutlines::catalogueGoods(const QString &code, const QString &spec)
{
    db::Cursor c(QStringLiteral("SELECT 商品大类, 商品名称 FROM spxx WHERE 商品编码 = ? AND ifnull(商品规格, '') = ? "
                                "ORDER BY ID LIMIT 1"),
                 {code, spec});
    if (!c.next())
        return std::nullopt;
    return Goods{c.text(0), c.text(1)};
}

std::optional<QString> checkoutlines::entryRefusal(const Entry &entry, Mode mode)
{
    if (!entry.date.isValid())
        return saleOrReturn(mode, "出货日期不能为空！", "退货日期不能为空！");
    if (const auto refused = quantityRefusal(entry.quantity, mode))
        return refused;
    // The price the line is booked at: a money box's number, or the proposed price as shown.
    const QString priceRefusal = QStringLiteral("折后单价输入有误,应为数字！");
    const std::optional<double> discounted = bookedPrice(entry);
    if (!discounted || *discounted < 0)
        return Numbers::amountRefusal(entry.discounted, priceRefusal);
    // A line is never stored half written: its list price and discount are numbers too, and
    // a list price is given (the discount is reckoned from it).
    const std::optional<double> list = numberOr(entry.listPrice, std::nullopt);
    if (!list || *list < 0 || !Numbers::isMoney(*list))
        return QStringLiteral("销售原价输入有误,应为合法的数字值");
    const std::optional<double> discount = numberOr(entry.discount, std::nullopt);
    if (!discount || *discount < 0 || !Numbers::isMoney(*list * *discount))
        return QStringLiteral("折扣请输入0至1之间的小数 如0.6，0.85等");
    // The line's total, and the bill's with it, stay amounts a money box takes.
    const ExactAmount line = lineTotal(entry.discounted, entry.quantity);
    if (!Numbers::isMoney(line.toDouble()) || !Numbers::isMoney((billTotal(entry.billNumber).abs() + line).toDouble()))
        return priceRefusal;
    return std::nullopt;
}

checkoutlines::Line checkoutlines::makeLine(const Entry &entry, const Goods &goods, Mode mode)
{
    Line l;
    l.category = goods.category;
    l.name = goods.name;
    l.spec = entry.spec;
    l.code = entry.code;
    l.billNumber = entry.billNumber.trimmed();
    l.listPrice = numberOr(entry.listPrice, 0.0).value_or(0);
    l.discount = numberOr(entry.discount, std::nullopt).value_or(0);
    l.discounted = numberOr(entry.discounted, 0.0).value_or(0);
    const double quantity = Numbers::parse(entry.quantity).value_or(0);
    l.returnLine = mode == Mode::Return;
    l.quantity = l.returnLine ? -quantity : quantity;
    const ExactAmount total = lineTotal(entry.discounted, entry.quantity);
    l.total = (l.returnLine ? -total : total).toDouble();
    l.handler = entry.handler.trimmed();
    l.date = entry.date;
    l.card = entry.card.trimmed();
    return l;
}

namespace {

QVariantList lineValues(const checkoutlines::Line &l)
{
    return {l.category, l.name, l.spec, l.code, l.billNumber, l.discount, l.listPrice, l.discounted, l.quantity, l.total,
            l.handler, l.date.toString(DateFormat), l.card, l.returnLine ? 1 : 0};
}

}

qint64 checkoutlines::insertLine(const Line &line)
{
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 单据号, 折扣率, 出库单价, 折后单价, "
                                          "出库数量, 合计, 出库人, 出库日期, 客户, fagth, 是否出库) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                           lineValues(line));
    return q.lastInsertId().toLongLong();
}

void checkoutlines::updateLine(qint64 id, const Line &line)
{
    QVariantList values = lineValues(line);
    values << id;
    db::exec(QStringLiteral("UPDATE ypck SET 商品大类 = ?, 商品名称 = ?, 商品规格 = ?, 商品编码 = ?, 单据号 = ?, 折扣率 = ?, "
                            "出库单价 = ?, 折后单价 = ?, 出库数量 = ?, 合计 = ?, 出库人 = ?, 出库日期 = ?, 客户 = ?, fagth = ? "
                            "WHERE ID = ?"),
             values);
}

std::optional<checkoutlines::StoredLine> checkoutlines::storedLine(qint64 id)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, 商品编码, ifnull(商品规格, ''), ifnull(出库数量, 0), ifnull(合计, 0) "
                                          "FROM ypck WHERE ID = ?"),
                           {id});
    if (!q.next())
        return std::nullopt;
    return StoredLine{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                      q.value(4).toDouble()};
}

void checkoutlines::deleteLines(const QList<qint64> &ids)
{
    db::Transaction t;
    for (const qint64 id : ids)
        db::exec(QStringLiteral("DELETE FROM ypck WHERE ID = ?"), {id});
    t.commit();
}

ExactAmount checkoutlines::billTotal(const QString &billNumber)
{
    // Summed on the digits each line shows, not by the database in binary.
    return db::exactSum(QStringLiteral("SELECT 合计 FROM ypck WHERE 单据号 = ?"), {billNumber.trimmed()});
}

namespace {
const QStringList SnapshotColumns{"商品大类", "商品名称", "商品规格", "商品编码", "单据号", "是否出库", "出库单价", "折扣率",
                                  "折后单价", "出库数量", "合计", "出库日期", "客户", "出库人", "备注", "fagth"};
}

const QStringList &checkoutlines::snapshotColumns() { return SnapshotColumns; }

checkoutlines::Snapshot checkoutlines::takeSnapshot(const QString &billNumber)
{
    Snapshot s;
    s.columns = SnapshotColumns;
    QSqlQuery q = db::exec(QStringLiteral("SELECT ") + SnapshotColumns.join(QStringLiteral(", "))
                               + QStringLiteral(" FROM ypck WHERE 单据号 = ? ORDER BY ID DESC, 出库日期 DESC"),
                           {billNumber.trimmed()});
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < SnapshotColumns.size(); ++i)
            row << q.value(i);
        s.rows << row;
    }
    return s;
}

void checkoutlines::restoreSnapshot(const QString &billNumber, const Snapshot &snapshot)
{
    db::Transaction t;
    db::exec(QStringLiteral("DELETE FROM ypck WHERE 单据号 = ?"), {billNumber.trimmed()});
    if (!snapshot.rows.isEmpty()) {
        const QString sql = QStringLiteral("INSERT INTO ypck (") + snapshot.columns.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + QStringList(snapshot.columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
            + QStringLiteral(")");
        for (const QVariantList &row : snapshot.rows)
            db::exec(sql, row);
    }
    t.commit();
}
