/*
 * Drives the bill, batch and recharge printing end to end and compares what comes out: the text
 * and page count of PDF files, the templates the preview dialog was given, or the bytes sent to a
 * port. SetUp stores four settled bills and copies the templates. A test then writes its settings
 * with set(), which has to come before the print that reads them. Prints end in the preview hook
 * of recordPreviews() unless printToPdf() has switched to direct printing. Settings, printer
 * set-up and recorded names last from step to step within a test, so the order of the steps
 * matters.
 */
#include "checkout/billprint.h"
#include "checkout/rechargeprint.h"
#include "checkout/receiptprint.h"
#include "checkout/receipttext.h"
#include "core/Udjdy.h"
#include "core/Udysz.h"
#include "platform/database.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "support/events.h"
#include "support/fixture.h"
#include "support/pty.h"
#include "widgets/instances.h"
#include "support/templates.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>

using namespace billprint;

namespace {

// The text of a PDF, laid out in columns as on the page. Folding also turns full-width punctuation
// into ASCII, so callers fold the expected text the same way or write the ASCII form. If the tool
// gives no output the result is empty, and a search for expected text fails.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(events::PatienceMs);
    // Shared CJK glyphs may come back as their radical forms; compatibility folding undoes that.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The page count is taken from the "Pages:" line of the tool's output, what follows the six
// characters of the label.
int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(events::PatienceMs);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    // No such line was found, for instance because the file was not written; -1 equals no count a
    // test expects.
    return -1;
}

// Writes one setting and flushes it at once, so that an IniFile opened later, such as the one
// handed to printCopies(), finds the new value.
void set(const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    ini.writeString(section, key, value);
    ini.sync();
}

// The texts stored under topdyfs. The choice goes by the whole text, so these must match the
// stored form to the character.
const QString SalesBillStyle = QStringLiteral("普通打印机（可设计）");
const QString CustomStyle = QStringLiteral("自定义小票样式（可设计）");
const QString FixedStyle = QStringLiteral("小票打印机（固定样式）");

// Member 001 owns three of the four bills and customer 000, the walk-in, the fourth. The amounts
// are picked so that the debts of the bills differ: 30, 12.5, 0 and 0.
class BillPrintTest : public ProgramFolderTest {
protected:
    // The base set-up runs first because the database and the templates go into the folder it
    // provides.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        ASSERT_TRUE(copyShippedTemplates(folder.path()));
        // The preview form keeps its printer set-up, so one left by an earlier test could carry a
        // PDF file name into this one.
        Tfpreview::resetInstance();
        set("Sys", "top1", "小铺");
        set("Sys", "top2", "88886666");
        set("Sys", "top3", "中山路1号");
        // The balance the receipts show. Recharge receipts for 50 also print 150: the amount of
        // the slip is not added to the stored figure.
        db::exec("UPDATE HYXX SET PeoHYczje = 150 WHERE PeoHYcode = '001'");
        // 2 × 10 + 1 × 80 = 100, of which 70 is paid, so 30 stays owed.
        bill("001", "202612120001A", false, {{"洗衣粉", 2, 10}, {"电饭煲", 1, 80}}, 70);
        bill("001", "202612110003B", false, {{"毛巾", 1, 32.5}}, 20);
        // A return has a negative quantity and a negative payment: -32.5 less -32.5 leaves no
        // debt.
        bill("001", "202612100001C", true, {{"毛巾", -1, 32.5}}, -32.5);
        bill("000", "202612120002D", false, {{"矿泉水", 3, 2}}, 6);
    }
    void TearDown() override
    {
        serialport::com_rest();
        Tfpreview::resetInstance();
        instances::reset();
        ProgramFolderTest::TearDown();
    }

    // One line of a bill; the quantity is negative on a return while the price stays positive.
    struct Line {
        QString name;
        double quantity;
        double price;
    };
    // A settled bill: its issued lines and its header.
    static void bill(const QString &card, const QString &number, bool isReturn, const QList<Line> &lines, double paid)
    {
        double total = 0;
        // The date comes out of the bill number: 202612120001A gives 26, 12 and 12, so 2026-12-12.
        // The century is fixed at 20.
        const QString date = "20" + number.mid(2, 2) + "-" + number.mid(4, 2) + "-" + number.mid(6, 2);
        for (const Line &l : lines) {
            // The goods code is 69 followed by the length of the name, so names of equal length
            // share a code: 洗衣粉 and 电饭煲 both get 693. The discount rate is 1, which makes the
            // discounted price equal to the price.
            db::exec("INSERT INTO ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,客户,出库人,出库日期,单据号,是否出库,"
                     "折扣率,折后单价,fagth) VALUES ('日用',?,'件','69'||?,?,?,?,?,'张三',?,?,1,1,?,?)",
                     {l.name, l.name.size(), l.price, l.quantity, l.quantity * l.price, card, date, number, l.price, isReturn});
            total += l.quantity * l.price;
        }
        // What is not paid becomes the debt, and all that is paid counts as cash handed over with
        // no change. The bill earns no points, which is why the receipts show 0.
        db::exec("INSERT INTO ypckfb (客户,单据号,日期,总金额,已付金额,欠款金额,现金结帐,消费积分,出库人,fagth,付款金额,找零金额) "
                 "VALUES (?,?,?,?,?,?,?,0,'张三',?,?,0)",
                 {card, number, date, total, paid, total - paid, paid, isReturn, paid});
    }

    // The operator differs from 张三, who is stored on the bills, so a print shows which of the two
    // names it used.
    BillPrint reprint(const QString &number) const
    {
        BillPrint b;
        b.billNumber = number;
        b.kind = BillPrintKind::Reprint;
        b.operatorName = QStringLiteral("李四");
        return b;
    }
    // Direct prints go to a PDF file.
    QString printToPdf(const QString &name)
    {
        set("Sys", "topzjdy", "1");
        // From here on prints skip the preview, until topzjdy is changed. A second call only moves
        // the output to another file, which keeps the earlier PDF intact.
        const QString pdf = file(name);
        fpreview().printer().setOutputFormat(QPrinter::PdfFormat);
        fpreview().printer().setOutputFileName(pdf);
        return pdf;
    }
    // The templates the previews showed, in order.
    QStringList previewed;
    void recordPreviews()
    {
        // Stands in for the user at the preview: notes the template's file name and closes the
        // dialog without printing. It runs once per copy, so the length of the list is the number
        // of copies.
        ui->dialogs[QStringLiteral("ReportPreview")] = [this](QDialog &d) {
            // A single print loads RMReport1 and a batch RMReport3; the batch name is used when
            // the first is empty.
            const QString one = fpreview().RMReport1.fileName(), batch = fpreview().RMReport3.fileName();
            previewed << QFileInfo(one.isEmpty() ? batch : one).fileName();
            return int(QDialog::Rejected);
        };
    }
    QStringList messages() const { return ui->messages(); }
};

}

TEST_F(BillPrintTest, SalesBillPrintsTheBillTheShopTheDebtsAndTheOperatorAsSearchableText)
{
    set("Sys", "topdyfs", SalesBillStyle);
    const QString pdf = printToPdf("bill.pdf");
    PrintBill(reprint("202612120001A"), 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    // 100.00 and 壹佰元整 are the same total, in figures and in words. 李四 comes from the print
    // request, not from the stored bill.
    for (const char *expected : {"小铺", "商品销售单", "电话：88886666 地址：中山路1号", "单据号：202612120001A", "林小满", "洗衣粉",
                                 "电饭煲", "100.00", "开单人：李四", "壹佰元整"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).normalized(QString::NormalizationForm_KC)))
            << expected << "\n" << text.toStdString();
    // The debt on the member's other bills (12.5 − 0) and in all (30 + 12.5 + 0).
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("上次欠款:\\s*12\\.5")))) << text.toStdString();
    // The colon is the ASCII one because pdfText() has folded the text. The pattern is open at its
    // end, so 42.50 matches as well.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("累计欠款:\\s*42\\.5")))) << text.toStdString();
}

TEST_F(BillPrintTest, StyleChoosesSalesBillCustomReceiptOrFixedReceipt)
{
    recordPreviews();
    struct Case {
        const char *name;
        QString style; // empty: the key is missing
        QString bill;
        QString expected;
    };
    // The same style gives another template for the walk-in customer. The case without a style
    // must stay last: the check after the loop needs the key to be missing still.
    const Case cases[] = {
        {"sales bill", SalesBillStyle, "202612120001A", "HYXSDJ.chm"},
        {"walk-in sales bill", SalesBillStyle, "202612120002D", "HYXSDJWK.chm"},
        {"custom receipt", CustomStyle, "202612120001A", "HYSJDJ.chm"},
        {"walk-in custom receipt", CustomStyle, "202612120002D", "HYSJDJWK.chm"},
        // Never set and the print settings never shown: the style box is empty.
        {"no style", QString(), "202612120001A", "HYXSDJ.chm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the list holds this case's preview alone.
        previewed.clear();
        if (c.style.isEmpty())
            IniFile().deleteKey("Sys", "topdyfs");
        else
            set("Sys", "topdyfs", c.style);
        PrintBill(reprint(c.bill), 1);
        EXPECT_EQ(previewed, QStringList{c.expected});
    }

    // A missing key follows the style box of the print settings.
    previewed.clear();
    // Entry 1 of the box is the custom style, as the template printed next shows; nothing is
    // written to the settings file.
    TFrmDysz::instance().findChild<QComboBox *>("comdyfs")->setCurrentIndex(1);
    PrintBill(reprint("202612120001A"), 1);
    EXPECT_EQ(previewed, QStringList{"HYSJDJ.chm"});

    // The fixed style prints the receipt on the port of topdj11 and no report.
    previewed.clear();
    set("Sys", "topdyfs", FixedStyle);
    set("Sys", "topdj11", "LPT1");
    set("Ports", "LPT1", file("lpt1"));
    BillPrint settled = reprint("202612120001A");
    settled.kind = BillPrintKind::Settled;
    PrintBill(settled, 1);
    EXPECT_TRUE(previewed.isEmpty());
    // The Ports section maps LPT1 to a plain file, so what was sent to the port can be read back.
    QFile lpt(file("lpt1"));
    ASSERT_TRUE(lpt.open(QIODevice::ReadOnly));
    // The bill's receipt at 58 mm, as the printer takes it (GBK): the bill number without its
    // century, the cashier's name in 10 bytes, the lines newest first, and what was paid.
    const QByteArray expected = QByteArray("\x1c\x21\x00", 3) +
                                QByteArray(QStringEncoder("GBK").encode(QStringLiteral("----------------------------------------\r\n"
                                                                            "收银员:张三      \r\n"
                                                                            "单号:2612120001A\r\n"
                                                                            "会员卡号:001 折扣:1\r\n"
                                                                            "会员姓名:林小满 级别:普通会员\r\n"
                                                                            "卡内余额:150\r\n"
                                                                            "日期:2026-12-12 时间:09:30:00\r\n"
                                                                            "----------------------------------------\r\n"
                                                                            "商品名称       数量  单价   金额\r\n"
                                                                            "电饭煲           1   80.0   80.0\r\n"
                                                                            "洗衣粉           2   10.0   20.0\r\n"
                                                                            "----------------------------------------\r\n"
                                                                            "合计支付:70        \r\n"
                                                                            "现金支付:          找零:\r\n"
                                                                            "本次消费积分:0\r\n"
                                                                            "会员积分:0\r\n"
                                                                            "\n\n\n\n\r\n")));
    // Compared as a whole, so padding and line ends count too: 张三 takes 4 bytes in GBK and gets 6
    // blanks to fill its 10. The expected text starts with three bytes given with their length,
    // since the zero among them would otherwise end the string.
    EXPECT_EQ(lpt.readAll(), expected);
}

TEST_F(BillPrintTest, CustomReceiptGetsPhoneAndAddressAloneAndCopiesRepeatThePrint)
{
    recordPreviews();
    set("Sys", "topdyfs", CustomStyle);
    set("Sys", "topdysl", "3");
    // Without a count argument the number of copies comes from topdysl, here 3.
    PrintBill(reprint("202612120001A"));
    EXPECT_EQ(previewed, QStringList(3, "HYSJDJ.chm"));
    // The bare number, without the label 电话： that the sales bill puts before it in one text with
    // the address.
    EXPECT_EQ(fpreview().RMReport1.text("Mcaption1"), "88886666");
    EXPECT_EQ(fpreview().RMReport1.text("Mcaption2"), "中山路1号");
    EXPECT_EQ(fpreview().RMReport1.text("Mcaption"), "小铺");

    // The lines print newest first, or in the order the bill's list shows them; a column
    // the list does not have is no order.
    auto firstLine = [] { return fpreview().RMDBDataSet1.value(0, "商品名称").toString(); };
    // 电饭煲 was stored last, so newest first puts it on top.
    EXPECT_EQ(firstLine(), "电饭煲");
    BillPrint sorted = reprint("202612120001A");
    // With false the order is ascending: 洗衣粉 at 20 comes before 电饭煲 at 80, the reverse of the
    // order without a setting.
    sorted.order = {QStringLiteral("合计"), false};
    PrintBill(sorted, 1);
    EXPECT_EQ(firstLine(), "洗衣粉");
    sorted.order = {QStringLiteral("合计 ASC; DROP TABLE ypck"), false};
    PrintBill(sorted, 1);
    // Newest first again: the text is not the name of a column, so it was passed over and the
    // lines still printed.
    EXPECT_EQ(firstLine(), "电饭煲");

    previewed.clear();
    set("Sys", "topdysl", "0");
    PrintBill(reprint("202612120001A"));
    EXPECT_TRUE(previewed.isEmpty());
}

// A stored count the print settings would not take (an older or hand-made file) never starts
// a run of previews without end: beyond 99, or no whole number, it prints one copy.
TEST_F(BillPrintTest, AStoredCountBeyondTheBoundPrintsOneCopy)
{
    // 99 is the largest count taken and 100 the first beyond it. Blanks around a number are
    // ignored, and a negative count becomes 0, which prints nothing, rather than falling back to
    // one copy.
    const struct {
        const char *stored;
        int copies;
    } cases[] = {{"999999999", 1}, {"9999999999999", 1}, {"100", 1}, {"abc", 1}, {"2.5", 1},
                 {"99", 99},       {" 2 ", 2},            {"-3", 0},  {"0", 0}};
    for (const auto &c : cases) {
        set("Sys", "topdysl", c.stored);
        EXPECT_EQ(printCopies(IniFile()), c.copies) << c.stored;
    }
    recordPreviews();
    set("Sys", "topdyfs", CustomStyle);
    set("Sys", "topdysl", "999999999");
    // The same bound seen through a whole print: one preview, not a run of them.
    PrintBill(reprint("202612120001A"));
    EXPECT_EQ(previewed, QStringList{"HYSJDJ.chm"});
}

TEST_F(BillPrintTest, MissingTemplatePrintsNothingAndSaysWhichOnce)
{
    set("Sys", "topdyfs", SalesBillStyle);
    QFile::remove(file("HYXSDJWK.chm"));
    // The bill is the walk-in's, so it needs the template just removed. Three copies are asked
    // for, yet the message comes once.
    PrintBill(reprint("202612120002D"), 3);
    EXPECT_EQ(ui->dialogsShown(), QStringList()); // no preview
    EXPECT_EQ(messages(), QStringList{"打印模板文件“HYXSDJWK.chm”不存在，无法打印！"});

    // Empties the recorded messages, so that the next check sees the voucher's message alone.
    ui->clear();
    QFile::remove(file("HYCZDJ.chm"));
    EXPECT_FALSE(rechargeprint::PrintRechargeVoucher(rechargeprint::rechargeReceipt("001", "50", "张三")));
    EXPECT_EQ(messages(), QStringList{"打印模板文件“HYCZDJ.chm”不存在，无法打印！"});
}

TEST_F(BillPrintTest, BatchPrintsEveryBillOfTheMemberOnPagesOfItsOwn)
{
    BatchPrint batch;
    batch.operatorName = QStringLiteral("李四");
    // No member is chosen yet, so the batch is refused with a message before anything prints.
    EXPECT_FALSE(PrintBatch(batch));
    EXPECT_EQ(messages(), QStringList{"请先选择会员，再批量打印！"});

    set("Sys", "topdyfs", SalesBillStyle);
    const QString pdf = printToPdf("batch.pdf");
    batch.card = QStringLiteral("001");
    ui->clear();
    EXPECT_TRUE(PrintBatch(batch));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    // Three bills of member 001, each short enough for one page.
    EXPECT_EQ(pdfPages(pdf), 3);
    const QString text = pdfText(pdf);
    // The return among them gets the title 退货单 while the sales in the same batch keep 销售单, so the
    // title is chosen per bill.
    for (const char *expected : {"202612120001A", "202612110003B", "202612100001C", "小铺商品销售单", "小铺商品退货单", "开单人：李四"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).normalized(QString::NormalizationForm_KC)))
            << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("202612120002D")); // the walk-in customer's bill is not the member's

    // The fixed style prints the receipt of each listed bill.
    PseudoTerminal printer;
    ASSERT_TRUE(printer.isValid());
    set("Ports", "COM2", printer.path());
    set("Sys", "topdyfs", FixedStyle);
    set("Sys", "topdj11", "COM2");
    // With a list given, the receipts follow the list and not all of the member's bills: the third
    // is left out.
    batch.listedBills = {"202612120001A", "202612110003B"};
    EXPECT_TRUE(PrintBatch(batch));
    const QByteArray sent = printer.readAll();
    // The serial receipt carries the number in full, unlike the one in the style test that drops
    // the century.
    EXPECT_TRUE(sent.contains("202612120001A"));
    EXPECT_TRUE(sent.contains("202612110003B"));
    EXPECT_FALSE(sent.contains("202612100001C"));
}

TEST_F(BillPrintTest, RechargeSlipOnTheSerialPrinterByteForByte)
{
    set("Sys", "topdj1", "小铺");
    set("Sys", "topdj3", "谢谢惠顾");
    // The amount is passed with blanks around it and has to print as a plain 50.
    const rechargeprint::RechargeReceipt r = rechargeprint::rechargeReceipt("001", " 50 ", "张三");
    const QList<QByteArray> pieces = rechargeprint::serialPieces(r, receipts::ReceiptSettings::read());
    auto gbk = [](const char *utf8) { return receipttext::gbk(QString::fromUtf8(utf8)); };
    // Values are filled with blanks to 20 bytes, counted in GBK where a Chinese character takes
    // two: 张三 is 4 + 16, 林小满 6 + 14, 150 is 3 + 17.
    const QByteArray expected = QByteArray(14, ' ') + gbk("小铺") + "\r" +                    // (32 − 4) div 2 blanks
                                QByteArray(16, '\xa1') + gbk("会员充值") + "\r" + // eight full-width blanks
                                QByteArray(40, '-') + "\r" +                                  //
                                gbk("收银员:张三") + QByteArray(16, ' ') + "\r" +              //
                                gbk("日期:2026-12-12        时间:09:30:00") + "\r" +          //
                                QByteArray(40, '-') + "\r" +                                  //
                                gbk("会员卡号:001") + QByteArray(17, ' ') + "\r" +             //
                                gbk("会员姓名:林小满") + QByteArray(14, ' ') + "\r" +          //
                                gbk("充值金额:50") + QByteArray(18, ' ') + "\r" +              //
                                gbk("卡内金额:150") + QByteArray(17, ' ') + "\r" +             //
                                gbk("会员积分:0") + QByteArray(19, ' ') + "\r" +               //
                                QByteArray(12, ' ') + gbk("谢谢惠顾") + "\r" +                 // (32 − 8) div 2
                                QByteArray(6, '\r');
    EXPECT_EQ(pieces.join(), expected);
    // Twelve lines and the closing feed, whose six returns count as one piece.
    EXPECT_EQ(pieces.size(), 13);
}

TEST_F(BillPrintTest, RechargeReceiptsFollowTheSettings)
{
    db::exec("INSERT INTO hycz (充值日期,会员卡号,充值金额,付款方式,经手人) VALUES ('2026-12-12 09:29:00','001',50,'现金','张三')");
    PseudoTerminal printer;
    ASSERT_TRUE(printer.isValid());
    set("Ports", "COM2", printer.path());
    set("Sys", "topdyfs", FixedStyle);
    set("Sys", "topdj11", "COM2");

    // Printing off: nothing, and the drawer does not follow either.
    EXPECT_FALSE(rechargeprint::PrintRechargeReceipts("001", "50", "张三"));
    // The setting topdj5 has not been written yet, and without it the call returns false and sends
    // nothing.
    EXPECT_TRUE(printer.readAll().isEmpty());

    set("Sys", "topdj5", "1");
    set("Sys", "topdysl", "2");
    EXPECT_TRUE(rechargeprint::PrintRechargeReceipts("001", "50", "张三"));
    // The title stands once on a slip, so two titles mean two copies. Reading also empties the
    // terminal, so later checks see new output only.
    EXPECT_EQ(printer.readAll().count(receipttext::gbk(QStringLiteral("会员充值"))), 2);

    // The voucher through the report engine: a fixed style on a parallel port, or any
    // style that is not the fixed one.
    recordPreviews();
    set("Sys", "topdysl", "1");
    for (const auto &[style, port] : {std::pair{FixedStyle, QStringLiteral("LPT1")}, std::pair{CustomStyle, QStringLiteral("COM2")},
                                      std::pair{SalesBillStyle, QStringLiteral("COM2")}}) {
        previewed.clear();
        set("Sys", "topdyfs", style);
        set("Sys", "topdj11", port);
        EXPECT_TRUE(rechargeprint::PrintRechargeReceipts("001", "50", "张三"));
        EXPECT_EQ(previewed, QStringList{"HYCZDJ.chm"}) << style.toStdString();
    }
    // Two of the three cases name COM2, yet nothing reached it: the style is decided before the
    // port counts.
    EXPECT_TRUE(printer.readAll().isEmpty());

    // The loop left the sales bill style in force, so this voucher goes through the report engine,
    // now straight to a file.
    const QString pdf = printToPdf("voucher.pdf");
    EXPECT_TRUE(rechargeprint::PrintRechargeReceipts("001", "50", "张三"));
    const QString text = pdfText(pdf);
    // Phone and address share one text here, each with its label.
    EXPECT_EQ(fpreview().RMReport1.text("mcaption1"), "电话：88886666   地址：中山路1号");
    for (const char *expected : {"小铺", "会员储值充值凭证", "林小满", "伍拾元整", "收银员：张三", "150.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).normalized(QString::NormalizationForm_KC)))
            << expected << "\n" << text.toStdString();

    // A fixed style on the system's printing: the slip drawn on the printer.
    set("Sys", "topdyfs", FixedStyle);
    set("Sys", "topdj11", "驱动打印");
    // A new file name, so the text read next can only be that of the drawn slip.
    const QString slip = printToPdf("slip.pdf");
    EXPECT_TRUE(rechargeprint::PrintRechargeReceipts("001", "50", "张三"));
    const QString drawn = pdfText(slip);
    // The drawn slip labels the balance 卡内余额, where the serial slip says 卡内金额.
    for (const char *expected : {"会员充值", "收银员:张三", "充值金额:50", "卡内余额:150"})
        EXPECT_TRUE(drawn.contains(QString::fromUtf8(expected).normalized(QString::NormalizationForm_KC)))
            << expected << "\n" << drawn.toStdString();
}
