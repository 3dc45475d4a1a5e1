/*
 * Checks the text and bytes of sale receipts from bill data to printer. Tests fill a SaleReceipt
 * by hand or have it read back from the database, then print it over the serial port, the parallel
 * port or a QPrinter. The first two are compared byte for byte with GBK text, read from a
 * pseudo-terminal and from a plain file that the port settings point at. Layout depends on the
 * "Sys" settings, so each test writes those it needs before it prints. Failures are checked
 * through the return value and the messages that the fixture's ui records.
 */
#include "checkout/cashdrawer.h"
#include "checkout/receipt.h"
#include "checkout/receiptprint.h"
#include "checkout/receipttext.h"
#include "platform/database.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "support/events.h"
#include "support/fixture.h"
#include "support/pty.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStringEncoder>

using namespace receipts;

namespace {

// Expected receipt text as the printer gets it: GBK, each line followed by its line end.
QByteArray gbkLines(const QStringList &lines, const char *end)
{
    // Encoding the expected text separately keeps the comparison on bytes, so a wrong character
    // set fails even where the text would look the same. An empty line end gives the bare GBK
    // bytes of a fragment, which the tests use to search inside a receipt.
    QStringEncoder encoder("GBK");
    QByteArray out;
    for (const QString &l : lines)
        out += QByteArray(encoder.encode(l)) + QByteArray(end);
    return out;
}
QString sp(int n) { return QString(n, ' '); }
QString dash(int n) { return QString(n, '-'); }

// Redirects both ports to places a test can read: COM1 to a pseudo-terminal and LPT1 to a file
// named lpt1. No database is created here, so tests that read stored bills or members call
// createDatabase() themselves.
class ReceiptTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no receipt is
        // sent to a terminal that could not be opened.
        ASSERT_TRUE(com1.isValid());
        writeSetting("Ports", "COM1", com1.path());
        writeSetting("Ports", "LPT1", file("lpt1"));
    }
    void TearDown() override
    {
        // The serial port is reset before the base fixture is torn down and while com1 still
        // exists, because members are destroyed after TearDown. This keeps port state from
        // reaching the next test.
        serialport::com_rest();
        ProgramFolderTest::TearDown();
    }
    // A settled sale of a member, printed at the fixture's 2026-12-12 09:30:00.
    static SaleReceipt sale()
    {
        // Goods lines, amounts, payment method and bill points are left unset, and each test adds
        // its own. Texts such as the balance are stored as they should print, so "20" stays "20"
        // and gains no decimals.
        SaleReceipt r;
        r.cashier = "张三";
        r.billNumber = "202612120003K";
        r.billDate = QDate(2026, 12, 12);
        r.printedAt = QDateTime(QDate(2026, 12, 12), QTime(9, 30));
        r.card = "001";
        r.discount = "0.95";
        r.memberName = "林小满";
        r.level = "初级会员";
        r.balance = "20";
        r.memberPoints = "215";
        return r;
    }
    PseudoTerminal com1;
};

}

TEST(ReceiptText, WidthsCountGbkBytesAndNeverCutACharacter)
{
    using namespace receipttext;
    // Three Chinese characters at 2 bytes each and a one-byte colon make 7.
    EXPECT_EQ(width("收银员:"), 7);
    // Names: up to the width whole and padded; longer, cut to the width (even length) or to
    // the width − 1 and a space (odd length).
    struct Case {
        const char *name;
        int width;
        const char *field;
    } cases[] = {
        {"清心绿茶", 20, "清心绿茶            "},
        {"abcdefg", 16, "abcdefg         "},
        {"青山老窖特酿五十二度礼盒", 20, "青山老窖特酿五十二度"},     // 24 bytes
        {"A青山老窖特酿五十二度礼盒", 20, "A青山老窖特酿五十二 "},    // 25 bytes: 19 and a space
        {"青山老窖特酿五十二度礼盒A", 20, "青山老窖特酿五十二  "},    // 25 bytes: the 19th would split 度
        {"A青山老窖特酿五十二度礼盒B", 20, "A青山老窖特酿五十二 "},   // 26 bytes: the 20th would split 度
        {"有机大米5kg装家庭实惠", 16, "有机大米5kg装家 "},            // 21 bytes
    };
    // The source literals are UTF-8, so the byte counts noted in the table refer to the text after
    // conversion to GBK, not to the length of the literals.
    for (const Case &c : cases)
        EXPECT_EQ(goodsNameField(QString::fromUtf8(c.name), c.width), QString::fromUtf8(c.field)) << c.name;
    // The name takes 4 bytes, so (16 − 4) / 2 gives 6 leading spaces, and nothing is added after
    // it.
    EXPECT_EQ(centred("小铺", 16), sp(6) + "小铺");
    EXPECT_EQ(centred("一二三四五六七八九十一二三四五六七", 32), "一二三四五六七八九十一二三四五六七"); // too wide: no spaces
    EXPECT_EQ(padLeft("2", 4), "   2");
    // Padding never shortens: 11 characters in a field of 10 come back whole, so a long amount
    // pushes the row wider instead of losing digits.
    EXPECT_EQ(padRight("12345678901", 10), "12345678901");
}

TEST_F(ReceiptTest, SerialReceiptOn58mmAndTheDrawerAfterItOnTheSamePort)
{
    writeSetting("Sys", "topdj1", "小铺便利店");
    writeSetting("Sys", "topdj2", "电话:88886666");
    writeSetting("Sys", "topdj3", "谢谢惠顾");
    writeSetting("Sys", "topdj6", "1");
    writeSetting("Sys", "topdj11", "COM1");
    SaleReceipt r = sale();
    // A line holds name, quantity, list price, discounted price and line total. The totals 95 +
    // 5.7 give the 100.7 below, which has to be set by hand because nothing here adds it up.
    r.lines = {{"有机大米5kg装家庭实惠", 1, 100, 95, 95}, {"清心绿茶", 2, 3, 2.85, 5.7}};
    r.amount = 100.7;
    r.amountText = "100.7";
    r.method = Method::Cash;
    r.tendered = "200";
    r.change = "99.30";
    r.billPoints = "47";

    ASSERT_TRUE(PrintSaleReceiptCom(r));
    ASSERT_TRUE(cashdrawer::OpenCashDrawer());
    // The serial layout drops the first two digits of the bill number and sends quantity, price
    // and total as separate pieces, each ending in "\r". The 21-byte goods name is cut to 15 bytes
    // plus a space for the 16-wide field. Prices are padded to 10. The drawer's bytes must come
    // after the closing feeds, and their length is given because they contain a zero byte that
    // would end a C string.
    const QByteArray expected = QByteArray("\r\r\r\r\r") +
                                gbkLines({sp(11) + "小铺便利店",
                                          sp(9) + "电话:88886666",
                                          dash(32),
                                          "收银员:张三" + sp(11),
                                          "单号:2612120003K",
                                          "日期:2026-12-12        时间:09:30:00",
                                          "会员卡号:001 折扣:0.95",
                                          "会员姓名:林小满 级别:初级会员",
                                          "卡内余额:20",
                                          dash(32),
                                          "商品名称" + sp(7) + "数量" + sp(2) + "单价" + sp(3) + "金额",
                                          "有机大米5kg装家 ",
                                          "1",
                                          "95" + sp(8),
                                          "95" + sp(8),
                                          "清心绿茶" + sp(8),
                                          "2",
                                          "2.85" + sp(6),
                                          "5.7" + sp(7),
                                          dash(31),
                                          "合计支付:100.7" + sp(5),
                                          "现金支付:200" + sp(7) + "找零:99.30",
                                          "本次消费积分:47",
                                          "会员积分:215",
                                          sp(12) + "谢谢惠顾"},
                                         "\r") +
                                QByteArray("\r\r\r\r\r\r") + QByteArray("\x1b\x70\x00\x19\xff", 5);
    EXPECT_EQ(com1.readAll(), expected);
    EXPECT_TRUE(ui->shown.isEmpty());
}

TEST_F(ReceiptTest, SerialReceiptOn76mmWithACombinedPaymentAndTheSaving)
{
    writeSetting("Sys", "topdj9", "2"); // any value but 0 is 76 mm
    writeSetting("Sys", "topdj12", "1");
    writeSetting("Sys", "topdj11", "COM1");
    SaleReceipt r = sale();
    r.cashier = "李四";
    r.billNumber = "202612120004B";
    r.balance = "0";
    r.memberPoints = "100";
    r.billPoints = "89";
    r.lines = {{"运动上衣", 1, 188, 178.6, 178.6}};
    r.amount = 178.6;
    r.amountText = "178.6";
    // The parts come to 50 + 30 + 100 = 180 against 178.6 due, hence the change of 1.40. The
    // bank-card part has no field set here, which is why the receipt cannot show it.
    r.method = Method::Combined; // 50 stored value, 30 bank card, 100 cash
    r.storedPart = "50";
    r.cashPart = "100";
    r.change = "1.40";

    ASSERT_TRUE(PrintSaleReceiptCom(r));
    // With no heading or footer texts set, the receipt starts at the first rule and ends at the
    // points. The wider paper gives names 20 columns instead of 16. The saving is the total before
    // discount less the amount paid: 178.6 / 0.95 − 178.6 = 9.4.
    const QByteArray expected = gbkLines({dash(40),
                                          "收银员:李四" + sp(11),
                                          "单号:2612120004B",
                                          "日期:2026-12-12        时间:09:30:00",
                                          "会员卡号:001 折扣:0.95",
                                          "会员姓名:林小满 级别:初级会员",
                                          "卡内余额:0",
                                          dash(40),
                                          "商品名称" + sp(13) + "数量" + sp(3) + "单价" + sp(4) + "金额",
                                          "运动上衣" + sp(12),
                                          "1",
                                          "178.6" + sp(5),
                                          "178.6" + sp(5),
                                          dash(31),
                                          "合计支付:178.6" + sp(5) + "累计优惠:9.4",
                                          "储值卡支付:50" + sp(6) + "现金支付:100", // no bank-card line
                                          "找零:1.40",
                                          "储值卡内余额:0",
                                          "本次消费积分:89",
                                          "会员积分:100"},
                                         "\r") +
                                QByteArray("\r\r\r\r\r\r");
    EXPECT_EQ(com1.readAll(), expected);

    // The combined line shows both parts even when one is 0; a change that reads "0" prints
    // no change line, one that reads "0.00" does; a discount of 0 or none prints no saving.
    r.cashPart = "0";
    r.change = "0";
    r.storedPart = "148.6";
    r.discount = "0";
    // Joining the pieces checks the text without going through the port. The setting that showed
    // the saving above is still on, so its absence now comes from the discount of "0" alone.
    QByteArray all = serialPieces(r, ReceiptSettings::read()).join();
    EXPECT_TRUE(all.contains(gbkLines({"合计支付:178.6" + sp(5), "储值卡支付:148.6   现金支付:0", "储值卡内余额:0"}, "\r")));
    EXPECT_FALSE(all.contains(gbkLines({"累计优惠"}, "")));
    EXPECT_FALSE(all.contains(gbkLines({"找零"}, "")));
    r.change = "0.00";
    EXPECT_TRUE(serialPieces(r, ReceiptSettings::read()).join().contains(gbkLines({"现金支付:0", "找零:0.00", "储值卡内余额:0"}, "\r")));
    // The change still reads "0.00", which printed for the sale just above, so the missing line is
    // due to the return flag.
    r.isReturn = true; // a combined refund never prints it
    EXPECT_FALSE(serialPieces(r, ReceiptSettings::read()).join().contains(gbkLines({"找零"}, "")));
}

TEST_F(ReceiptTest, ParallelReceiptOn76mmWithListPrices)
{
    writeSetting("Sys", "topdj1", "小铺");
    writeSetting("Sys", "topdj2", "欢迎光临");
    writeSetting("Sys", "topdj3", "欢迎再来");
    writeSetting("Sys", "topdj9", "1");
    writeSetting("Sys", "topdj12", "1");
    writeSetting("Sys", "topdj11", ""); // empty is LPT1
    SaleReceipt r = sale();
    r.cashier = "王五";
    r.billNumber = "202612120005C";
    r.card = "002";
    r.memberName = "赵六";
    r.balance = "278";
    r.memberPoints = "561";
    r.billPoints = "361";
    r.lines = {{"青山老窖", 2, 380, 361, 722}};
    r.amount = 722;
    r.amountText = "722";
    r.method = Method::StoredValue;

    ASSERT_TRUE(PrintSaleReceiptLpt(r));
    // The shop name stands between two FS ! commands and is centred on 16 columns, (16 − 4) / 2 =
    // 6, while the next line is centred on 32, (32 − 8) / 2 = 12, even on the wider paper. The
    // column heading ends in "\n" alone, unlike the lines around it. The saving is 722 / 0.95 −
    // 722 = 38. Explicit lengths keep the zero byte of the second command.
    const QByteArray expected = QByteArray("\x1b\x40\x1c\x21\x04", 5) + gbkLines({sp(6) + "小铺"}, "\r\n") +
                                QByteArray("\x1c\x21\x00", 3) +
                                gbkLines({sp(12) + "欢迎光临", dash(40), "收银员:王五" + sp(6), "单号:2612120005C",
                                          "会员卡号:002 折扣:0.95", "会员姓名:赵六 级别:初级会员", "卡内余额:278",
                                          "日期:2026-12-12 时间:09:30:00", dash(40)},
                                         "\r\n") +
                                gbkLines({"商品名称" + sp(13) + "数量" + sp(2) + "折后价" + sp(3) + "金额"}, "\n") +
                                gbkLines({"青山老窖" + sp(12) + "   2" + "  361.00" + "  722.00", "原价:  380.00", dash(40),
                                          "合计支付:722" + sp(7) + "累计优惠:38", "储值卡支付:722", "储值卡内余额:278",
                                          "本次消费积分:361", "会员积分:561", sp(12) + "欢迎再来"},
                                         "\r\n") +
                                QByteArray("\n\n\n\n\r\n");
    EXPECT_EQ(fileBytes("lpt1"), expected);
}

TEST_F(ReceiptTest, ParallelReprintOf58mmReturnFromTheStoredBill)
{
    createDatabase();
    writeSetting("Sys", "topdj6", "1");
    writeSetting("Sys", "topdj12", "1");
    // Member 001 and the name the receipt prints come with the created database; only points and
    // balance are changed here. They are read at reprint time, so a reprint shows the member as
    // stored now.
    db::exec("UPDATE HYXX SET PeoHYjf = 30, PeoHYczje = 12.5 WHERE PeoHYcode = '001'");
    db::exec("INSERT INTO ypckfb (单据号, 客户, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 储值卡结帐, 银行卡结帐, 微信结帐, 支付宝结帐, "
             "商家扫码微信, 商家扫码支付宝, 消费积分, 出库人, fagth) "
             "VALUES ('202612100002D', '001', '2026-12-10', -20, -20, 0, -15, 0, -5, 0, 0, 0, 0, -10, '张三', 1)");
    const char *lines = "INSERT INTO ypck (商品名称, 出库数量, 出库单价, 折后单价, 合计, 单据号, 是否出库, fagth, 客户) "
                        "VALUES (?, ?, ?, ?, ?, '202612100002D', 1, 1, '001')";
    db::exec(lines, {"清心绿茶", -4, 3, 2.5, -10});
    db::exec(lines, {"洗衣粉特大袋装加香型", -1, 12, 10, -10});

    ASSERT_TRUE(PrintSaleReceiptLpt(reprintReceipt("202612100002D")));
    // A reprint differs from a fresh receipt: the bill number is whole, the date has no time, the
    // member's points stand in the head and each payment method is listed, zeros included. Goods
    // come newest first, with quantities and amounts turned positive, while the refund totals and
    // points keep their stored minus. On 58 mm paper prices have one decimal, and the 20-byte name
    // is cut to 16.
    const QByteArray expected =
        QByteArray("\n\n\n\n\n\r\n\x1c\x21\x00", 10) +
        gbkLines({dash(40), "收银员:张三" + sp(6), "单号:202612100002D", "会员卡号:001 折扣:1", "会员姓名:林小满 级别:普通会员",
                  "会员积分:30", "卡内余额:12.5", "日期:2026-12-10", dash(40), "商品名称" + sp(7) + "数量 折后价" + sp(2) + "金额",
                  "洗衣粉特大袋装加" + QString(" 1") + "   10.0" + "   10.0", "清心绿茶" + sp(8) + " 4" + "    2.5" + "   10.0",
                  dash(40), "合计退款:-20" + sp(7), "现金退款:-15" + sp(7), "储值卡退款:0" + sp(9), "银行退款:-5" + sp(8),
                  "客户扫码微信退款:0" + sp(9), "客户扫码支付宝退款:0" + sp(9), "商家扫码微信退款:0" + sp(9),
                  "商家扫码支付宝退款:0" + sp(9), "本次退货扣去积分:-10"},
                 "\r\n") +
        QByteArray("\n\n\n\n\r\n");
    EXPECT_EQ(fileBytes("lpt1"), expected);
}

TEST_F(ReceiptTest, ASettledBillIsReadBackWithWhatTheCheckoutShowed)
{
    createDatabase();
    db::exec("UPDATE HYXX SET PeoHYjf = 215, PeoHYczje = 20, PeoHYdj = '初级会员' WHERE PeoHYcode = '001'");
    db::exec("INSERT INTO ypckfb (单据号, 客户, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 储值卡结帐, 银行卡结帐, 微信结帐, 支付宝结帐, "
             "商家扫码微信, 商家扫码支付宝, 消费积分, 出库人, fagth, 付款金额, 找零金额) "
             "VALUES ('202612120009A', '001', '2026-12-12', 100, 100, 0, 50, 30, 20, 0, 0, 0, 0, 47, '张三', 0, 60, 10)");
    const char *lines = "INSERT INTO ypck (商品名称, 出库数量, 出库单价, 折后单价, 合计, 单据号) VALUES (?, ?, ?, ?, ?, '202612120009A')";
    db::exec(lines, {"清心绿茶", 2, 3, 3, 6});
    db::exec(lines, {"运动上衣", 1, 99, 94, 94});

    // Nothing shown: the stored bill and member (the discount of the member's level).
    SaleReceipt r = settledBillReceipt("202612120009A", CheckoutShown{});
    EXPECT_FALSE(r.reprint);
    EXPECT_FALSE(r.isReturn);
    EXPECT_EQ(r.cashier, "张三");
    EXPECT_EQ(r.billDate, QDate(2026, 12, 12));
    EXPECT_EQ(r.amountText, "100");
    EXPECT_EQ(r.billPoints, "47");
    EXPECT_EQ(r.level, "初级会员");
    EXPECT_EQ(r.discount, "0.95");
    EXPECT_EQ(r.balance, "20");
    EXPECT_EQ(r.memberPoints, "215");
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines[0].name, "运动上衣"); // newest first

    // The labels and boxes the checkout showed win over the stored member; the balance and
    // points stay as stored now.
    CheckoutShown shown;
    shown.card = "001";
    shown.discount = "0.9";
    shown.memberName = "林小满";
    shown.level = "普通会员";
    shown.amount = "100.00";
    shown.method = Method::Combined;
    shown.storedPart = "30.00";
    shown.cashPart = "50.00";
    shown.combinedChange = "10.00";
    shown.change = "0"; // the cash panel's, not printed for a combined payment
    // The amount text keeps the checkout's "100.00" while the number stays 100, so the receipt
    // repeats what the cashier saw. For a combined payment the change comes from combinedChange,
    // not from change.
    r = settledBillReceipt("202612120009A", shown);
    EXPECT_EQ(r.discount, "0.9");
    EXPECT_EQ(r.level, "普通会员");
    EXPECT_EQ(r.amountText, "100.00");
    EXPECT_EQ(r.amount, 100);
    EXPECT_EQ(r.change, "10.00");
    EXPECT_EQ(r.balance, "20");

    // A merchant scan without its wallet names the one the bill holds.
    db::exec("UPDATE ypckfb SET fagth = 1, 已付金额 = -100, 消费积分 = -47, 现金结帐 = 0, 储值卡结帐 = 0, 银行卡结帐 = 0, 商家扫码支付宝 = -100");
    CheckoutShown scanned;
    scanned.method = Method::MerchantScan;
    const SaleReceipt scan = settledBillReceipt("202612120009A", scanned);
    EXPECT_TRUE(scan.isReturn);
    EXPECT_EQ(scan.wallet, "zfb");
    // The stored −47 points and −100 refund come out without their sign here, since the wording
    // already says it is a return; the reprint above keeps the minus.
    EXPECT_EQ(scan.billPoints, "47");
    EXPECT_TRUE(serialPieces(scan, ReceiptSettings()).join().contains(gbkLines({"商家扫码支付宝退款:100"}, "\r")));

    // An unknown bill number raises an error instead of yielding an empty receipt that could be
    // printed.
    EXPECT_THROW(settledBillReceipt("nosuchbill", CheckoutShown{}), AppError);
}

TEST(ReceiptSaving, WorksInExtendedPrecisionOnTheTexts)
{
    SaleReceipt r;
    // Only the line total of 722 and the two texts feed the result; the numeric amount is left
    // unset. The saving is the line total divided by the discount, less the amount paid: 722 /
    // 0.95 = 760, and 760 − 722 = 38.
    r.lines = {{"x", 2, 380, 361, 722}};
    struct Case {
        const char *discount, *paid, *saving;
    } cases[] = {
        {"0.95", "722", "38"},                 // no 38.0000000000001
        {"0.9", "90", "712.222222222222"},     // 722 / 0.9 − 90, to 15 digits
        {"1", "722", "0"},
        {"0", "722", ""},                      // no multiplier: no saving
        {"abc", "722", ""},
    };
    for (const Case &c : cases) {
        r.discount = c.discount;
        r.amountText = c.paid;
        EXPECT_EQ(cumulativeSaving(r), QString::fromUtf8(c.saving)) << c.discount;
    }
}

TEST_F(ReceiptTest, DrawnReceiptPlacesItsRowsAndPrintsToThePrinter)
{
    writeSetting("Sys", "topdj1", "小铺便利店");
    writeSetting("Sys", "topdj4", "欢迎再来");
    SaleReceipt r = sale();
    r.lines = {{"清心绿茶", 2, 3, 2.85, 5.7}};
    r.amount = 5.7;
    r.amountText = "5.7";
    r.method = Method::Combined;
    r.storedPart = "5";
    r.cashPart = "1.00";
    r.change = "0.30";
    r.billPoints = "2";

    const QList<DrawnText> texts = drawnTexts(r, ReceiptSettings::read());
    // Finds the first drawn text with the given start. The (−1, −1) returned for no match equals
    // none of the expected positions, so a missing row fails the check.
    auto at = [&](const QString &start) {
        for (const DrawnText &t : texts)
            if (t.text.startsWith(start))
                return QPoint(t.x, t.y);
        return QPoint(-1, -1);
    };
    EXPECT_EQ(at(sp(11) + "小铺便利店"), QPoint(1, 0)); // centred on 32 on 58 mm paper
    EXPECT_EQ(at("单号:202612120003K"), QPoint(1, 120)); // the whole number
    EXPECT_EQ(at("清心绿茶"), QPoint(1, 330));
    EXPECT_EQ(at("2.85  "), QPoint(240, 330));
    // The goods line sits at 330 and rows are 30 apart, so with one line the payment block is
    // measured from 360. Another goods line would move this base.
    const int B = 360;
    EXPECT_EQ(at("合计支付:5.7"), QPoint(1, B + 30));
    EXPECT_EQ(at("储值卡支付:5 现金支付:1.00"), QPoint(1, B + 60));
    EXPECT_EQ(at("找零:0.30" + sp(6)), QPoint(1, B + 90));
    EXPECT_EQ(at("储值卡内余额:20"), QPoint(1, B + 120));
    EXPECT_EQ(at("本次消费积分:2"), QPoint(1, B + 150));
    EXPECT_EQ(at(sp(12) + "欢迎再来"), QPoint(1, B + 240));

    const QString pdf = file("receipt.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(PrintSaleReceiptDriver(r, printer));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(events::PatienceMs));
    // Text extracted from a PDF can come back as compatibility forms of the same characters. NFKC
    // folds these together, so the search does not depend on how the font maps its glyphs.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const char *expected : {"小铺便利店", "收银员:张三", "合计支付:5.7", "本次消费积分:2", "欢迎再来"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
}

TEST_F(ReceiptTest, APrinterThatFailsIsToldAndOnlyTheChosenTransportPrints)
{
    SaleReceipt r = sale();
    r.amount = 1;
    r.amountText = "1";
    // The folder does not exist, so opening the port file fails. The file "lpt1" itself is not
    // created, which the transport check further down relies on.
    writeSetting("Ports", "LPT1", file("no-folder/lpt1"));
    EXPECT_FALSE(PrintSaleReceiptLpt(r));
    writeSetting("Ports", "COM1", file("no-such-tty"));
    EXPECT_FALSE(PrintSaleReceiptCom(r));
    EXPECT_EQ(ui->texts(), QStringList(2, "打印失败，请检查打印机！"));
    EXPECT_EQ(ui->icons(), QStringList(2, "error"));
    // A failed open must not leave the port marked as open, or a later receipt or drawer command
    // would act on a dead connection.
    EXPECT_FALSE(serialport::isOpen());

    // The port text chooses the transport; one that names none prints nothing.
    ui->clear();
    writeSetting("Ports", "LPT1", file("lpt1"));
    // COM1 still points at a missing device, so an attempt on the serial port would add an error
    // message. The empty message list at the end and the absent file together show that neither
    // port was tried, and printing nothing still counts as success.
    writeSetting("Sys", "topdj11", "USB001");
    EXPECT_TRUE(PrintSaleReceipt(r));
    EXPECT_FALSE(QFile::exists(file("lpt1")));
    writeSetting("Sys", "topdj11", "LPT1");
    EXPECT_TRUE(PrintSaleReceipt(r));
    EXPECT_TRUE(fileBytes("lpt1").contains(gbkLines({"合计支付:1"}, "")));
    EXPECT_TRUE(ui->shown.isEmpty());
}
