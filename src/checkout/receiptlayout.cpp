// The three layouts of the sale receipt: serial pieces, the parallel port's bytes and the
// texts drawn through the system's printing.
#include "checkout/receipt.h"
#include "checkout/receipttext.h"
#include "platform/numbers.h"

namespace {

using namespace receipts;
using namespace receipttext;

QString num(double v) { return Numbers::plainText(v); }
QString spaces(int n) { return QString(n, QLatin1Char(' ')); }
QString dashes(int n) { return QString(n, QLatin1Char('-')); }
// The refund or payment word used in the total and payment lines; it depends on isReturn, not on
// the sign of the amounts.
QString word(const SaleReceipt &r) { return r.isReturn ? QStringLiteral("退款") : QStringLiteral("支付"); }
QString date(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString time(const QDateTime &t) { return t.time().toString(QStringLiteral("hh:mm:ss")); }

QString pointsLine(const SaleReceipt &r)
{
    return (r.isReturn ? QStringLiteral("本次退货扣去积分:") : QStringLiteral("本次消费积分:")) + r.billPoints;
}

// The amount on the total line: a settled bill's as the checkout form shows it, a reprint's
// total as stored.
QString amountOf(const SaleReceipt &r) { return r.reprint || r.amountText.isEmpty() ? num(r.amount) : r.amountText; }

// The total line; a settled sale adds the cumulative saving when list prices are printed.
QString totalLine(const SaleReceipt &r, const ReceiptSettings &s, bool drawn, QString *saving = nullptr)
{
    const QString line = QStringLiteral("合计") + word(r) + QStringLiteral(":") + padRight(amountOf(r), 10);
    QString part;
    if (!r.reprint && s.listPrices && !r.isReturn) {
        // An empty result means that no saving can be worked out, and then the label is left out
        // as well.
        const QString S = cumulativeSaving(r);
        if (!S.isEmpty())
            part = QStringLiteral("累计优惠:") + (drawn ? padRight(S, 10) : S);
    }
    // The drawn layout asks for the saving separately and puts it at its own x; the serial and
    // parallel layouts get it on the same line, right after the amount padded to 10.
    if (saving) {
        *saving = part;
        return line;
    }
    return line + part;
}

// The payment lines of a settled bill: the line of its method with the amounts as the payment
// dialog showed them (a combined payment its stored-value and cash parts, and in a sale the
// change unless it reads "0"). A merchant scan names its wallet. Drawn receipts pad some
// amounts.
QStringList settledPaymentLines(const SaleReceipt &r, bool drawn)
{
    const QString W = word(r);
    auto padded = [&](const QString &v) { return drawn ? padRight(v, 10) : v; };
    QStringList out;
    switch (r.method) {
    case Method::Cash:
        out << QStringLiteral("现金") + W + QStringLiteral(":") + padRight(r.tendered, 10) + QStringLiteral("找零:") + padded(r.change);
        break;
    case Method::Combined: {
        const QString stored = QStringLiteral("储值卡") + W + QStringLiteral(":");
        const QString cash = QStringLiteral("现金") + W + QStringLiteral(":");
        out << (drawn ? QString(stored + r.storedPart + QStringLiteral(" ") + cash + r.cashPart)
                      : QString(stored + padRight(r.storedPart, 8) + cash + r.cashPart));
        // Compared as text, not as a number: only exactly "0" drops the change line.
        if (!r.isReturn && r.change != QLatin1String("0"))
            out << QStringLiteral("找零:") + padded(r.change);
        break;
    }
    default: {
        QString label;
        switch (r.method) {
        case Method::StoredValue: label = QStringLiteral("储值卡"); break;
        case Method::CustomerScanWx: label = QStringLiteral("微信"); break;
        case Method::CustomerScanAli: label = QStringLiteral("支付宝"); break;
        case Method::BankCard: label = QStringLiteral("银行卡"); break;
        // Only MerchantScan gets here, since Cash and Combined are handled in the outer switch. A
        // wallet other than "zfb" prints as WeChat, in line with the fallback settledBillReceipt
        // picks.
        default:
            label = r.wallet == QLatin1String("zfb") ? QStringLiteral("商家扫码支付宝") : QStringLiteral("商家扫码微信");
            break;
        }
        out << label + W + QStringLiteral(":") + padded(amountOf(r));
        break;
    }
    }
    return out;
}

// The payment lines of a reprint: one per amount column the bill holds a value in, in the
// columns' order; a serial reprint prints one only, the first that is not 0 (the cash
// column's 0 says nothing of a bill paid otherwise), or the first when all are 0.
QStringList reprintPaymentLines(const SaleReceipt &r, bool serial)
{
    const QString W = word(r);
    auto line = [&](const PaidColumn &c) -> QString { return c.name + W + QStringLiteral(":") + padRight(num(c.amount), 10); };
    QStringList out;
    // With cash 0 and Wx 25 the serial reprint prints just the Wx line, while the other layouts
    // print both.
    if (serial) {
        for (const PaidColumn &c : r.columns)
            if (c.amount != 0)
                return {line(c)};
        if (!r.columns.isEmpty())
            out << line(r.columns.first());
        return out;
    }
    for (const PaidColumn &c : r.columns)
        out << line(c);
    return out;
}

QStringList paymentLines(const SaleReceipt &r, bool drawn, bool serial = false)
{
    return r.reprint ? reprintPaymentLines(r, serial) : settledPaymentLines(r, drawn);
}

// Asks whether a settled bill gets the extra balance line near the end, which is so for each
// method but cash. The balance line in the receipt's head is printed in any case.
bool balanceLine(const SaleReceipt &r) { return !r.reprint && r.method != Method::Cash; }

}

// Each call of piece adds one GBK entry ending in a carriage return; PrintSerialPieces sends the
// entries in list order, so the order here is the order on paper.
QList<QByteArray> receipts::serialPieces(const SaleReceipt &r, const ReceiptSettings &s)
{
    QList<QByteArray> out;
    auto piece = [&](const QString &text) { out << gbk(text) + QByteArray("\r"); };
    const QString D = dashes(s.wide ? 40 : 32);

    if (s.stampGap)
        out << QByteArray(5, '\r');
    if (!s.title1.isEmpty())
        piece(centred(s.title1, 32));
    if (!s.title2.isEmpty())
        piece(centred(s.title2, 32));
    piece(D);
    piece(QStringLiteral("收银员:") + padRight(r.cashier, 15));
    if (r.reprint) {
        piece(QStringLiteral("单号:") + padRight(r.billNumber, 10));
    } else {
        // A settled receipt shows the number without its first two characters; a number of two or
        // fewer leaves the label alone.
        piece(QStringLiteral("单号:") + r.billNumber.mid(2));
        // The date is the bill's own but the time is that of printing, because billDate carries no
        // time.
        piece(QStringLiteral("日期:") + date(r.billDate) + spaces(8) + QStringLiteral("时间:") + time(r.printedAt));
    }
    piece(QStringLiteral("会员卡号:") + r.card + QStringLiteral(" 折扣:") + r.discount);
    piece(QStringLiteral("会员姓名:") + r.memberName + QStringLiteral(" 级别:") + r.level);
    if (r.reprint) {
        piece(QStringLiteral("会员积分:") + r.memberPoints);
        piece(QStringLiteral("卡内余额:") + r.balance);
        piece(date(r.billDate));
    } else {
        piece(QStringLiteral("卡内余额:") + r.balance);
    }
    piece(D);
    piece(s.wide ? QStringLiteral("商品名称") + spaces(13) + QStringLiteral("数量") + spaces(3) + QStringLiteral("单价") + spaces(4) + QStringLiteral("金额")
                 : QStringLiteral("商品名称") + spaces(7) + QStringLiteral("数量") + spaces(2) + QStringLiteral("单价") + spaces(3) + QStringLiteral("金额"));
    // One item takes four pieces: name, quantity, price and total, each ending in its own carriage
    // return. The price is the discounted one.
    for (const ReceiptLine &l : r.lines) {
        piece(goodsNameField(l.name, s.wide ? 20 : 16));
        piece(num(l.quantity));
        piece(padRight(num(l.price), 10));
        piece(padRight(num(l.total), 10));
    }
    piece(dashes(31));
    piece(totalLine(r, s, false));
    for (const QString &line : paymentLines(r, false, true))
        piece(line);
    if (balanceLine(r))
        piece(QStringLiteral("储值卡内余额:") + r.balance);
    piece(pointsLine(r));
    if (!r.reprint)
        piece(QStringLiteral("会员积分:") + r.memberPoints);
    if (!s.footer1.isEmpty())
        piece(centred(s.footer1, 32));
    if (!s.footer2.isEmpty())
        piece(centred(s.footer2, 32));
    out << QByteArray(6, '\r');
    return out;
}

// Builds the whole receipt as one byte string, which PrintSaleReceiptLpt hands to the port in a
// single write. Text lines go through line(), which converts to GBK and ends them; raw bytes are
// appended to out directly.
QByteArray receipts::parallelBytes(const SaleReceipt &r, const ReceiptSettings &s)
{
    QByteArray out;
    auto line = [&](const QString &text) { out += gbk(text) + QByteArray("\r\n"); };
    const QString D = dashes(40);

    // The blank space for an invoice stamp: reprints only (a settled bill's receipt leaves none).
    if (r.reprint && s.stampGap)
        out += QByteArray("\n\n\n\n\n\r\n");
    if (!s.title1.isEmpty()) {
        out += QByteArray("\x1b\x40\x1c\x21\x04", 5);
        line(centred(s.title1, 16));
    }
    // The length is given because the last byte is 0: without it QByteArray would stop there and
    // lose that byte. These bytes go out even without a first title, ahead of the remaining text.
    out += QByteArray("\x1c\x21\x00", 3);
    if (!s.title2.isEmpty())
        line(centred(s.title2, 32));
    line(D);
    line(QStringLiteral("收银员:") + padRight(r.cashier, 10));
    line(QStringLiteral("单号:") + (r.reprint ? padRight(r.billNumber, 10) : r.billNumber.mid(2)));
    line(QStringLiteral("会员卡号:") + r.card + QStringLiteral(" 折扣:") + r.discount);
    line(QStringLiteral("会员姓名:") + r.memberName + QStringLiteral(" 级别:") + r.level);
    if (r.reprint) {
        line(QStringLiteral("会员积分:") + r.memberPoints);
        line(QStringLiteral("卡内余额:") + r.balance);
        line(QStringLiteral("日期:") + date(r.billDate));
    } else {
        line(QStringLiteral("卡内余额:") + r.balance);
        // A settled receipt takes both date and time from printedAt; only a reprint prints
        // billDate.
        line(QStringLiteral("日期:") + date(r.printedAt.date()) + QStringLiteral(" 时间:") + time(r.printedAt));
    }
    line(D);

    // One item fills one line: 16 + 2 + 7 + 7 = 32 columns on narrow paper, 20 + 4 + 8 + 8 = 40 on
    // wide. The headings below are spaced by hand for these widths, so a changed width needs
    // changed spaces there too.
    const int nameWidth = s.wide ? 20 : 16, qtyWidth = s.wide ? 4 : 2, amountWidth = s.wide ? 8 : 7, decimals = s.wide ? 2 : 1;
    if (s.wide && s.listPrices)
        out += gbk(QStringLiteral("商品名称") + spaces(13) + QStringLiteral("数量") + spaces(2) + QStringLiteral("折后价") + spaces(3) +
                   QStringLiteral("金额")) +
               QByteArray("\n");
    else if (s.wide)
        line(QStringLiteral("商品名称") + spaces(13) + QStringLiteral("数量") + spaces(2) + QStringLiteral("单价") + spaces(3) + QStringLiteral("金额"));
    else if (s.listPrices)
        line(QStringLiteral("商品名称") + spaces(7) + QStringLiteral("数量") + spaces(1) + QStringLiteral("折后价") + spaces(2) + QStringLiteral("金额"));
    else
        line(QStringLiteral("商品名称") + spaces(7) + QStringLiteral("数量") + spaces(2) + QStringLiteral("单价") + spaces(3) + QStringLiteral("金额"));
    for (const ReceiptLine &l : r.lines) {
        line(goodsNameField(l.name, nameWidth) + padLeft(num(l.quantity), qtyWidth) +
             padLeft(Numbers::formatFixed(l.price, decimals), amountWidth) + padLeft(Numbers::formatFixed(l.total, decimals), amountWidth));
        // Adds a second line per item with the undiscounted price to two decimals; returns skip
        // it.
        if (s.listPrices && !r.isReturn)
            line(QStringLiteral("原价:") + padLeft(Numbers::formatFixed(l.listPrice, 2), 8));
    }
    line(D);
    line(totalLine(r, s, false));
    for (const QString &text : paymentLines(r, false))
        line(text);
    if (balanceLine(r))
        line(QStringLiteral("储值卡内余额:") + r.balance);
    line(pointsLine(r));
    if (!r.reprint)
        line(QStringLiteral("会员积分:") + r.memberPoints);
    if (!s.footer1.isEmpty())
        line(centred(s.footer1, 32));
    if (!s.footer2.isEmpty())
        line(centred(s.footer2, 32));
    out += QByteArray("\n\n\n\n\r\n");
    return out;
}

// Places the texts on rows 30 units apart, from the fixed head through the items to the foot,
// whose rows depend on how many items and payments came before. y never decreases along the list,
// and PrintDrawnTexts relies on that when it breaks pages.
QList<DrawnText> receipts::drawnTexts(const SaleReceipt &r, const ReceiptSettings &s)
{
    QList<DrawnText> out;
    // Empty texts are not stored, so a missing saving simply leaves its place blank.
    auto at = [&](int x, int y, const QString &text) {
        if (!text.isEmpty())
            out.push_back({x, y, text});
    };
    // Stamp space shifts the whole receipt down by 500 units, about 2.5 inches at 203 units to the
    // inch.
    const int T = s.stampGap ? 500 : 0;
    const int N = s.wide ? 48 : 32;

    if (!s.title1.isEmpty())
        at(1, T, centred(s.title1, N));
    if (!s.title2.isEmpty())
        at(1, T + 30, centred(s.title2, N));
    // The head rows are fixed: an unset title leaves its row blank and the dashes stay at T + 60.
    at(1, T + 60, dashes(75));
    at(1, T + 90, QStringLiteral("收银员:") + r.cashier);
    at(1, T + 120, QStringLiteral("单号:") + r.billNumber);
    at(1, T + 150, QStringLiteral("会员卡号:") + r.card + QStringLiteral(" 折扣:") + r.discount);
    at(1, T + 180, QStringLiteral("会员姓名:") + r.memberName + QStringLiteral(" 级别:") + r.level);
    at(1, T + 210, QStringLiteral("卡内余额:") + r.balance);
    at(1, T + 240, r.reprint ? QString(QStringLiteral("日期:") + date(r.billDate))
                             : QString(QStringLiteral("日期:") + date(r.printedAt.date()) + QStringLiteral(" 时间:") + time(r.printedAt)));
    at(1, T + 270, dashes(48));
    at(1, T + 300, s.listPrices ? QString(QStringLiteral("商品名称") + spaces(11) + QStringLiteral("数量 折后价 金额"))
                                : QString(QStringLiteral("商品名称") + spaces(11) + QStringLiteral("数量 单价") + spaces(2) + QStringLiteral("金额")));
    int row = 1;
    for (const ReceiptLine &l : r.lines) {
        const int y = T + 300 + 30 * row;
        at(1, y, goodsNameField(l.name, 16));
        at(200, y, num(l.quantity));
        at(240, y, padRight(num(l.price), 6));
        at(309, y, padRight(num(l.total), 6));
        if (s.listPrices && !r.isReturn) {
            // The list price sits one row below its item, which is why the item then counts two
            // rows: with row 1 the item is at T + 330, its list price at T + 360 and the next item
            // at T + 390.
            at(1, T + 330 + 30 * row, QStringLiteral("原价:") + padRight(num(l.listPrice), 10));
            row += 2;
        } else {
            row += 1;
        }
    }
    // The first free row after the items: two items without list prices leave row at 3, so B is T
    // + 390; no items give T + 330.
    const int B = T + 300 + 30 * row;
    at(1, B, dashes(48));
    QString saving;
    at(1, B + 30, totalLine(r, s, true, &saving));
    at(190, B + 30, saving);
    const QStringList payments = paymentLines(r, true);
    for (int i = 0; i < payments.size(); ++i)
        at(1, B + 60 + 30 * int(i), payments[i]);
    const int next = B + 60 + 30 * int(payments.size());
    // P is the row just above the points line; the points and footer rows are counted from it.
    int P;
    if (r.reprint) {
        P = next;
        at(1, P + 30, pointsLine(r));
        at(1, P + 60, QStringLiteral("会员积分:") + r.memberPoints);
    } else {
        if (balanceLine(r)) {
            at(1, next, QStringLiteral("储值卡内余额:") + r.balance);
            // The balance line occupies next, so the points go one row below it.
            P = next;
        } else {
            // Without a balance line the points move up into its row: P + 30 equals next.
            P = next - 30;
        }
        at(1, P + 30, pointsLine(r));
        at(1, P + 60, QStringLiteral("会员积分:") + r.memberPoints);
    }
    // Each footer has its own row, so the second stays at P + 120 when the first is unset.
    if (!s.footer1.isEmpty())
        at(1, P + 90, centred(s.footer1, N));
    if (!s.footer2.isEmpty())
        at(1, P + 120, centred(s.footer2, N));
    return out;
}
