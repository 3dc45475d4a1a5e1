/*
 * Checks printing from the data down to the text on paper: slips are loaded, filled, previewed,
 * printed to PDF and read back as text. The tests work mostly through the one preview object that
 * fpreview() returns. It carries the data sets, the bill number, the modes and the printer from
 * one call to the next, so a print here sets its data, loads the template and then fills the
 * header. Other tests go through the shipped templates themselves, for the objects callers fill,
 * the paper size and the number format, and one saves an edited template.
 */
#include "core/Udjdy.h"
#include "core/reportdesigner.h"
#include "support/events.h"
#include "ui_reportdesigner.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "support/templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Runs the pdftotext program, with -layout to keep the arrangement of the page and - to send the
// text to standard output. Where the program cannot start, the result is empty and the checks for
// printed text fail.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(events::PatienceMs);
    // Compared as it comes: the printed text must copy out as the characters printed.
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class PrintHostTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        // The tests delete and overwrite templates, so they work on copies. A failed ASSERT here
        // keeps the test body from running.
        ASSERT_TRUE(copyShippedTemplates(folder.path()));
        // The preview object outlives a test; without the reset here and in TearDown, data, modes
        // and the printer's output file could carry over into the next one.
        Tfpreview::resetInstance();
        IniFile ini;
        // The printed headers draw on these three: top1 stands before the title, as in 小铺商品采购单,
        // and top2 and top3 are the phone and the address.
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("小铺"));
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("top2"), QStringLiteral("88886666"));
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("top3"), QStringLiteral("人民路1号"));
    }
    void TearDown() override
    {
        Tfpreview::resetInstance();
        ProgramFolderTest::TearDown();
    }

    // Adds an unpaid line: qty * price is stored both as the total and as the amount owed, so 2 at
    // 12.5 gives 25 in both. Left out, the bill number is a null string, which billNumbers() reads
    // back as empty.
    static void addPurchase(const QString &supplier, const QString &name, double qty, double price, const QString &bill = QString())
    {
        db::exec(QStringLiteral("INSERT INTO ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,欠款金额,"
                                "供货商,入库人,入库日期,单据号) VALUES ('日用',?,'500g','6901',?,?,?,0,?,?,'张三','2026-12-12',?)"),
                 {name, price, qty, qty * price, qty * price, supplier, bill});
    }
    // The columns are renamed to the field names the purchase slip works with, such as 进货单价. The
    // supplier is a bound value, so a name with an apostrophe needs no quoting.
    static report::DataSet purchaseLines(const QString &supplier)
    {
        return report::DataSet::fromSql(
            QStringLiteral("SELECT id,商品大类,商品名称,商品规格,商品编码,入库日期 AS 进货日期,入库数量 AS 进货数量,入库单价 AS 进货单价,"
                           "合计,已付金额,欠款金额,供货商,入库人 AS 进货人,单据号,备注 FROM ypRk WHERE 供货商=? ORDER BY id"),
            {supplier});
    }
    static QStringList billNumbers()
    {
        QStringList out;
        QSqlQuery q = db::exec(QStringLiteral("SELECT ifnull(单据号,'') FROM ypRk ORDER BY id"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    void printTo(const QString &pdf)
    {
        fpreview().printer().setOutputFormat(QPrinter::PdfFormat);
        fpreview().printer().setOutputFileName(pdf);
    }
};

TEST_F(PrintHostTest, PurchaseSlipShowsTheBillAndTheSupplierAndNumbersItsLinesOnlyWhenPrinted)
{
    const QString supplier = QStringLiteral("O'Brien五金");
    db::exec(QStringLiteral("INSERT INTO KhGHS (Peocode,Peotype,PeoTel,PeoContPeoname) VALUES (?, '2', '13812345678', '老王'),"
                            " ('甲供', '2', '02088886666', '小李')"),
             {supplier});
    addPurchase(supplier, QStringLiteral("洗衣粉"), 2, 12.5);
    addPurchase(supplier, QStringLiteral("毛巾"), 10, 3);

    Tfpreview &fp = fpreview();
    const report::DataSet parties = report::DataSet::fromSql(QStringLiteral("SELECT * FROM KhGHS WHERE Peotype='2'"));
    // Sets up the whole job again for the next print, because ShowReport clears the bill number
    // and the mode when it is done. The header is filled after the load, since it writes into the
    // objects of the loaded template. An ASSERT that fails in here leaves the lambda, not the
    // test.
    auto prepare = [&] {
        fp.PurchaseMode = 1;
        fp.SalesMode = 0;
        fp.BillNo = QStringLiteral("202612120001A");
        fp.RMDBDataSet1 = purchaseLines(supplier);
        fp.RMDBDataSet2 = parties;
        ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("cgdj.chm")));
        fp.FillReportHeader(fp.RMReport1, QStringLiteral("商品采购单"), QStringLiteral("张三"));
    };

    // A preview closed without printing writes nothing.
    prepare();
    report::PreparedReport shown;
    // The handler stands in for the operator: it is registered under the dialog's name and acts on
    // the dialog while ShowReport runs.
    ui->dialogs[QStringLiteral("ReportPreview")] = [&](QDialog &d) {
        shown = fp.PrepareReport(fp.RMReport1);
        d.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        return d.result();
    };
    fp.ShowReport(fp.RMReport1);
    // Both lines are still without a number, yet the number itself is gone: a closed preview uses
    // it up.
    EXPECT_EQ(billNumbers(), QStringList({QString(), QString()}));
    EXPECT_TRUE(fp.BillNo.isEmpty());

    // Printed from the preview: the slip shows the number, the date, the shop and the
    // supplier picked by value.
    prepare();
    const QString pdf = file(QStringLiteral("slip.pdf"));
    printTo(pdf);
    ui->dialogs[QStringLiteral("ReportPreview")] = [&](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("btnPrint"))->click();
        return d.result();
    };
    fp.ShowReport(fp.RMReport1);
    EXPECT_EQ(ui->shown.last().kind, QStringLiteral("printer"));
    const QString text = pdfText(pdf);
    auto printed = [&](const QString &s) { return text.contains(s); };
    EXPECT_TRUE(printed(QStringLiteral("单据号:202612120001A"))) << text.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("开单日期:26年12月12日")));
    EXPECT_TRUE(printed(QStringLiteral("小铺商品采购单")));
    EXPECT_TRUE(printed(QStringLiteral("88886666")));
    // The party list holds two suppliers with a phone each; the slip must pick the one whose
    // Peocode equals the supplier of the lines, so the other number must be absent.
    EXPECT_TRUE(printed(QStringLiteral("13812345678")));
    EXPECT_FALSE(printed(QStringLiteral("02088886666")));
    // 2 * 12.5 + 10 * 3 = 55, written out in Chinese capital numerals.
    EXPECT_TRUE(printed(QStringLiteral("伍拾伍元整")));
    EXPECT_TRUE(printed(QStringLiteral("开单人：张三")));
    EXPECT_EQ(billNumbers(), QStringList({QStringLiteral("202612120001A"), QStringLiteral("202612120001A")}));
    EXPECT_EQ(parties.rowCount(), 2); // the caller's list is untouched by the party filter
    EXPECT_TRUE(fp.BillNo.isEmpty());
    EXPECT_EQ(fp.PurchaseMode, 0);

    // A later print that names no bill never writes the old number into new lines.
    addPurchase(supplier, QStringLiteral("牙刷"), 1, 5);
    // The mode is purchase again but BillNo stays empty, as the last print left it, so the new
    // line must keep its missing number.
    fp.PurchaseMode = 1;
    fp.RMDBDataSet1 = purchaseLines(supplier);
    ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("CGDJ.chm")));
    printTo(file(QStringLiteral("again.pdf")));
    ASSERT_TRUE(fp.PrintReport(fp.RMReport1));
    EXPECT_EQ(billNumbers().last(), QString());

    // A printer that cannot start the job: told with the error icon.
    ui->clear();
    ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("CGDJ.chm")));
    printTo(file(QStringLiteral("no/such/folder/slip.pdf")));
    EXPECT_FALSE(fp.PrintReport(fp.RMReport1));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("打印失败，请检查打印机！")});
    EXPECT_EQ(ui->icons(), QStringList{QStringLiteral("error")});
}

TEST_F(PrintHostTest, AMissingTemplateIsToldAndNothingOfTheEarlierDocumentPrints)
{
    Tfpreview &fp = fpreview();
    fp.RMDBDataSet1 = purchaseLines(QStringLiteral("甲供"));
    // With one document already loaded, the failed load below must also drop it; otherwise
    // PrintReport would print the purchase slip in place of the missing report.
    ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("CGDJ.chm")));
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("cgbb.chm"))));

    EXPECT_FALSE(fp.LoadReport(fp.RMReport1, QStringLiteral("cgbb.chm")));
    EXPECT_EQ(ui->lastText(), QStringLiteral("打印模板文件“cgbb.chm”不存在，无法打印！"));
    const QString pdf = file(QStringLiteral("nothing.pdf"));
    printTo(pdf);
    EXPECT_FALSE(fp.PrintReport(fp.RMReport1));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // One message in all: the refused print adds none to the one about the missing file.
    EXPECT_EQ(ui->shown.size(), 1);
}

TEST_F(PrintHostTest, BatchOfCheckoutBillsTitlesEachBillAndFollowsItsMember)
{
    // Adds a checkout line and, for the first line of a bill, its payment row; NOT EXISTS keeps a
    // further line of the same bill from adding a second one. The back flag goes into fagth, which
    // decides between the sale and the return title.
    auto line = [](const QString &bill, const QString &name, double qty, double price, bool back) {
        db::exec(QStringLiteral("INSERT INTO ypck (单据号,是否出库,商品大类,商品名称,商品规格,商品编码,出库单价,折扣率,折后单价,出库数量,合计,"
                                "出库日期,客户,出库人,fagth) VALUES (?,1,'日用',?,'',?,?,1,?,?,?,'2026-12-12','0001','张三',?)"),
                 {bill, name, QStringLiteral("69"), price, price, qty, qty * price, back ? 1 : 0});
        db::exec(QStringLiteral("INSERT INTO ypckfb (客户,单据号,日期,总金额,已付金额,欠款金额) SELECT '0001',?,'2026-12-12 10:00:00',?,?,0 "
                                "WHERE NOT EXISTS (SELECT 1 FROM ypckfb WHERE 单据号=?)"),
                 {bill, qty * price, qty * price, bill});
    };
    db::exec(QStringLiteral("INSERT INTO HYXX (PeoHYcode,PeoHYname,PeoHYczje) VALUES ('0001','李四',88)"));
    line(QStringLiteral("X202612120001"), QStringLiteral("洗衣粉"), 2, 10, false);
    line(QStringLiteral("X202612120002"), QStringLiteral("毛巾"), -1, 5, true);

    Tfpreview &fp = fpreview();
    const QString lines = QStringLiteral("SELECT id,单据号,是否出库,商品大类,商品名称,商品规格,商品编码,出库单价 AS 单价,折扣率,折后单价,"
                                         "出库数量 AS 数量,合计,出库日期 AS 出货日期,客户,出库人 AS 出货人,备注,fagth FROM ypck");
    fp.RMDBDataSet1 = report::DataSet::fromSql(lines + QStringLiteral(" ORDER BY id"));
    fp.RMDBDataSet2 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM HYXX"));
    fp.RMDBDataSet3 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM ypckfb"));
    ASSERT_TRUE(fp.LoadReport(fp.RMReport3, QStringLiteral("HYXSDJ.chm")));
    fp.FillCheckoutHeader(fp.RMReport3, QStringLiteral("张三"));
    const report::PreparedReport pages = fp.PrepareReport(fp.RMReport3);
    // A bill takes a page of its own with its own title: fagth 0 gives 销售单 on page 0, fagth 1
    // gives 退货单 on page 1.
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pages.itemsOf(QStringLiteral("mcaption"), 0).first()->text, QStringLiteral("小铺商品销售单"));
    EXPECT_EQ(pages.itemsOf(QStringLiteral("mcaption"), 1).first()->text, QStringLiteral("小铺商品退货单"));
    const QString text = pages.plainText();
    EXPECT_TRUE(text.contains(QStringLiteral("姓名：李四")));
    EXPECT_TRUE(text.contains(QStringLiteral("贰拾元整")));
    EXPECT_TRUE(text.contains(QStringLiteral("电话：88886666 地址：人民路1号")));

    // Lines without the fields the batch needs are refused before anything prints.
    fp.RMDBDataSet1 = report::DataSet::fromSql(QStringLiteral("SELECT id,单据号,客户 FROM ypck"));
    printTo(file(QStringLiteral("batch.pdf")));
    EXPECT_FALSE(fp.PrintReport(fp.RMReport3));
    EXPECT_EQ(ui->lastText(), QStringLiteral("打印数据缺少字段“fagth”，无法打印！"));
}

TEST_F(PrintHostTest, ShippedTemplatesHoldTheObjectsTheirCallersFill)
{
    // For a template file, the objects that callers fill or change by name; a template without one
    // of them fails the test. An empty list still has the template loaded and laid out.
    struct Contract {
        const char *file;
        QStringList objects;
    };
    const QList<Contract> contracts = {
        {"CGDJ.chm", {"MDJH", "KDRQ", "mcaption", "mcaption1", "mkdr", "mwqqk", "Mljqk", "Memo3", "Memo4", "Memo19", "Memo27"}},
        {"CGTHDJ.chm", {"MDJH", "KDRQ", "mcaption", "mcaption1", "mkdr", "mwqqk", "Mljqk", "Memo4", "Memo19", "hj", "hjdx"}},
        {"XSDJ.chm", {"MDJH", "KDRQ", "mcaption", "mcaption1", "mkdr", "mwqqk", "Mljqk"}},
        {"XSTHDJ.chm", {"MDJH", "KDRQ", "mcaption", "mcaption1", "mkdr", "mwqqk", "Mljqk"}},
        {"cgbb.chm", {"mcaption", "mcaption1", "mkdr", "Memo7", "Memo23", "hj"}},
        {"cgthbb.chm", {"mcaption", "mcaption1", "mkdr"}},
        {"xsbb.chm", {"mcaption", "mcaption1", "mkdr", "Memo9"}},
        {"xsthbb.chm", {"mcaption", "mcaption1", "mkdr"}},
        {"kcck.chm", {"mcaption", "jhs", "vjhs", "hjjhs", "jhje", "chs", "chje", "kcs", "vkcs", "hjkcs", "kcje", "hjkcje"}},
        {"splr.chm", {"mcaption", "jhs", "chs", "chje", "zss", "lr", "vlr", "hjlr"}},
        {"splrcb.chm", {"mcaption", "xscb", "zss", "chs", "lr", "vlr", "hjlr"}},
        {"GHSQK.chm", {"mcaption", "mcaption1", "mkdr"}},
        {"KHLR.chm", {"mcaption", "mcaption1", "mkdr"}},
        {"YGLR.chm", {"mcaption", "mcaption1", "mkdr"}},
        {"HYXSDJ.chm", {"Mcaption", "mcaption1", "mkdr", "mwqqk", "Mljqk"}},
        {"HYXSDJWK.chm", {"Mcaption", "mcaption1", "mkdr"}},
        {"HYSJDJ.chm", {"Mcaption", "Mcaption1", "Mcaption2", "mkdr"}},
        {"HYSJDJWK.chm", {"Mcaption", "Mcaption1", "Mcaption2", "mkdr"}},
        {"HYCZDJ.chm", {"mcaption", "mcaption1", "mkdr", "mCZJE"}},
        {"TMDY.chm", {}},
        {"TMDYDJ.chm", {}},
        {"TMDYHYDJ.chm", {}},
    };
    Tfpreview &fp = fpreview();
    for (const Contract &c : contracts) {
        const QString name = QString::fromUtf8(c.file);
        ASSERT_TRUE(fp.LoadReport(fp.RMReport1, name)) << c.file << ui->lastText().toStdString();
        for (const QString &o : c.objects)
            EXPECT_TRUE(fp.RMReport1.hasObject(o)) << c.file << " " << o.toStdString();
        // No data set has been given to the preview object in this test, so this also demands that
        // a template yields a page without data.
        EXPECT_GE(fp.PrepareReport(fp.RMReport1).pageCount(), 1) << c.file;
    }
    // The purchase price cells read exactly what the price hiding looks for.
    ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("CGTHDJ.chm")));
    EXPECT_EQ(fp.RMReport1.text(QStringLiteral("Memo4")), QStringLiteral("[RMDBDataSet1.\"退货单价\"]"));
    EXPECT_EQ(fp.RMReport1.text(QStringLiteral("hjdx")), QStringLiteral("[CurrToBigNum(Sum(RMDBDataSet1.\"退货合计\",MasterData1))]"));
    ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("cgbb.chm")));
    EXPECT_EQ(fp.RMReport1.text(QStringLiteral("hj")), QStringLiteral("[Sum(RMDBDataSet1.\"合计\",MasterData1)]"));
    ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("xsbb.chm")));
    EXPECT_EQ(fp.RMReport1.text(QStringLiteral("Memo9")), QStringLiteral("合计"));
}

TEST_F(PrintHostTest, ShippedTemplatesFitTheirPaper)
{
    const QDir folder(QStringLiteral(SHOPMANAGE_TEMPLATES));
    const QStringList names = folder.entryList({QStringLiteral("*.chm")}, QDir::Files);
    // The count guards against a wrong folder, where the loop would have nothing to check. It
    // matches the 22 entries in the contract list above, so a new template changes both.
    ASSERT_EQ(names.size(), 22);
    for (const QString &name : names) {
        report::Report r;
        ASSERT_TRUE(r.loadFromFile(folder.filePath(name))) << name.toStdString();
        const report::Template &t = r.design();
        const double width = t.pageSizeMM().width() - t.margins.left() - t.margins.right();
        for (const report::ReportObject &o : t.objects) {
            const report::Band *band = t.band(o.band);
            ASSERT_TRUE(band) << name.toStdString() << " " << o.name.toStdString();
            // Takes a column to be as wide as the object's right edge, so the last column ends at
            // columns * right + (columns - 1) * gap. With 3 columns, a right edge at 30 and a gap
            // of 2 that is 94, which has to fit between the margins. The 0.01 allows for rounding.
            const double across = band->columns * o.rect.right() + (band->columns - 1) * band->columnGap;
            EXPECT_LE(across, width + 0.01) << name.toStdString() << " " << o.name.toStdString();
            EXPECT_LE(o.rect.bottom(), band->height + 0.01) << name.toStdString() << " " << o.name.toStdString();
        }
    }
}

TEST_F(PrintHostTest, TemplateEditorChangesATextLiveAndSavesTheTemplate)
{
    Tfpreview &fp = fpreview();
    ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("XSDJ.chm")));
    // The fill puts the operator into mkdr for the print, 开单人：张三, so the save below has something
    // it must leave out.
    fp.FillReportHeader(fp.RMReport1, QStringLiteral("商品销售单"), QStringLiteral("张三"));
    ui->dialogs[QStringLiteral("TemplateDesigner")] = [](QDialog &d) {
        auto &designer = static_cast<TemplateDesigner &>(d);
        EXPECT_TRUE(designer.select(QStringLiteral("mcaption")));
        designer.form().edText->setPlainText(QStringLiteral("销 售 单"));
        // Brings the shown pages up to date at once, so the new text can be checked there before
        // it is saved.
        designer.refreshNow();
        EXPECT_EQ(designer.shownPages().itemsOf(QStringLiteral("mcaption")).first()->text, QStringLiteral("销 售 单"));
        designer.form().btnSave->click();
        designer.form().btnClose->click();
        return d.result();
    };
    fp.DesignReport(fp.RMReport1);

    report::Report saved;
    // A new Report read from the file shows what was stored, not what the preview object still
    // holds in memory.
    ASSERT_TRUE(saved.loadFromFile(file(QStringLiteral("XSDJ.chm"))));
    EXPECT_EQ(saved.text(QStringLiteral("mcaption")), QStringLiteral("销 售 单"));
    // What the caller filled for the print is not written into the template.
    EXPECT_EQ(saved.text(QStringLiteral("mkdr")), QStringLiteral("开单人："));
    // Saving came before closing, so the close must not ask whether to save.
    EXPECT_TRUE(ui->texts().filter(QStringLiteral("是否保存")).isEmpty());
}

// Figures print in plain digits through every shipped template that shows them unformatted (a
// stored 0.00001 was printed "1E-5"), and a unit price wider than the receipt's cell prints
// whole on one line, never split into two numbers.
TEST_F(PrintHostTest, ShippedTemplatesPrintFiguresInPlainDigits)
{
    using Row = QList<QVariantList>;
    const QStringList billLine = {"单据号", "客户", "商品名称", "单价", "折后单价", "数量", "合计", "fagth"};
    const QStringList salesLine = {"单据号", "客户", "商品名称", "出货单价", "出货数量", "合计", "已付金额", "欠款金额"};
    const QStringList purchaseLine = {"单据号", "供货商", "商品名称", "进货单价", "进货数量", "合计"};
    const report::DataSet member({"PeoHYcode", "PeoHYname", "PeoHYczje", "PeoHYjf"}, Row{{"0001", "李四", 8, 0.00001}});
    const report::DataSet recharge({"充值日期", "充值金额", "付款方式"}, Row{{"2026-12-12", 20, "现金"}});
    // The rows are built in memory, with values in the order of the field lists above, so the
    // figures reach the templates without a database in between. Totals agree with their factors:
    // 11728394.955 * 0.00001 = 117.28394955.
    const struct {
        const char *name;
        report::DataSet lines, second;
        QStringList printed; // each a word of its own in the text
    } cases[] = {
        {"HYXSDJ.chm", report::DataSet(billLine, Row{{"X1", "0001", "毛巾", 5, 5, 0.00001, 0.00005, 0}}), member, {"0.00001"}},
        {"HYSJDJ.chm", report::DataSet(billLine, Row{{"X1", "0001", "金条", 11728394.955, 11728394.955, 0.00001, 117.28394955, 0}}),
         member, {"0.00001", "11728394.955"}},
        {"HYCZDJ.chm", member, recharge, {"0.00001"}},
        {"xsbb.chm", report::DataSet(salesLine, Row{{"X1", "老王", "毛巾", 5, 0.00001, 0.00005, 0, 0.00005}}), {}, {"0.00001"}},
        {"XSDJ.chm", report::DataSet(salesLine, Row{{"X1", "老王", "毛巾", 5, 0.00001, 0.00005, 0, 0.00005}}), {}, {"0.00001"}},
        {"cgbb.chm", report::DataSet(purchaseLine, Row{{"C1", "甲供", "毛巾", 5, 0.00001, 0.00005}}), {}, {"0.00001"}},
        {"CGDJ.chm", report::DataSet(purchaseLine, Row{{"C1", "甲供", "毛巾", 5, 0.00001, 0.00005}}), {}, {"0.00001"}},
    };
    Tfpreview &fp = fpreview();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All three sets are assigned in each round, so no data of the case before stays in the
        // shared object.
        fp.RMDBDataSet1 = c.lines;
        fp.RMDBDataSet2 = c.second;
        fp.RMDBDataSet3 = report::DataSet();
        ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QString::fromUtf8(c.name)));
        const QString pdf = file(QStringLiteral("figures.pdf"));
        ASSERT_TRUE(fp.ExportPdf(fp.RMReport1, pdf));
        const QString text = pdfText(pdf);
        // The figure must stand between blanks or at an end of the text, so one broken over two
        // lines, 11728394. and 955, is not found, and 0.00001 inside 0.000012 does not count.
        // escape() makes the point match a point.
        for (const QString &figure : c.printed)
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)") + QRegularExpression::escape(figure) + QStringLiteral("(\\s|$)"))))
                << figure.toStdString() << " in\n" << text.toStdString();
        // Catches an exponent in the cells not listed as well, such as a total of 0.00005 printed
        // as 5E-5.
        EXPECT_FALSE(text.contains(QStringLiteral("E-"))) << text.toStdString();
    }
}
