/*
 * Drives whole counter sales, and one reprint, through the real windows and compares the bytes
 * that reach the printer port with byte literals. The fixture stocks two goods and a member, and
 * points the serial port at a pseudo-terminal and the parallel port at a plain file so that both
 * can be read back. A table of cases gives settings, goods, payment steps and expected bytes. The
 * loop restores the shared member and settings, queues a script for each window and then opens the
 * main window, whose modal run plays them nested; the scripts have to be queued before that run
 * starts.
 */
#include "checkout/huiyuanxf.h"
#include "checkout/hyxfglxx.h"
#include "checkout/memberbillspage.h"
#include "checkout/registration_consumption.h"
#include "checkout/uhyfukuan.h"
#include "core/mainhooks.h"
#include "members/memberops.h"
#include "members/membersfixture.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "support/pty.h"
#include "ui_huiyuanxf.h"
#include "ui_hyxfglxx.h"
#include "ui_memberbillspage.h"
#include "ui_uhyfukuan.h"
#include "widgets/listgrid.h"

#include <QAction>
#include <QFile>
#include <QRadioButton>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The receipt printer's bytes of whole sales as the cashier makes them at the counter: the
// consumption window, F8, the goods scanned, F5 and the payment dialog, with the fixed receipt
// printed after the commit; and a reprint from the window's bill list.
class ReceiptBytesTest : public MembersTest {
protected:
    // The base fixture comes first, since the rows, settings and files below are written into what
    // it prepares.
    void SetUp() override
    {
        MembersTest::SetUp();
        ASSERT_TRUE(com1.isValid());
        checkout::registerConsumptionWindows();
        // Rate 0 leaves the line to the member's discount: the cases expect 10 × 0.9 = 9 for it.
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 销售单价, 折扣率) "
                 "VALUES ('饮料', '橙汁', '1L', 'J001', '0101', 10, 0)");
        // A fixed-price item: sold at its price whatever the member's discount.
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 销售单价, 折扣率) "
                 "VALUES ('礼品', '礼盒', '盒', 'G001', '0201', 90, 1)");
        // A member at 中级会员 (0.9) whose level follows the points: this sale's points take
        // him to 高级会员, while the receipt shows what the checkout showed.
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje, PeoHYISSJ) "
                 "VALUES ('A01', '周青', '中级会员', '可用', 990, 80, 1)");
        // One point for each 2 yuan, the fraction dropped: 27 yuan give 13 points and 99 give 49.
        writeSetting("hyjf", "edmxfjf", "2");
        writeSetting("Sys", "topdj5", "1");
        writeSetting("Sys", "topdyfs", "小票打印机（固定样式）");
        writeSetting("Ports", "COM1", com1.path());
        writeSetting("Ports", "LPT1", file("lpt1"));
    }
    // The opener, the recharge completion and the hooks outlive a single test, so they are emptied
    // here for the next one. The base teardown comes last, mirroring SetUp.
    void TearDown() override
    {
        serialport::com_rest();
        TFrmhyxfmain::setCheckoutOpener({});
        memberops::setRechargeCompletion({});
        mainhooks::reset();
        MembersTest::TearDown();
    }

    // Lives as long as the fixture, so it is still open while TearDown runs.
    PseudoTerminal com1;
};

// The printer gets GBK, in which each Chinese character used here takes two bytes, so the
// comparison has to be made on encoded bytes and not on the literals.
QByteArray gbk(const QString &text) { return QStringEncoder("GBK").encode(text); }
// Lines of GBK text, each followed by its line end.
QByteArray lines(const QStringList &texts, const QByteArray &end)
{
    // The end also follows the last line, so blocks with different line ends can simply be added
    // together; an empty list gives no bytes.
    QByteArray out;
    for (const QString &t : texts)
        out += gbk(t) + end;
    return out;
}
// Padding is written as a count, because one space too many in a column fails the comparison and
// is hard to see in a literal.
QString sp(int n) { return QString(n, ' '); }
QString dash(int n) { return QString(n, '-'); }

// The parallel receipts below end their lines with CRLF, apart from the goods heading of the 76 mm
// one and the feed at the end; the serial ones use CR alone.
const QByteArray CRLF = "\r\n";
const QByteArray CR = "\r";

// Both are text because they are typed into the window's boxes, not handed to the sale as values.
struct Goods {
    const char *code;
    const char *quantity;
};

// One receipt: what is configured, what is rung up and paid, and the bytes due on the port. A
// reprint leaves goods and pay empty; pay is then not queued, so the empty function is not called.
struct Case {
    const char *name;
    QList<std::pair<QString, QString>> settings; // [Sys]
    QList<Goods> goods;                           // scanned in this order; empty: a reprint
    std::function<void(TFrmhyfukuan &)> pay;
    // Selects where the loop reads the result: the pseudo-terminal if true, the file if not. It
    // has to agree with topdj11 in the settings.
    bool serial = false;
    // "@BILL@" stands for the bill number.
    QByteArray expected;
};

}

TEST_F(ReceiptBytesTest, SettledAndReprintedReceiptsFollowTheOldLayoutByteForByte)
{
    // A bill of A01 settled the day before by bank card, for the reprint.
    db::exec("INSERT INTO ypckfb (单据号, 客户, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 储值卡结帐, 银行卡结帐, 微信结帐, 支付宝结帐, "
             "商家扫码微信, 商家扫码支付宝, 消费积分, 出库人, fagth) "
             "VALUES ('202612110001A', 'A01', '2026-12-11', 30, 30, 0, 0, 0, 30, 0, 0, 0, 0, 15, '小李', 0)");
    // 3 × 10 = 30 agrees with the header's total, and 是否出库 1 marks the line as already issued.
    db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, 出库人, "
             "出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', '橙汁', '1L', 'J001', 10, 1, 10, 3, 30, 'A01', '小李', "
             "'2026-12-11', '202612110001A', 1, 0)");

    // Shared by the two cases that set topdj6.
    const QString header58 = "商品名称" + sp(7) + "数量" + sp(2) + "单价" + sp(3) + "金额";
    const Case cases[] = {
        {"cash sale with change, parallel, 58 mm: the change as the dialog shows it, no stamp gap",
         {{"topdj11", "LPT1"}, {"topdj6", "1"}, {"topdj1", "小铺"}, {"topdj2", "欢迎光临"}, {"topdj3", "谢谢惠顾"}},
         {{"J001", "3"}},
         [](TFrmhyfukuan &d) {
             // 3 × 10 × 0.9 = 27 is due, so 36 gives 9.00 back. 27 / 2 gives 13 points, and 990 +
             // 13 = 1003.
             d.form().edfkje->setText("36");
             d.form().SBSure->click();
         },
         false,
         QByteArray("\x1b\x40\x1c\x21\x04", 5) + lines({sp(6) + "小铺"}, CRLF) + QByteArray("\x1c\x21\x00", 3) +
             lines({sp(12) + "欢迎光临", dash(40), "收银员:小王" + sp(6), "单号:@BILL@", "会员卡号:A01 折扣:0.9",
                    "会员姓名:周青 级别:中级会员", "卡内余额:80", "日期:2026-12-12 时间:09:30:00", dash(40), header58,
                    "橙汁" + sp(12) + " 3" + "    9.0" + "   27.0", dash(40), "合计支付:27" + sp(8),
                    "现金支付:36" + sp(8) + "找零:9.00", "本次消费积分:13", "会员积分:1003", sp(12) + "谢谢惠顾"},
                   CRLF) +
             "\n\n\n\n\r\n"},
        {"combined payment, serial, 76 mm: stored-value and cash parts and the change, no bank-card line",
         {{"topdj11", "COM1"}, {"topdj9", "1"}},
         {{"J001", "10"}},
         [](TFrmhyfukuan &d) {
             d.form().rbMethod6->click(); // 80 from the card, 10 cash
             // The bank-card part takes 5 of the 10 left for cash, so 20 typed against 5 gives
             // 15.00 back. Cash is typed last because a change in another part recalculates the
             // cash box. The 5 gets no line on the receipt.
             d.form().LHEDYHKJZ->setText("5");
             d.form().LHEDXJJZ->setText("20");
             d.form().SBSure->click();
         },
         true,
         lines({dash(40), "收银员:小王" + sp(11), "单号:@BILL@", "日期:2026-12-12        时间:09:30:00", "会员卡号:A01 折扣:0.9",
                "会员姓名:周青 级别:中级会员", "卡内余额:0", dash(40),
                "商品名称" + sp(13) + "数量" + sp(3) + "单价" + sp(4) + "金额", "橙汁" + sp(16), "10", "9" + sp(9), "90" + sp(8),
                dash(31), "合计支付:90" + sp(8), "储值卡支付:80" + sp(6) + "现金支付:20", "找零:15.00", "储值卡内余额:0",
                "本次消费积分:45", "会员积分:1035"},
               CR) +
             QByteArray(6, '\r')},
        {"fixed-price line last, parallel, 76 mm with list prices: the member's discount and its saving",
         {{"topdj11", "LPT1"}, {"topdj9", "1"}, {"topdj12", "1"}},
         {{"J001", "1"}, {"G001", "1"}},
         [](TFrmhyfukuan &d) {
             // 9 for the juice and 90 for the box make 99, which gives 49 points. The saving of 11
             // is 99 / 0.9 − 99, the member's discount read back from the whole total. The box is
             // scanned second and printed first.
             d.form().rbMethod5->click(); // bank card
             d.form().SBSure->click();
         },
         false,
         QByteArray("\x1c\x21\x00", 3) +
             lines({dash(40), "收银员:小王" + sp(6), "单号:@BILL@", "会员卡号:A01 折扣:0.9", "会员姓名:周青 级别:中级会员",
                    "卡内余额:80", "日期:2026-12-12 时间:09:30:00", dash(40)},
                   CRLF) +
             lines({"商品名称" + sp(13) + "数量" + sp(2) + "折后价" + sp(3) + "金额"}, "\n") +
             lines({"礼盒" + sp(16) + "   1" + "   90.00" + "   90.00", "原价:   90.00", "橙汁" + sp(16) + "   1" + "    9.00" + "    9.00",
                    "原价:   10.00", dash(40), "合计支付:99" + sp(8) + "累计优惠:11", "银行卡支付:99", "储值卡内余额:80",
                    "本次消费积分:49", "会员积分:1039"},
                   CRLF) +
             "\n\n\n\n\r\n"},
        {"serial reprint of a bill paid by bank card: its first column that is not 0",
         {{"topdj11", "COM1"}, {"topdj6", "1"}},
         {},
         {},
         true,
         QByteArray(5, '\r') +
             lines({dash(32), "收银员:小李" + sp(11), "单号:202612110001A", "会员卡号:A01 折扣:0.9", "会员姓名:周青 级别:中级会员",
                    "会员积分:990", "卡内余额:80", "2026-12-11", dash(32), header58, "橙汁" + sp(12), "3", "10" + sp(8),
                    "30" + sp(8), dash(31), "合计支付:30" + sp(8), "银行支付:30" + sp(8), "本次消费积分:15"},
                   CR) +
             QByteArray(6, '\r')},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs are emptied first, so that a case that prints nothing cannot pass on the
        // bytes of the one before.
        QFile::remove(file("lpt1"));
        com1.readAll();
        IniFile ini;
        // Keys that only some cases set are removed, or one case's paper width would reach the
        // next. topdj11 is not listed because each case sets it.
        for (const QString key : {"topdj1", "topdj2", "topdj3", "topdj4", "topdj6", "topdj9", "topdj12"})
            ini.deleteKey("Sys", key);
        for (const auto &[key, value] : c.settings)
            ini.writeString("Sys", key, value);
        ini.sync();
        // The sale before has moved these figures, while the expected receipts all start from 990
        // points and 80 yuan.
        db::exec("UPDATE HYXX SET PeoHYdj = '中级会员', PeoHYjf = 990, PeoHYczje = 80 WHERE PeoHYcode = 'A01'");

        // Starts as the bill to reprint; a sale overwrites it from inside the consumption window's
        // script.
        QString number = "202612110001A";
        if (!c.goods.isEmpty()) {
            // Each script waits under its window's class name until that window opens in the modal
            // run below.
            whenShown<TFrmhyfukuan>("TFrmhyfukuan", c.pay);
            whenShown<TFrmhyxfglxx>("TFrmhyxfglxx", [&](TFrmhyxfglxx &f) {
                for (const Goods &g : c.goods) {
                    retype(f.form().poscode->lineEdit(), g.code);
                    f.form().possl->setText(g.quantity);
                    QTest::keyClick(f.form().possl, Qt::Key_Return);
                }
                // Read before F5, which pays and closes this bill.
                number = f.billNumber();
                QTest::keyClick(f.form().possl, Qt::Key_F5);
                // The key click returns only after the payment dialog has run, so the window's
                // result is already set.
                EXPECT_EQ(f.result(), QDialog::Accepted);
            });
        }
        // After the card is entered the ways part: a sale goes on with F8, a reprint works on the
        // bill list.
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", [&](TFrmhyxfmain &w) {
            w.form().poskh->setText("A01");
            QTest::keyClick(w.form().poskh, Qt::Key_Return);
            if (!c.goods.isEmpty()) {
                QTest::keyClick(w.form().poskh, Qt::Key_F8);
                return;
            }
            MemberBillsPage *page = MemberBillsPage::of(w);
            // An ASSERT inside a lambda leaves only the lambda; the test goes on and the byte
            // comparison then fails for want of output.
            ASSERT_NE(page, nullptr);
            const ListGrid *bills = page->form().DBGridEh1;
            // The row is looked up by number, so the test does not depend on the order of the
            // list.
            for (int row = 0; row < bills->rowCount(); ++row)
                if (bills->value(row, "单据号").toString() == number)
                    page->form().DBGridEh1->selectRow(row, false);
            page->findChild<QAction *>("MenuItem3")->trigger();
        });
        // One window instance serves all cases, so its card box is cleared of the last card. The
        // name set here is the cashier on the sale receipts; the reprint shows 小李, who is stored
        // with the bill.
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.form().poskh->clear();
        w.showModal();

        QByteArray expected = c.expected;
        // A sale prints its number without the first two digits, for instance 202612120001A as
        // 2612120001A. The reprint's literal already holds its full number.
        expected.replace("@BILL@", (c.goods.isEmpty() ? number : number.mid(2)).toLatin1());
        const QByteArray printed = c.serial ? com1.readAll() : fileBytes("lpt1");
        // Raw GBK bytes are unreadable in a failure report, so the decoded text goes with them.
        EXPECT_EQ(printed, expected) << QString(QStringDecoder("GBK").decode(printed)).toStdString();
        EXPECT_EQ(messages(), QStringList());
        // The level the sale moved the member to is stored, not printed.
        if (!c.goods.isEmpty())
            EXPECT_EQ(value("SELECT PeoHYdj FROM HYXX WHERE PeoHYcode = 'A01'").toString(), "高级会员");
        // Otherwise the recorded messages would run over into the next case.
        ui->clear();
    }
}
