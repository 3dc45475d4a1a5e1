/*
 * Imports workbooks through the import window and checks what arrives in the tables, which
 * messages are told and what the import report says. Most tests write a workbook into the test's
 * folder and hand it to import(), which sets the target, scripts both the import dialog and the
 * report dialog, runs the window and returns its result. On the way it leaves the expected titles,
 * the gauge and the texts of the reports in the fixture for the test to compare. The windows are
 * shared instances and messages pile up, so a test that compares messages after a second import
 * clears them in between. The remaining tests drive the report window and the sample workbook
 * without import().
 */
#include "core/UDRBG.h"
#include "core/OLEExpExcel.h"
#include "core/UDREXECEL.h"
#include "goods/registration_catalogue.h"
#include "mainwindow_fixture.h"
#include "platform/database.h"
#include "platform/xlsx.h"
#include "support/events.h"
#include "support/workbooks.h"
#include "ui_UDRBG.h"
#include "ui_UDREXECEL.h"
#include "widgets/listgrid.h"

#include <QDate>
#include <QSqlRecord>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// A template is a select statement that doubles as the import's description: its column names, or
// the aliases after "as", are the titles expected in the workbook. The stray blanks are part of
// the input; the title list checked in the goods test comes out without them.
const QString GoodsTemplate =
    " select top 1 商品大类,商品名称,商品规格,商品编码,商品内部编码, 采购单价,  销售单价,生产商,备注 from spxx ";
// Here the titles are the aliases, so a workbook says 会员卡号 where the table says PeoHYcode. The
// condition leaves out card 000, the walk-in customer's.
const QString MemberTemplate =
    "select top 1 PeoHYId as peoHYid, PeoHYcode as 会员卡号, PeoHYname as 会员姓名, PeoTel as 联系电话, Peomobil as 手机, "
    "PeoHYdj as 会员等级, PeoHYjf as 会员积分, PeoHYczje as 储值金额, PeoHYISSJ as 自动升级, PeoHYJRRQ as 加入日期, "
    "PeoHYiscsrq as 是否生日提醒, PeoHYcsrq as 出生日期, PeoHYzt as 会员状态, PeoHYissx as 是否失效, PeoHYsxrq as 失效日期, "
    "PeoMemo as 备注 from HYXX where PeoHYcode <> '000'";
// Returns live in the purchase table and differ from purchases by their negative quantity. The
// aliases give the same columns return titles, such as 退货数量 for 入库数量.
const QString ReturnTemplate =
    "select top 1  id,商品大类,商品名称,商品规格,商品编码,入库日期 as 退货日期,入库数量 as 退货数量,入库单价 as 退货单价, 合计 , "
    "已付金额,欠款金额,供货商,入库人 as 退货人,备注 from yprk  where 入库数量<0 ";

// The word becomes part of the key title: 客户 gives 客户简称 and 供货商 gives 供货商简称. Both read the same
// table, so the partner type has to be passed to the importer separately.
QString partnerTemplate(const QString &word)
{
    return "select top 1 Peocode as " + word + "简称 ,peotype, PeoContPeoname as 主联系人,PeoCompanyname as 公司名, PeoTel as 联系电话,"
           " PeoMemo as 备注 from KhGHS ";
}

class ExcelImportTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        goods::registerCatalogueWindows(); // the goods rules
    }

    // Whether the import report comes up after the import: it follows a completed import and
    // one stopped on an empty key, and no import that is refused before its first row.
    enum class Report { Shown, None };

    // Chooses the file in the importer and presses "导入"; the importer's result. The report
    // must come up as `report` says, or the test fails at the caller's line.
    int import(const QString &path, const QString &sql, bool goods, bool member, bool record, bool ret, int partyType, Report report,
               std::source_location where = std::source_location::current())
    {
        // The importer is one shared window, so the target, all four flags and the partner type
        // are set anew for each import rather than left from the one before.
        TFrmDREXECEL &w = FrmDREXECEL();
        w.setTarget(sql, "模块", goods, member, record, ret, partyType);
        ui->files.enqueue(path);
        // This runs while the window is modal. The memo is read before a file is chosen, then the
        // file is taken from the queue and the import started; the dialog's own result is passed
        // on as the outcome.
        ui->dialogs["FrmDREXECEL"] = [this](QDialog &d) {
            auto &importer = static_cast<TFrmDREXECEL &>(d);
            expected = importer.form().DRMEMO->toPlainText();
            importer.form().spSkinButton1->click();
            importer.form().BtDRExc->click();
            // The gauge is kept as a percentage: a bar at its maximum gives 100, one that never
            // moved gives 0. max(1, ...) keeps the division defined if the maximum is 0.
            gauge = importer.form().PBar->value() * 100 / std::max(1, importer.form().PBar->maximum());
            return d.result();
        };
        // A report that must come gets a plain handler, which counts as a failure if it is still
        // unused when removed below. One that must not come gets a handler through maybe(), which
        // may stay unused and fails the test if it is called.
        if (report == Report::Shown) {
            ui->dialogs["FrmDRBG"] = DialogHandler::Placed(
                [this](QDialog &d) {
                    // The newest report alone: no list, nothing to delete.
                    EXPECT_FALSE(FrmDRBG().form().DgDRBB->isVisibleTo(&d));
                    EXPECT_FALSE(FrmDRBG().form().Btdel->isVisibleTo(&d));
                    reports << FrmDRBG().form().Memo1->toPlainText();
                    return int(QDialog::Rejected);
                },
                where);
        } else {
            ui->dialogs["FrmDRBG"].maybe(DialogHandler::Placed(
                [this, where](QDialog &) {
                    // `where` defaults to source_location::current(), which as a default argument
                    // is evaluated at the call. The failure is therefore placed at the import()
                    // line of the test, not in this helper.
                    ADD_FAILURE_AT(where.file_name(), int(where.line()))
                        << "an import report came up after an import that ends without one: "
                        << FrmDRBG().form().Memo1->toPlainText().toStdString();
                    return int(QDialog::Rejected);
                },
                where));
        }
        const int result = ui->runModal(w);
        ui->dialogs.remove("FrmDRBG"); // a report that had to come and did not fails here
        return result;
    }
    // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion returns without a value and
    // cannot stand in a function that returns a string. A failed write is recorded and the path is
    // returned all the same.
    QString workbook(const QString &name, const QList<QVariantList> &rows)
    {
        const QString path = file(name);
        EXPECT_TRUE(workbooks::write(path, rows));
        return path;
    }
    // Gives one string per row with the cells joined by "|". NULL and empty text both come out as
    // nothing between the bars, so a test that cares about the difference has to ask for IS NULL
    // in its SQL.
    static QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = db::exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join("|");
        }
        return out;
    }
    QStringList messages() const { return ui->messages(); }

    // The importer's list of titles as it stood before a file was chosen, some of them marked (*).
    QString expected;
    // Percentage reached by the last import; -1 until import() has run.
    int gauge = -1;
    // One text for each report shown, appended over all imports of a test and not emptied by
    // ui->clear().
    QStringList reports;
};

}

TEST_F(ExcelImportTest, GoodsWithTitlesInTheThirdRowKeepTheGoodsRules)
{
    // The titles stand in another order than the template's, and 上架日期 is not in the template at
    // all. The nine goods are workbook rows 4 to 12: rows 4, 5 and 12 are imported and rows 6 to
    // 11 are refused, which gives the report's 3 and 6.
    const QString path = workbook("goods.xlsx", {
        {"商品资料"},
        {"2026年12月"},
        {"备注", "销售单价", "商品编码", "商品名称", "商品大类", "采购单价", "商品规格", "上架日期"},
        {"新到", 2.5, "6900000000011", "矿泉水", "饮料", 1.2, "550ML", QDate(2026, 12, 1)},
        {"", 3.0, "6900000000011", "矿泉水", "饮料", 1.3, "1.5L", QVariant()},         // a second spec of it
        {"", 380.0, "6901263792834", "青山老窖", "酒", 250.0, "500 透明", QVariant()},   // there already
        {"", 9.0, "6900000000011", "矿泉水", "饮料", 1.0, QVariant(), QVariant()},       // no spec: by code alone
        {"", "abc", "6900000000028", "薯片", "零食", 3.0, "", QVariant()},               // a bad number
        {"", 5.0, "6900000000035", QString(31, QChar(u'长')), "零食", 3.0, "", QVariant()}, // too long a name
        {"", 5.0, "6900000000042", "绿\t茶", "饮料", 3.0, "", QVariant()},                 // a control character
        {"", 5.0, "6908221421234", "别的茶", "饮料", 3.0, "1L", QVariant()},              // a code of other goods
        {"", 8.0, "6900000000059", "", "", QVariant(), "", QVariant()},                   // no name, no category
    });
    EXPECT_EQ(import(path, GoodsTemplate, true, false, false, false, 0, Report::Shown), QDialog::Accepted);
    EXPECT_EQ(expected, "商品大类(*),商品名称(*),商品规格(*),商品编码(*),商品内部编码,采购单价(*),销售单价(*),生产商,备注");
    EXPECT_EQ(gauge, 100);
    // The database starts with four goods, so ID > 4 picks the imported ones. The internal code,
    // which the workbook lacks, is taken from the bar code; the goods without name and category
    // get 未知 for both, and a missing purchase price becomes 0.
    EXPECT_EQ(rows("SELECT 商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 采购单价, 销售单价, 备注 FROM spxx WHERE ID > 4 ORDER BY ID"),
              QStringList({"饮料|矿泉水|550ML|6900000000011|6900000000011|1.2|2.5|新到", "饮料|矿泉水|1.5L|6900000000011|6900000000011|1.3|3|",
                           "未知|未知||6900000000059|6900000000059|0|8|"}));
    // The substitute category is entered in the category table too, so that the imported goods
    // belong to one that exists.
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spdlxx WHERE 商品大类 = '未知'").toInt(), 1);
    const QString q = "\"";
    const QStringList skipped = {
        "商品名称:" + q + "青山老窖" + q + " 商品编码:" + q + "6901263792834" + q + "，此商品已存在,不导入;",
        "商品名称:" + q + "矿泉水" + q + " 商品编码:" + q + "6900000000011" + q + "，此商品已存在,不导入;",
        "销售单价:" + q + "abc" + q + "不是有效的数字,不导入;",
        "商品名称:" + q + QString(31, QChar(u'长')) + q + "超过30个字,不导入;",
        "商品名称:" + q + "绿\t茶" + q + "含有控制字符,不导入;",
        "商品名称:" + q + "别的茶" + q + " 商品编码:" + q + "6908221421234" + q + "，此商品编码已用于其他商品,不导入;",
    };
    // One message for each of the six refused rows, in workbook order, and then the closing one.
    ASSERT_EQ(messages().size(), 7) << messages().join("\n").toStdString();
    EXPECT_EQ(messages().mid(0, 6), skipped);
    EXPECT_EQ(messages().last(), "导入完成");
    // The report: the file, the counts, each skipped row by its row in the workbook.
    const QString summary = "导入" + path + "文件,成功3条,失败6条.";
    // Rows are numbered as Excel shows them, not from the first goods row: with the titles in row
    // 3, the third goods row is row 6.
    const QString details = "EXCEL第6行记录," + skipped[0] + "EXCEL第7行记录," + skipped[1] + "EXCEL第8行记录," + skipped[2]
                          + "EXCEL第9行记录," + skipped[3] + "EXCEL第10行记录," + skipped[4] + "EXCEL第11行记录," + skipped[5];
    EXPECT_EQ(rows("SELECT 导入日期, 导入报告, 未知详情, 失败详情 FROM DRBG"), QStringList({"2026-12-12 09:30:00|" + summary + "||" + details}));
    EXPECT_EQ(reports, QStringList({"导入时间:2026-12-12 09:30:00\n" + summary + "\n\n\n失败记录原因:" + details}));
}

TEST_F(ExcelImportTest, ALegacyWorkbookImportsAsWell)
{
    EXPECT_EQ(import(SHOPMANAGE_TEST_DATA "/goods.xls", GoodsTemplate, true, false, false, false, 0, Report::Shown), QDialog::Accepted);
    // The code 000123 keeps its leading zeros, so it is carried as text and not as a number.
    EXPECT_EQ(rows("SELECT 商品大类, 商品名称, 商品规格, 商品编码, 采购单价, 销售单价, 备注 FROM spxx WHERE ID > 4 ORDER BY ID"),
              QStringList({"饮料|矿泉水|550ML|6901234567890|1.2|2.5|整箱", "零食|薯片||000123|3|5.5|"}));
}

TEST_F(ExcelImportTest, AnEmptyCardStopsTheImportAndKeepsNothingButTheReport)
{
    // Six sound members come before the one without a card. With the titles in row 1 they fill
    // rows 2 to 7, so the empty card is found in row 8, after rows that could already have been
    // stored.
    QList<QVariantList> sheet = {{"会员卡号", "会员姓名", "会员等级", "加入日期", "储值金额"}};
    for (int i = 1; i <= 6; ++i)
        sheet << QVariantList{QString("10%1").arg(i), QString("会员%1").arg(i), "金卡会员", QDate(2026, 1, i), 0.0};
    sheet << QVariantList{QVariant(), "没有卡号"};
    EXPECT_EQ(import(workbook("members.xlsx", sheet), MemberTemplate, false, true, false, false, 0, Report::Shown), QDialog::Rejected);
    EXPECT_EQ(messages(), QStringList({"检测到EXCEL第8行记录会员卡号为空,导入取消,请在EXCEL中输入好后再导入;"}));
    // Two members are what the database started with. The six rows before the stop are not kept,
    // and neither is the level 金卡会员 they would have introduced; an import stopped on an empty key
    // is all or nothing, apart from its report.
    EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX").toInt(), 2);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM hydjsz WHERE 会员等级 = '金卡会员'").toInt(), 0);
    // The reason for the stop goes into 未知详情, while 失败详情, which lists refused rows, stays empty.
    EXPECT_EQ(rows("SELECT 导入报告, 未知详情, 失败详情 FROM DRBG"),
              QStringList({"导入不成功,EXCEL第8行有空白的会员卡号| EXCEL第8行记录会员卡号为空,导入取消,请在EXCEL中输入好后再导入;|"}));
    ASSERT_EQ(reports.size(), 1); // and shown
    EXPECT_TRUE(reports[0].contains("导入不成功,EXCEL第8行有空白的会员卡号")) << reports[0].toStdString();
    EXPECT_FALSE(FrmDREXECEL().form().BtDRExc->isEnabled()); // until a file is chosen again
}

TEST_F(ExcelImportTest, MembersGetTheirDefaultsAndTheWalkInCardIsNeverImportedOver)
{
    const QString path = workbook("members.xlsx", {
        {"会员姓名", "会员卡号", "会员等级", "出生日期", "自动升级", "储值金额"},
        {"张三", "201", QVariant(), QDate(1990, 5, 6), false, QVariant()},
        {"李四", "202", "金卡会员", QVariant(), true, 12.5},
        {"散客", "000", QVariant(), QVariant(), QVariant(), QVariant()},
        {"重复", "001", QVariant(), QVariant(), QVariant(), QVariant()},
    });
    EXPECT_EQ(import(path, MemberTemplate, false, true, false, false, 0, Report::Shown), QDialog::Accepted);
    // The codes are compared as text, so > '100' leaves out 000 and 001. Empty cells get defaults:
    // level 无卡客户, today as birthday and joining date, a year from today as expiry, and zero for
    // value and points.
    EXPECT_EQ(rows("SELECT PeoHYcode, PeoHYname, PeoHYdj, PeoHYcsrq, PeoHYISSJ, PeoHYczje, PeoHYjf, PeoHYJRRQ, PeoHYsxrq, PeoHYzt, PeoHYissx, "
                   "PeoHYiscsrq FROM HYXX WHERE PeoHYcode > '100' ORDER BY PeoHYcode"),
              QStringList({"201|张三|无卡客户|1990-05-06|0|0|0|2026-12-12|2027-12-12|可用|0|0",
                           "202|李四|金卡会员|2026-12-12|1|12.5|0|2026-12-12|2027-12-12|可用|0|0"}));
    // A level met for the first time is added with the points range 0 to 0 and the rate 1, which
    // leaves prices as they are.
    EXPECT_EQ(rows("SELECT 积分下限, 积分上限, 折扣率 FROM hydjsz WHERE 会员等级 = '金卡会员'"), QStringList({"0|0|1"}));
    EXPECT_EQ(rows("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = '000'"), QStringList({"无卡客户"}));
    // Card 000 is passed over without a message of its own, yet it counts as failed: of four rows
    // two are imported, and 000 and 001 make the two failures.
    EXPECT_EQ(messages(), QStringList({"会员姓名:\"林小满\" 会员卡号:\"001\"，此会员已存在,不导入;", "导入完成"}));
    EXPECT_TRUE(rows("SELECT 导入报告 FROM DRBG").first().endsWith("文件,成功2条,失败2条."));
}

TEST_F(ExcelImportTest, PurchaseReturnsAreStoredNegative)
{
    // The titles 数量 and 日期 are accepted for the template's 退货数量 and 退货日期. Quantities are written
    // positive, as a person would enter them, and the second row leaves out total and date.
    const QString path = workbook("returns.xlsx", {
        {"商品编码", "商品大类", "商品名称", "商品规格", "数量", "退货单价", "合计", "日期", "供货商"},
        {"6908221421234", "饮料", "清心绿茶", "500ML", 5.0, 10.0, 50.0, QDate(2026, 12, 3), "华润"},
        {"6908221421234", "饮料", "清心绿茶", "500ML", 2.0, 1.5, QVariant(), QVariant(), "华润"},
    });
    EXPECT_EQ(import(path, ReturnTemplate, false, false, true, true, 0, Report::Shown), QDialog::Accepted);
    // Quantity and total turn negative while the price stays positive. The missing total is worked
    // out as 2 × 1.5 = 3 and stored as -3, the missing date becomes today, and without a paid
    // column the line counts as paid in full.
    EXPECT_EQ(rows("SELECT 入库数量, 入库单价, 合计, 已付金额, 欠款金额, 入库日期, 供货商 FROM ypRk ORDER BY ID"),
              QStringList({"-5|10|-50|-50|0|2026-12-03|华润", "-2|1.5|-3|-3|0|2026-12-12|华润"}));
}

TEST_F(ExcelImportTest, APartnerNameIsADuplicateOnlyUnderItsOwnType)
{
    // 华润 is there already as type 2. Importing it as type 1 has to add a second row and leave the
    // first with its own contact.
    db::exec("INSERT INTO KhGHS (Peocode, PeoContPeoname, Peotype) VALUES ('华润', '王经理', '2')");
    const QString path = workbook("partners.xlsx", {{"客户简称", "主联系人"}, {"华润", "赵"}, {"永辉", "钱"}});
    EXPECT_EQ(import(path, partnerTemplate("客户"), false, false, false, false, 1, Report::Shown), QDialog::Accepted);
    EXPECT_EQ(rows("SELECT Peocode, PeoContPeoname, Peotype FROM KhGHS ORDER BY PeoId"), QStringList({"华润|王经理|2", "华润|赵|1", "永辉|钱|1"}));
    // Drops the first import's messages, so that the comparison below sees those of the refused
    // one alone.
    ui->clear();
    EXPECT_EQ(import(path, partnerTemplate("供货商"), false, false, false, false, 2, Report::None), QDialog::Rejected); // no 供货商简称 title
    EXPECT_EQ(messages(), QStringList({"EXCEL中缺少列名供货商简称，请先在EXCEL中增加此列名后，再重新导入"}));
}

TEST_F(ExcelImportTest, TitlesBelowTheFifthRowOrFilesThatAreNoWorkbookImportNothing)
{
    // The titles stand in row 6, one below the last row searched for them, so the file is treated
    // as having no title row at all.
    QList<QVariantList> late = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"商品大类", "商品名称", "商品规格", "商品编码"}, {"饮料", "水", "", "1"}};
    EXPECT_EQ(import(workbook("late.xlsx", late), GoodsTemplate, true, false, false, false, 0, Report::None), QDialog::Rejected);
    QFile text(file("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("商品编码,商品名称\n");
    text.close();
    EXPECT_EQ(import(file("text.xlsx"), GoodsTemplate, true, false, false, false, 0, Report::None), QDialog::Rejected);
    EXPECT_EQ(import(workbook("nocode.xlsx", {{"商品大类", "商品名称", "商品规格"}}), GoodsTemplate, true, false, false, false, 0, Report::None),
              QDialog::Rejected);
    // The three refusals come in the order of the imports, each for its own reason: no title row,
    // no workbook despite the .xlsx name, and a title row without the key column.
    EXPECT_EQ(messages(), QStringList({"EXCEL中缺少要导入的表格对应的列名(标题行)，请先在EXCEL中增加列名(标题行)后，再重新导入",
                                       "无法打开文件 " + file("text.xlsx") + "，它不是Excel工作簿。",
                                       "EXCEL中缺少列名\"商品编码\"，请先在EXCEL中增加此列名后，再重新导入"}));
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spxx").toInt(), 4);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM DRBG").toInt(), 0);
}

TEST_F(ExcelImportTest, TheReportsListShowDeleteAndPrint)
{
    db::exec("INSERT INTO DRBG (导入日期, 导入报告, 未知详情, 失败详情) VALUES ('2026-12-01 08:00:00', '一', '', '')");
    db::exec("INSERT INTO DRBG (导入日期, 导入报告, 未知详情, 失败详情) VALUES ('2026-12-02 08:00:00', '二', '', 'EXCEL第3行记录,重复;')");
    db::exec("INSERT INTO DRBG (导入日期, 导入报告, 未知详情, 失败详情) VALUES ('2026-12-03 08:00:00', '三', '空白', '')");
    db::exec("INSERT INTO DRBG (导入日期, 导入报告, 未知详情, 失败详情) VALUES ('2026-12-04 08:00:00', '四', '', '')");
    TFrmDRBG &w = FrmDRBG();
    // Printing goes to a PDF file in the test's folder, so the test needs no printer and can look
    // at the outcome.
    w.printer().setOutputFormat(QPrinter::PdfFormat);
    w.printer().setOutputFileName(file("report.pdf"));
    QStringList memos;
    // The list has the newest report first: 四, 三, 二, 一, so index 2 is 二. The first deletion takes
    // that clicked row although no row is selected; the second takes the three left, all selected.
    // The third click finds an empty table and asks nothing, which is why two answers are enough.
    ui->dialogs["FrmDRBG"] = [&](QDialog &) {
        ListGrid *grid = w.form().DgDRBB;
        EXPECT_TRUE(grid->isVisibleTo(&w));
        memos << w.form().Memo1->toPlainText();
        w.DgDRBBCellClick(2); // "二", clicked but not selected
        grid->selectionModel()->clear();
        memos << w.form().Memo1->toPlainText();
        w.form().btxfprint->click();
        ui->answers.enqueue(true);
        w.form().Btdel->click();
        grid->selectRow(0, false);
        grid->selectRow(1, true);
        grid->selectRow(2, true);
        ui->answers.enqueue(true);
        w.form().Btdel->click();
        w.form().Btdel->click();
        return int(QDialog::Rejected);
    };
    TFrmDRBG::open(true);
    EXPECT_EQ(memos, QStringList({"导入时间:2026-12-04 08:00:00\n四\n\n", "导入时间:2026-12-02 08:00:00\n二\n\n\n失败记录原因:EXCEL第3行记录,重复;"}));
    EXPECT_EQ(messages(), QStringList({"删除记录成功！", "删除记录成功！", "当前表记录为空。"}));
    EXPECT_EQ(ui->texts().filter("您确定").join(";"), "您确定要删除这条记录吗？！;您确定要删除选中的这3条记录吗？！");
    EXPECT_EQ(db::scalar("SELECT count(*) FROM DRBG").toInt(), 0);
    QFile pdf(file("report.pdf"));
    EXPECT_TRUE(pdf.exists() && pdf.size() > 0);

    // Right after an import: the newest report alone.
    db::exec("INSERT INTO DRBG (导入日期, 导入报告, 未知详情, 失败详情) VALUES ('2026-12-05 08:00:00', '五', '', '')");
    // Replaces the handler for the second opening; the list and the delete button must now be
    // hidden.
    ui->dialogs["FrmDRBG"] = [&](QDialog &) {
        EXPECT_FALSE(w.form().DgDRBB->isVisibleTo(&w));
        EXPECT_FALSE(w.form().Btdel->isVisibleTo(&w));
        memos << w.form().Memo1->toPlainText();
        return int(QDialog::Rejected);
    };
    TFrmDRBG::open(false);
    EXPECT_EQ(memos.last(), "导入时间:2026-12-05 08:00:00\n五\n\n");
}

// "EXCEL参考样式": the expected titles with the template's one row, under the module's caption.
TEST_F(ExcelImportTest, TheSampleWorkbookCarriesTheTitlesAndOneRow)
{
    QStringList opened;
    // Catches the path of the finished workbook instead of handing it to a spreadsheet program.
    TOLEExcel::setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    TFrmDREXECEL &w = FrmDREXECEL();
    w.setTarget(GoodsTemplate, "商品管理", true, false, false, false, 0);
    ui->dialogs["FrmDREXECEL"] = [](QDialog &d) {
        static_cast<TFrmDREXECEL &>(d).form().EXCELDEMO->click();
        return int(QDialog::Rejected);
    };
    ui->runModal(w);
    // The opener is static and its lambda holds a reference to the local `opened`. It is cleared
    // before the assertions, which may leave the function early, so that no later call reaches a
    // dead variable.
    TOLEExcel::setOpener({});
    ASSERT_EQ(opened.size(), 1);
    const auto sheet = xlsx::readFirstSheet(opened.first());
    ASSERT_TRUE(sheet);
    // Layout from here on: the caption in the second cell of row 0, the titles in row 2 and the
    // sample goods in row 3, four rows in all. The titles carry no (*) mark, so the sheet can be
    // filled in and imported.
    EXPECT_EQ(sheet->text(0, 1), "商品管理");
    QStringList titles, first;
    for (int c = 0; c < 9; ++c) {
        titles << sheet->text(2, c);
        first << sheet->text(3, c);
    }
    EXPECT_EQ(titles, QStringList({"商品大类", "商品名称", "商品规格", "商品编码", "商品内部编码", "采购单价", "销售单价", "生产商", "备注"}));
    EXPECT_EQ(first.mid(0, 4), QStringList({"酒", "青山老窖", "500 透明", "6901263792834"}));
    EXPECT_EQ(sheet->rowCount(), 4);
}

// Yes and no as the workbook says them: "是"/"否" as well as True/False.
TEST_F(ExcelImportTest, MembersTakeYesAndNoInChinese)
{
    const QString path = workbook("yesno.xlsx", {
        {"会员卡号", "会员姓名", "自动升级", "是否生日提醒", "是否失效"},
        {"301", "王五", "是", "是", "否"},
        {"302", "赵六", "否", "否", "是"},
    });
    EXPECT_EQ(import(path, MemberTemplate, false, true, false, false, 0, Report::Shown), QDialog::Accepted);
    // 是 is stored as 1 and 否 as 0. The two rows carry opposite values in every column, so a fixed
    // default would show.
    EXPECT_EQ(rows("SELECT PeoHYcode, PeoHYISSJ, PeoHYiscsrq, PeoHYissx FROM HYXX WHERE PeoHYcode > '300' ORDER BY PeoHYcode"),
              QStringList({"301|1|1|0", "302|0|0|1"}));
    EXPECT_EQ(messages(), QStringList({"导入完成"}));
    // A report's details that say nothing are empty texts, not NULL.
    EXPECT_EQ(rows("SELECT 未知详情 IS NULL, 失败详情 IS NULL, 未知详情 || 失败详情 FROM DRBG"), QStringList({"0|0|"}));
}

// The purchase window's import template.
const QString PurchaseTemplate =
    "select top 1   id,商品大类,商品名称,商品规格,商品编码,  入库日期 as 进货日期,入库数量 as 进货数量,入库单价 as 进货单价, 合计, "
    "已付金额,欠款金额,供货商,入库人 as 进货人,备注 from yprk where 入库数量>=0";

// A purchase workbook without a date column: the lines are dated today, so that they count
// in the day's, the month's and the year's figures.
TEST_F(ExcelImportTest, PurchaseLinesWithoutADateAreDatedToday)
{
    const QString path = workbook("nodate.xlsx", {
        {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价"},
        {"饮料", "清心绿茶", "500ML", "6908221421234", 3.0, 2.0},
    });
    EXPECT_EQ(import(path, PurchaseTemplate, false, false, true, false, 0, Report::Shown), QDialog::Accepted);
    // The total is worked out as 3 × 2 = 6, and with no paid column the whole of it counts as
    // paid, leaving 0 owed.
    EXPECT_EQ(rows("SELECT 入库日期, 入库数量, 合计, 已付金额, 欠款金额 FROM ypRk"), QStringList({"2026-12-12|3|6|6|0"}));
    const QString returns = workbook("nodate-returns.xlsx", {
        {"商品大类", "商品名称", "商品规格", "商品编码", "退货数量", "退货单价"},
        {"饮料", "清心绿茶", "500ML", "6908221421234", 1.0, 2.0},
    });
    EXPECT_EQ(import(returns, ReturnTemplate, false, false, true, true, 0, Report::Shown), QDialog::Accepted);
    // The purchase from the first import is still in the table; the negative quantity singles out
    // the return.
    EXPECT_EQ(rows("SELECT 入库日期, 入库数量 FROM ypRk WHERE 入库数量 < 0"), QStringList({"2026-12-12|-1"}));
    // A report stopped on an empty key has no NULL details either.
    const QString stopped = workbook("stopped.xlsx", {{"商品大类", "商品名称", "商品规格", "商品编码", "采购单价", "销售单价"},
                                                      {"饮料", "水", "", "", 1.0, 2.0}});
    EXPECT_EQ(import(stopped, GoodsTemplate, true, false, false, false, 0, Report::Shown), QDialog::Rejected);
    // The table now holds three reports, and LIKE picks the stopped one. Its 失败详情 must be an empty
    // text, as 0 for IS NULL shows.
    EXPECT_EQ(rows("SELECT 导入报告, 失败详情 IS NULL, 未知详情 FROM DRBG WHERE 导入报告 LIKE '导入不成功%'"),
              QStringList({"导入不成功,EXCEL第2行有空白的商品编码|0| EXCEL第2行记录商品编码为空,导入取消,请在EXCEL中输入好后再导入;"}));
}

// Crafted workbooks through the import window: a 2 KB workbook with one cell at column
// ZZZZZZ, one whose sheet inflates to 8 GiB, a legacy workbook cut short, and one damaged
// far below its first rows (found once the import is under way). Each is refused with a
// message that names it; nothing is imported, no report is written, and the window (and the
// program) goes on.
TEST_F(ExcelImportTest, CraftedWorkbooksAreRefusedAndNothingIsImported)
{
    const QByteArray &titles = workbooks::GoodsTitlesRow;
    const QStringList &shared = workbooks::GoodsTitles;
    const QString far = file("far.xlsx");
    // ZZZZZZ is column 321,272,406, while a worksheet ends at XFD, column 16,384. Filling the row
    // up to that cell would take hundreds of millions of cells from a file of under 2 KB.
    ASSERT_TRUE(workbooks::writePackage(far, workbooks::sheetParts(titles + R"(<row r="2"><c r="ZZZZZZ2"><v>1</v></c></row>)", shared)));
    EXPECT_LT(QFileInfo(far).size(), 2048);

    const QString bomb = file("bomb.xlsx");
    auto parts = workbooks::sheetParts({}, shared);
    parts.removeLast();
    // The sheet is given as a beginning, a repeated block and an end: 1 MiB of "x" written 8192
    // times makes one cell text of 8 GiB, which compresses to very little on disk.
    ASSERT_TRUE(workbooks::writeBomb(bomb, parts, "xl/worksheets/sheet1.xml",
                                     R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + titles
                                         + R"(<row r="2"><c r="A2" t="inlineStr"><is><t>)",
                                     QByteArray(1 << 20, 'x'), 8192, "</t></is></c></row></sheetData></worksheet>"));

    QFile legacy(SHOPMANAGE_TEST_DATA "/goods.xls");
    ASSERT_TRUE(legacy.open(QIODevice::ReadOnly));
    const QString cut = file("cut.xls");
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    // The first 1500 bytes are kept, so the file starts like a real legacy workbook and then
    // breaks off.
    cutFile.write(legacy.readAll().left(1500));
    cutFile.close();

    // 300 sound goods rows, then a row that no workbook may hold.
    const QString below = file("below.xlsx");
    ASSERT_TRUE(workbooks::writeDamagedBelow(below, 300));

    // Messages are cleared for each file, so that exactly one can be demanded. The gauge must read
    // 0 even for the workbook whose damage lies below 300 sound rows.
    for (const QString &path : {far, bomb, cut, below}) {
        ui->clear();
        EXPECT_EQ(import(path, GoodsTemplate, true, false, false, false, 0, Report::None), QDialog::Rejected) << path.toStdString();
        ASSERT_EQ(messages().size(), 1) << messages().join("\n").toStdString();
        EXPECT_TRUE(messages().first().contains(path)) << messages().first().toStdString();
        EXPECT_EQ(gauge, 0);
    }
    // Still the four goods from the start: the sound rows above the damage are not kept either.
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spxx").toInt(), 4);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spdlxx WHERE 商品大类 = '新类'").toInt(), 0);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM DRBG").toInt(), 0);

    // The same window imports a sound workbook next.
    ui->clear();
    EXPECT_EQ(import(workbook("sound.xlsx", {{"商品大类", "商品名称", "商品规格", "商品编码", "采购单价", "销售单价"}, {"饮料", "水", "", "6900000000999", 1.0, 2.0}}),
                     GoodsTemplate, true, false, false, false, 0, Report::Shown),
              QDialog::Accepted);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spxx").toInt(), 5);
}

// "打印" of a report on a printer that cannot start its job says so, with the error icon.
TEST_F(ExcelImportTest, AReportPrintThatFailsIsTold)
{
    db::exec("INSERT INTO DRBG (导入日期, 导入报告, 未知详情, 失败详情) VALUES ('2026-12-01 08:00:00', '一', '', '')");
    TFrmDRBG &w = FrmDRBG();
    w.printer().setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the PDF cannot be created and the print job fails to start.
    w.printer().setOutputFileName(file("no/such/folder/report.pdf"));
    ui->dialogs["FrmDRBG"] = [&](QDialog &) {
        w.form().btxfprint->click();
        return int(QDialog::Rejected);
    };
    TFrmDRBG::open(true);
    EXPECT_EQ(messages(), QStringList({"打印失败，请检查打印机！"}));
    EXPECT_EQ(ui->icons(), QStringList({"error"}));

    // A long report goes over as many pages as it takes.
    QString details;
    for (int i = 0; i < 400; ++i)
        details += QString("EXCEL第%1行记录,商品名称:\"茶\" 商品编码:\"%1\"，此商品已存在,不导入;\n").arg(i);
    // There is one report in the table, so the update needs no condition. The 400 lines make it
    // far longer than a page.
    db::exec("UPDATE DRBG SET 失败详情 = ?", {details});
    ui->clear();
    w.printer().setOutputFileName(file("report.pdf"));
    // The dialog handler set above serves this opening too and presses print again, now with a
    // file that can be written.
    TFrmDRBG::open(true);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    QProcess info;
    // pdfinfo is Poppler's command-line tool and has to be installed. If it cannot be started,
    // waitForFinished returns false and the test stops there.
    info.start("pdfinfo", {file("report.pdf")});
    ASSERT_TRUE(info.waitForFinished(events::PatienceMs));
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GT(pages.captured(1).toInt(), 5);
}

// A number cell takes what a money box takes: a bar code in a price cell, or a total made of
// a price beyond it, makes a failed row in the report; the other rows are imported.
TEST_F(ExcelImportTest, ANumberBeyondWhatAMoneyBoxTakesFailsItsRow)
{
    const QString path = workbook("beyond.xlsx", {
        {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价"},
        {"饮料", "清心绿茶", "500ML", "6908221421234", 3.0, "6901234567892"},
        {"饮料", "清心绿茶", "500ML", "6908221421234", 2.0, 99999999.99},
        {"饮料", "清心绿茶", "500ML", "6908221421234", 1.0, 99999999.99},
    });
    EXPECT_EQ(import(path, PurchaseTemplate, false, false, true, false, 0, Report::Shown), QDialog::Accepted);
    // Just the third line gets in, with a price and total of exactly 99999999.99, so the limit
    // itself is allowed. The first fails on its price, the second on its total: 2 × 99999999.99 =
    // 199999999.98.
    EXPECT_EQ(rows("SELECT 入库数量, 入库单价, 合计 FROM ypRk"), QStringList({"1|99999999.99|99999999.99"}));
    const QString q = "\"";
    const QStringList failed = {"进货单价:" + q + "6901234567892" + q + "超出99999999.99的范围,不导入;",
                                "合计:" + q + "199999999.98" + q + "超出99999999.99的范围,不导入;"};
    EXPECT_EQ(messages().mid(0, 2), failed);
    EXPECT_EQ(rows("SELECT 导入报告, 失败详情 FROM DRBG"),
              QStringList({"导入" + path + "文件,成功1条,失败2条.|EXCEL第2行记录," + failed[0] + "EXCEL第3行记录," + failed[1]}));

    const QString members = workbook("members.xlsx", {
        {"会员卡号", "会员姓名", "储值金额", "会员积分"},
        {"M1", "甲", -100000000.0, 5.0},
        {"M2", "乙", 99999999.99, -99999999.99},
    });
    EXPECT_EQ(import(members, MemberTemplate, false, true, false, false, 0, Report::Shown), QDialog::Accepted);
    // The limit holds below zero as well: M1's -100000000 lies just beyond -99999999.99 and is
    // refused, while M2 sits on both ends and is imported.
    EXPECT_EQ(rows("SELECT PeoHYcode, PeoHYczje, PeoHYjf FROM HYXX WHERE PeoHYcode LIKE 'M%'"), QStringList({"M2|99999999.99|-99999999.99"}));
}
