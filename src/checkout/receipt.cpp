/*
 * Builds the receipt model from the database, without writing to it. Both builders take the bill's
 * header row, then the member through fillMember, then the lines through fillLines; the settled
 * receipt lets the checkout's texts win over stored values, while the reprint uses stored values
 * alone. fillMember has to run before those texts are laid over its results, because it overwrites
 * the member fields. The layouts read the finished model and call cumulativeSaving for the saving
 * on the total line.
 */
#include "checkout/receipt.h"

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/settings.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

using namespace receipts;

const QString Sys = QStringLiteral("Sys");

QString num(double v) { return Numbers::plainText(v); }

// A number as typed or shown, read in extended precision; nothing when it is no number.
std::optional<long double> extended(const QString &text)
{
    if (!Numbers::parse(text))
        return std::nullopt;
    QByteArray plain;
    // Full-width digits and the stops U+3002 and U+FF0E become ASCII, which strtold needs: "１２。５"
    // turns into "12.5".
    for (const QChar c : text.trimmed()) {
        if (c.digitValue() >= 0)
            plain += char('0' + c.digitValue());
        else if (c == QChar(0x3002) || c == QChar(0xFF0E))
            plain += '.';
        else
            plain += c.toLatin1();
    }
    return std::strtold(plain.constData(), nullptr);
}

QDate dateOf(const QVariant &stored) { return QDate::fromString(stored.toString().left(10), QStringLiteral("yyyy-MM-dd")); }

// The bill's header; AppError when there is none.
QSqlQuery header(const QString &billNumber)
{
    // The select order is the index order of HeaderColumn, so both change together. The payment
    // columns stay without ifnull because reprintReceipt tells a null column from a stored 0.
    QSqlQuery q = db::exec(QStringLiteral(
                               "SELECT 客户, 日期, ifnull(总金额,0), ifnull(已付金额,0), 现金结帐, 储值卡结帐, 银行卡结帐, 微信结帐, "
                               "支付宝结帐, 商家扫码微信, 商家扫码支付宝, ifnull(消费积分,0), ifnull(出库人,''), ifnull(fagth,0), "
                               "ifnull(付款金额,0), ifnull(找零金额,0) FROM ypckfb WHERE 单据号 = ? ORDER BY ID LIMIT 1"),
                           {billNumber.trimmed()});
    if (!q.next())
        throw AppError(QStringLiteral("没有找到单据 %1").arg(billNumber));
    // The query is handed back standing on its row, so callers read values without calling next().
    return q;
}
enum HeaderColumn { Card, Date, Total, Paid, Cash, Stored, Bank, Wx, Ali, ScanWx, ScanAli, Points, Handler, Return, Tendered, Change };

double amountOf(const QSqlQuery &q, int column) { return q.value(column).isNull() ? 0.0 : q.value(column).toDouble(); }

// Sets the card, the stored member data and the discount. An unknown card leaves name, level,
// balance and points empty. A given discount text wins; a blank one is replaced by the rate of the
// stored level, not of a level shown at the checkout.
void fillMember(SaleReceipt &r, const QString &card, const QString &discount)
{
    r.card = card;
    QSqlQuery m = db::exec(QStringLiteral("SELECT ifnull(PeoHYname,''), ifnull(PeoHYdj,''), ifnull(PeoHYczje,0), ifnull(PeoHYjf,0) "
                                          "FROM HYXX WHERE PeoHYcode = ? ORDER BY PeoHYId LIMIT 1"),
                           {card});
    if (m.next()) {
        r.memberName = m.value(0).toString();
        r.level = m.value(1).toString();
        r.balance = num(m.value(2).toDouble());
        r.memberPoints = num(m.value(3).toDouble());
    }
    r.discount = discount.trimmed();
    if (r.discount.isEmpty()) {
        const QVariant rate = db::scalar(QStringLiteral("SELECT 折扣率 FROM hydjsz WHERE 会员等级 = ? ORDER BY ID LIMIT 1"), {r.level.trimmed()});
        // A level without a row in the level table gives no discount.
        r.discount = rate.isValid() && !rate.isNull() ? num(rate.toDouble()) : QStringLiteral("1");
    }
}

// With absolute set, quantity, discounted price and total lose their sign, so a returned -2
// reprints as 2; the settled receipt keeps the sign.
void fillLines(SaleReceipt &r, const QString &billNumber, bool absolute)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT ifnull(商品名称,''), ifnull(出库数量,0), ifnull(出库单价,0), ifnull(折后单价,0), ifnull(合计,0) "
                                          "FROM ypck WHERE 单据号 = ? ORDER BY ID DESC"),
                           {billNumber.trimmed()});
    auto v = [&](int column) { return absolute ? std::fabs(q.value(column).toDouble()) : q.value(column).toDouble(); };
    while (q.next())
        r.lines.push_back({q.value(0).toString(), v(1), q.value(2).toDouble(), v(3), v(4)});
}

}

ReceiptSettings ReceiptSettings::read(const IniFile &ini)
{
    ReceiptSettings s;
    s.title1 = ini.readString(Sys, QStringLiteral("topdj1"));
    s.title2 = ini.readString(Sys, QStringLiteral("topdj2"));
    s.footer1 = ini.readString(Sys, QStringLiteral("topdj3"));
    s.footer2 = ini.readString(Sys, QStringLiteral("topdj4"));
    s.stampGap = ini.readBool(Sys, QStringLiteral("topdj6"), false);
    s.wide = ini.readInteger(Sys, QStringLiteral("topdj9"), 0) != 0;
    s.listPrices = ini.readBool(Sys, QStringLiteral("topdj12"), false);
    return s;
}

ReceiptSettings ReceiptSettings::read() { return read(IniFile()); }

SaleReceipt receipts::settledBillReceipt(const QString &billNumber, const CheckoutShown &shown)
{
    const QSqlQuery h = header(billNumber);
    SaleReceipt r;
    r.isReturn = h.value(Return).toBool();
    r.cashier = h.value(Handler).toString();
    r.billNumber = billNumber.trimmed();
    r.billDate = dateOf(h.value(Date));
    r.printedAt = Clock::now();
    r.amount = std::fabs(h.value(Paid).toDouble());
    r.amountText = shown.amount.isEmpty() ? num(r.amount) : shown.amount;
    // When the shown text is a number, amount follows it, so the number and the printed text
    // agree; otherwise the stored amount stays.
    if (const auto typed = Numbers::parse(r.amountText))
        r.amount = std::fabs(*typed);
    r.billPoints = shown.billPoints.isEmpty() ? num(std::fabs(h.value(Points).toDouble())) : shown.billPoints;
    r.method = shown.method;
    r.tendered = shown.tendered;
    r.change = shown.method == Method::Combined ? shown.combinedChange : shown.change;
    r.storedPart = shown.storedPart;
    r.cashPart = shown.cashPart;
    r.wallet = shown.wallet;
    // Without a wallet from the dialog the stored columns decide: a non-zero ScanAli means zfb,
    // anything else wx. amountOf counts a null column as 0.
    if (r.method == Method::MerchantScan && r.wallet.isEmpty())
        r.wallet = amountOf(h, ScanAli) != 0 ? QStringLiteral("zfb") : QStringLiteral("wx");
    fillMember(r, h.value(Card).toString().trimmed(), shown.discount);
    // The member's labels as the checkout showed them: the level before this bill moved it.
    if (!shown.card.isEmpty())
        r.card = shown.card;
    if (!shown.memberName.isEmpty())
        r.memberName = shown.memberName;
    if (!shown.level.isEmpty())
        r.level = shown.level;
    fillLines(r, billNumber, false);
    return r;
}

SaleReceipt receipts::reprintReceipt(const QString &billNumber)
{
    const QSqlQuery h = header(billNumber);
    SaleReceipt r;
    r.reprint = true;
    r.isReturn = h.value(Return).toBool();
    r.cashier = h.value(Handler).toString();
    r.billNumber = billNumber.trimmed();
    r.billDate = dateOf(h.value(Date));
    r.printedAt = Clock::now();
    // Keeps its stored sign, and amountText stays empty, which makes the layout print this number.
    r.amount = h.value(Total).toDouble();
    r.billPoints = num(h.value(Points).toDouble());
    const std::pair<const char *, int> columns[] = {{"现金", Cash},           {"储值卡", Stored},         {"银行", Bank},
                                                    {"客户扫码微信", Wx},     {"客户扫码支付宝", Ali},    {"商家扫码微信", ScanWx},
                                                    {"商家扫码支付宝", ScanAli}};
    // A column holding 0 is kept and a null one is skipped; a bill with Cash 0, Wx 25 and nulls
    // elsewhere gives two entries.
    for (const auto &[name, column] : columns)
        if (!h.value(column).isNull())
            r.columns.push_back({QString::fromUtf8(name), h.value(column).toDouble()});
    fillMember(r, h.value(Card).toString().trimmed(), QString());
    fillLines(r, billNumber, true);
    return r;
}

// A sale with lines totalling 342, discount "0.9" and paid text "342" gives 342 / 0.9 - 342 = 38.
QString receipts::cumulativeSaving(const SaleReceipt &r)
{
    // Worked in extended precision from the texts, so that a saving of 38 prints "38", not
    // the double's 38.0000000000001, while one of 21.1111111111111 keeps its digits.
    const auto rate = extended(r.discount);
    if (!rate || *rate == 0)
        return QString();
    long double sum = 0;
    for (const ReceiptLine &l : r.lines)
        sum += l.total;
    sum = std::roundl(sum * 10000.0L) / 10000.0L; // the line sum kept to 4 decimals
    // An amount text that is no number falls back to the numeric amount.
    const long double paid = extended(r.amountText).value_or(r.amount);
    const long double saving = sum / *rate - paid;
    // A tiny multiplier can push the quotient beyond a double's range; no saving is printed then.
    if (!std::isfinite(static_cast<double>(saving)))
        return QString();
    return num(static_cast<double>(saving));
}
