/*
 * Prints what a member gets after a recharge. PrintRechargeReceipts checks the switch, reads the
 * member once into a RechargeReceipt and sends that same record down one of three routes for each
 * copy. The two slips first become plain data, GBK byte pieces or positioned texts, which the
 * receipts functions then output; the voucher instead runs its own queries and fills a report on
 * the print host. The balance and points come from the database, so the recharge must be stored
 * before any of this runs.
 */
#include "checkout/rechargeprint.h"

#include "checkout/billprint.h"
#include "checkout/receiptprint.h"
#include "checkout/receipttext.h"
#include "core/Udjdy.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

using namespace receipttext;
using receipts::DrawnText;

const QString Sys = QStringLiteral("Sys");

QString dashes(int n) { return QString(n, QLatin1Char('-')); }
QString date(const QDateTime &t) { return t.date().toString(QStringLiteral("yyyy-MM-dd")); }
QString time(const QDateTime &t) { return t.time().toString(QStringLiteral("hh:mm:ss")); }

}

rechargeprint::RechargeReceipt rechargeprint::rechargeReceipt(const QString &card, const QString &amount, const QString &cashier)
{
    // Should several rows share the card, the lowest PeoHYId wins, here and in the voucher's
    // member query, so both show the same member. Null name, balance or points become an empty
    // text or 0.
    QSqlQuery m = db::exec(QStringLiteral("SELECT PeoHYcode, ifnull(PeoHYname,''), ifnull(PeoHYczje,0), ifnull(PeoHYjf,0) "
                                          "FROM HYXX WHERE PeoHYcode = ? ORDER BY PeoHYId LIMIT 1"),
                           {card});
    if (!m.next())
        throw AppError(QStringLiteral("没有找到会员 %1").arg(card));
    RechargeReceipt r;
    r.card = m.value(0).toString();
    r.name = m.value(1).toString();
    r.balance = Numbers::plainText(m.value(2).toDouble());
    r.points = Numbers::plainText(m.value(3).toDouble());
    // The typed amount is only trimmed, not parsed, so the receipt shows it in the cashier's own
    // notation.
    r.amount = amount.trimmed();
    r.cashier = cashier;
    r.printedAt = Clock::now();
    return r;
}

QList<QByteArray> rechargeprint::serialPieces(const RechargeReceipt &r, const receipts::ReceiptSettings &s)
{
    QList<QByteArray> out;
    // Encoding comes last, after padding and centring. Each piece ends in a carriage return.
    auto piece = [&](const QString &text) { out << gbk(text) + QByteArray("\r"); };
    if (s.stampGap)
        out << QByteArray(5, '\r');
    if (!s.title1.isEmpty())
        piece(centred(s.title1, 32));
    if (!s.title2.isEmpty())
        piece(centred(s.title2, 32));
    // In GBK the eight blanks take 16 bytes, so the heading starts at column 17.
    piece(QString(8, QChar(0x3000)) + QStringLiteral("会员充值")); // eight full-width blanks
    piece(dashes(40));
    piece(QStringLiteral("收银员:") + padRight(r.cashier, 20));
    piece(QStringLiteral("日期:") + date(r.printedAt) + QString(8, QLatin1Char(' ')) + QStringLiteral("时间:") + time(r.printedAt));
    piece(dashes(40));
    piece(QStringLiteral("会员卡号:") + padRight(r.card, 20));
    piece(QStringLiteral("会员姓名:") + padRight(r.name, 20));
    piece(QStringLiteral("充值金额:") + padRight(r.amount, 20));
    piece(QStringLiteral("卡内金额:") + padRight(r.balance, 20));
    piece(QStringLiteral("会员积分:") + padRight(r.points, 20));
    if (!s.footer1.isEmpty())
        piece(centred(s.footer1, 32));
    if (!s.footer2.isEmpty())
        piece(centred(s.footer2, 32));
    out << QByteArray(6, '\r');
    return out;
}

QList<DrawnText> rechargeprint::drawnTexts(const RechargeReceipt &r, const receipts::ReceiptSettings &s)
{
    QList<DrawnText> out;
    // Each text has a fixed y, so a missing title or footer leaves its row blank and the rows
    // below keep their places.
    auto at = [&](int y, const QString &text) {
        if (!text.isEmpty())
            out.push_back({1, y, text});
    };
    // The stamp gap moves the whole slip down by 500 units: the cashier row goes from 120 to 620.
    const int T = s.stampGap ? 500 : 0;
    // Only the titles and footers follow the paper width. A title of 8 bytes gets 20 spaces before
    // it at 48 columns and 12 at 32.
    const int N = s.wide ? 48 : 32;
    if (!s.title1.isEmpty())
        at(T, centred(s.title1, N));
    if (!s.title2.isEmpty())
        at(T + 30, centred(s.title2, N));
    at(T + 60, QString(18, QLatin1Char(' ')) + QStringLiteral("会员充值 "));
    at(T + 90, dashes(48));
    at(T + 120, QStringLiteral("收银员:") + padRight(r.cashier, 20));
    at(T + 150, QStringLiteral("日期:") + date(r.printedAt) + QStringLiteral("   时间:") + time(r.printedAt));
    at(T + 180, dashes(48));
    at(T + 210, QStringLiteral("会员卡号:") + padRight(r.card, 20));
    at(T + 240, QStringLiteral("会员姓名:") + padRight(r.name, 20));
    at(T + 270, QStringLiteral("充值金额:") + padRight(r.amount, 20));
    at(T + 300, QStringLiteral("卡内余额:") + padRight(r.balance, 20));
    at(T + 330, QStringLiteral("会员积分:") + padRight(r.points, 20));
    if (!s.footer1.isEmpty())
        at(T + 360, centred(s.footer1, N));
    if (!s.footer2.isEmpty())
        at(T + 390, centred(s.footer2, N));
    return out;
}

bool rechargeprint::PrintRechargeReceiptCom(const RechargeReceipt &r, QWidget *parent)
{
    const IniFile ini;
    return receipts::PrintSerialPieces(ini.readString(Sys, QStringLiteral("topdj11"), QStringLiteral("COM1")),
                                       serialPieces(r, receipts::ReceiptSettings::read(ini)), parent);
}

bool rechargeprint::PrintRechargeReceiptDriver(const RechargeReceipt &r, QWidget *parent)
{
    return PrintRechargeReceiptDriver(r, fpreview().printer(), parent);
}

bool rechargeprint::PrintRechargeReceiptDriver(const RechargeReceipt &r, QPrinter &printer, QWidget *parent)
{
    return receipts::PrintDrawnTexts(drawnTexts(r, receipts::ReceiptSettings::read()), printer, parent);
}

bool rechargeprint::PrintRechargeVoucher(const RechargeReceipt &r, QWidget *parent)
{
    const IniFile ini;
    Tfpreview &host = fpreview();
    // The host is also used elsewhere, so both modes and both data sets are set anew before the
    // template is loaded.
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.RMDBDataSet1 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM HYXX WHERE PeoHYcode = ? ORDER BY PeoHYId LIMIT 1"), {r.card});
    // The left join keeps a recharge record whose card has no member row, with an empty name.
    // Records of the same date are ordered by ID, so the later one comes first.
    host.RMDBDataSet2 = report::DataSet::fromSql(
        QStringLiteral("SELECT c.充值日期, c.会员卡号, ifnull(m.PeoHYname,'') AS 会员姓名, c.充值金额, c.付款方式, c.经手人, c.备注 "
                       "FROM hycz c LEFT JOIN HYXX m ON m.PeoHYcode = c.会员卡号 "
                       "WHERE c.会员卡号 = ? ORDER BY c.充值日期 DESC, c.ID DESC"),
        {r.card});
    if (!host.LoadReport(host.RMReport1, QStringLiteral("HYCZDJ.chm")))
        return false;
    host.FillReportHeader(host.RMReport1, QString(), r.cashier, QStringLiteral("收银员："));
    // The amount is put into the loaded report as text, exactly as the receipt holds it, not taken
    // from the recharge records.
    host.RMReport1.setText(QStringLiteral("mCZJE"), r.amount);
    return billprint::outputReport(host.RMReport1, ini, parent);
}

bool rechargeprint::PrintRechargeReceipts(const QString &card, const QString &amount, const QString &cashier, QWidget *parent)
{
    const IniFile ini;
    // This test precedes the member lookup, so with printing off an unknown card raises no
    // AppError.
    if (!ini.readBool(Sys, QStringLiteral("topdj5"), false))
        return false;
    // Read once before the loop, so all copies carry the same balance, points and print time.
    const RechargeReceipt r = rechargeReceipt(card, amount, cashier);
    const QString style = billprint::printStyle(ini);
    const int copies = billprint::printCopies(ini);
    // An unset port counts as LPT1 here and so leads to the voucher. The COM1 default in
    // PrintRechargeReceiptCom matters only when that function is called directly.
    const QString port = ini.readString(Sys, QStringLiteral("topdj11"), QStringLiteral("LPT1"));
    for (int i = 0; i < copies; ++i) {
        // The style is weighed before the port: a style with "自定义" gives the voucher even when the
        // port is COM1.
        if (!style.contains(QStringLiteral("小票")) || style.contains(QStringLiteral("自定义")) || port.contains(QLatin1String("LPT"))) {
            if (!PrintRechargeVoucher(r, parent))
                break;
        } else if (port.contains(QLatin1String("COM"))) {
            if (!PrintRechargeReceiptCom(r, parent))
                break;
        } else if (port.contains(QStringLiteral("驱动打印"))) {
            if (!PrintRechargeReceiptDriver(r, parent))
                break;
        }
    }
    // A failed copy ends the loop but still gives true, as does a copy count of 0, because the
    // result reports the switch and not the success of printing.
    return true;
}
