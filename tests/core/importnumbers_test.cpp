// The numbers of a purchase workbook, read as the purchase page reads them.
#include "core/UDRBG.h"
#include "core/UDREXECEL.h"
#include "mainwindow_fixture.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "support/workbooks.h"
#include "ui_UDREXECEL.h"

#include <QPushButton>

namespace {

const QString PurchaseTemplate =
    "select top 1   id,商品大类,商品名称,商品规格,商品编码,  入库日期 as 进货日期,入库数量 as 进货数量,入库单价 as 进货单价, 合计, "
    "已付金额,欠款金额,供货商,入库人 as 进货人,备注 from yprk where 入库数量>=0";
const QString ReturnTemplate =
    "select top 1  id,商品大类,商品名称,商品规格,商品编码,入库日期 as 退货日期,入库数量 as 退货数量,入库单价 as 退货单价, 合计 , "
    "已付金额,欠款金额,供货商,入库人 as 退货人,备注 from yprk  where 入库数量<0 ";
const QString MemberTemplate =
    "select top 1 PeoHYId as peoHYid, PeoHYcode as 会员卡号, PeoHYname as 会员姓名, PeoTel as 联系电话, Peomobil as 手机, "
    "PeoHYdj as 会员等级, PeoHYjf as 会员积分, PeoHYczje as 储值金额, PeoHYISSJ as 自动升级, PeoHYJRRQ as 加入日期, "
    "PeoHYiscsrq as 是否生日提醒, PeoHYcsrq as 出生日期, PeoHYzt as 会员状态, PeoHYissx as 是否失效, PeoHYsxrq as 失效日期, "
    "PeoMemo as 备注 from HYXX where PeoHYcode <> '000'";

class ImportNumbersTest : public MainWindowTest {
protected:
    // Imports the workbook of `rows` through the importer's buttons, as the opener of `sql`
    // sets it up (purchases, returns or members).
    int importWorkbook(const QString &sql, const QList<QVariantList> &rows)
    {
        const QString path = file("numbers.xlsx");
        EXPECT_TRUE(workbooks::write(path, rows));
        TFrmDREXECEL &w = FrmDREXECEL();
        const bool member = sql == MemberTemplate;
        w.setTarget(sql, member ? "会员管理" : "采购进货", false, member, !member, sql == ReturnTemplate, 0);
        ui->files.enqueue(path);
        ui->dialogs["FrmDREXECEL"] = [](QDialog &d) {
            auto &importer = static_cast<TFrmDREXECEL &>(d);
            importer.form().spSkinButton1->click();
            importer.form().BtDRExc->click();
            return d.result();
        };
        ui->dialogs["FrmDRBG"].maybe([](QDialog &) { return int(QDialog::Rejected); });
        return ui->runModal(w);
    }
};

}

// Quantities, prices and amounts of purchase and return workbooks: each row is booked as the
// purchase page books it (a return negative, its refund and offset with the return's sign) or
// refused with its row named. An amount cell is taken to the decimals its factors give and is
// stored as a reckoned one would be; paid + debt is the total to the last decimal.
TEST_F(ImportNumbersTest, PurchaseNumbersAreReadAsThePurchasePageReadsThem)
{
    const QString q = "\"";
    enum Mode { Purchase, Return };
    const struct {
        Mode mode;
        QVariant quantity, price, paid, total = QVariant(), debt = QVariant();
        QString booked;  // 入库数量|入库单价|合计|已付金额|欠款金额, or empty when refused
        QString refused; // the row's failure detail, after "EXCEL第n行记录,"
    } cases[] = {
        {Purchase, 2.0, 1.123456, QVariant(), {}, {}, "2|1.123456|2.246912|2.246912|0", {}},
        {Purchase, 2.0, 3.0, 1.123456, {}, {}, "2|3|6|1.123456|4.876544", {}},
        {Purchase, 1.5, 1.123456, 1.0, {}, {}, "1.5|1.123456|1.685184|1|0.685184", {}},
        {Purchase, 0.333, 1.123456, QVariant(), {}, {}, "0.333|1.123456|0.374110848|0.374110848|0", {}},
        {Purchase, 1.0, 0.00001, QVariant(), {}, {}, "1|0.00001|0.00001|0.00001|0", {}}, // a number cell Excel shows as 1E-05
        {Purchase, 1.0, "1e-05", "1E-5", {}, {}, "1|0.00001|0.00001|0.00001|0", {}},      // the same typed as text
        {Purchase, 3.0, 2.000001, 1.000003, 6.000003, 5.0, "3|2.000001|6.000003|1.000003|5", {}},
        // A total as the spreadsheet computed it, and the same reckoned by the import.
        {Purchase, 2.5, 1.123457, QVariant(), 2.8086425, {}, "2.5|1.123457|2.8086425|2.8086425|0", {}},
        {Purchase, 2.5, 1.123457, QVariant(), {}, {}, "2.5|1.123457|2.8086425|2.8086425|0", {}},
        {Purchase, 2.5, 1.123457, 1.0000005, 2.8086425, {}, "2.5|1.123457|2.8086425|1.0000005|1.808642", {}},
        {Purchase, 1.0, 1.1234567, QVariant(), {}, {}, {}, "进货单价:" + q + "1.1234567" + q + "最多只能有6位小数,不导入;"},
        {Purchase, 1.0, 2.0, "0.0000001", {}, {}, {}, "已付金额:" + q + "0.0000001" + q + "最多只能有6位小数,不导入;"},
        {Purchase, 1.0, 2.0, QVariant(), "2.0000001", {}, {}, "合计:" + q + "2.0000001" + q + "最多只能有6位小数,不导入;"},
        {Purchase, 100000.0, 1.0, QVariant(), {}, {}, {}, "进货数量:" + q + "100000" + q + "应为大于0且不超过99999的数字,不导入;"},
        // An empty quantity reads as 0, as a typed one.
        {Purchase, 0.0, 1.0, QVariant(), {}, {}, {}, "进货数量:" + q + "0" + q + "应为大于0且不超过99999的数字,不导入;"},
        {Purchase, QVariant(), 1.0, QVariant(), {}, {}, {}, "进货数量:" + q + "0" + q + "应为大于0且不超过99999的数字,不导入;"},
        {Purchase, 1.0, -2.0, QVariant(), {}, {}, {}, "进货单价:" + q + "-2" + q + "不能小于0,不导入;"},
        {Purchase, 1.0, 2.0, 3.0, {}, {}, {}, "已付金额:" + q + "3" + q + "大于合计" + q + "2" + q + ",不导入;"},
        {Purchase, 1.0, 2.0, QVariant(), {}, 3.0, {}, "欠款金额:" + q + "3" + q + "大于合计" + q + "2" + q + ",不导入;"},
        {Purchase, 2.0, 3.0, 1.0, 6.0, 3.0, {}, "已付金额:" + q + "1" + q + "与欠款金额:" + q + "3" + q + "之和不等于合计" + q + "6" + q + ",不导入;"},
        // Returns, refunded in full, with or without the other amounts; in part; written with
        // their minus; refunded above their total.
        {Return, 2.0, 5.0, 10.0, 10.0, 0.0, "-2|5|-10|-10|0", {}},
        {Return, 2.0, 5.0, 10.0, {}, {}, "-2|5|-10|-10|0", {}},
        {Return, 2.0, 5.0, QVariant(), {}, {}, "-2|5|-10|-10|0", {}},
        {Return, 2.0, 5.0, 4.0, {}, {}, "-2|5|-10|-4|-6", {}},
        {Return, 2.0, 5.0, QVariant(), 10.0, 6.0, "-2|5|-10|-4|-6", {}},
        {Return, -2.0, 5.0, -4.0, -10.0, {}, "-2|5|-10|-4|-6", {}},
        {Return, 2.5, 1.123457, 1.0, 2.8086425, {}, "-2.5|1.123457|-2.8086425|-1|-1.8086425", {}},
        {Return, 2.0, 5.0, 12.0, {}, {}, {}, "已付金额:" + q + "12" + q + "大于合计" + q + "10" + q + ",不导入;"},
        {Return, 2.0, 5.0, 10.0, 10.0, 1.0, {}, "已付金额:" + q + "10" + q + "与欠款金额:" + q + "1" + q + "之和不等于合计" + q + "10" + q + ",不导入;"},
        {Return, 2.0, -5.0, QVariant(), {}, {}, {}, "退货单价:" + q + "-5" + q + "不能小于0,不导入;"},
    };
    QStringList booked;
    for (const Mode mode : {Purchase, Return}) {
        const QString kind = mode == Purchase ? "进货" : "退货";
        QList<QVariantList> sheet = {{"商品大类", "商品名称", "商品规格", "商品编码", QString(kind + "数量"), QString(kind + "单价"), "合计", "已付金额", "欠款金额"}};
        QStringList refused;
        for (const auto &c : cases) {
            if (c.mode != mode)
                continue;
            sheet << QVariantList{"饮料", "清心绿茶", "500ML", "6908221421234", c.quantity, c.price, c.total, c.paid, c.debt};
            if (c.refused.isEmpty())
                booked << c.booked;
            else
                refused << "EXCEL第" + QString::number(sheet.size()) + "行记录," + c.refused;
        }
        db::exec("DELETE FROM DRBG");
        EXPECT_EQ(importWorkbook(mode == Purchase ? PurchaseTemplate : ReturnTemplate, sheet), QDialog::Accepted);
        EXPECT_EQ(db::scalar("SELECT 失败详情 FROM DRBG").toString(), refused.join("")) << kind.toStdString();
    }

    QStringList stored;
    QSqlQuery lines = db::exec("SELECT 入库数量, 入库单价, 合计, 已付金额, 欠款金额 FROM ypRk ORDER BY ID");
    while (lines.next()) {
        QStringList cells;
        for (int i = 0; i < 5; ++i)
            cells << Numbers::plainText(lines.value(i).toDouble());
        stored << cells.join("|");
        // Paid and debt make the total as booked, to every decimal.
        EXPECT_EQ(ExactAmount::fromDouble(lines.value(3).toDouble()) + ExactAmount::fromDouble(lines.value(4).toDouble()),
                  ExactAmount::fromDouble(lines.value(2).toDouble()))
            << stored.last().toStdString();
    }
    EXPECT_EQ(stored, booked);
}

// Members' stored value and points as the member editor takes them: to four decimals, the
// stored value never below 0 (points may be).
TEST_F(ImportNumbersTest, MemberNumbersAreReadAsTheMemberEditorReadsThem)
{
    const QString q = "\"";
    EXPECT_EQ(importWorkbook(MemberTemplate, {{"会员卡号", "会员姓名", "储值金额", "会员积分"},
                                              {"M1", "甲", -5.0, 1.0},
                                              {"M2", "乙", 5.0, -3.5},
                                              {"M3", "丙", 12.00001, 1.0},
                                              {"M4", "丁", 0.0, 12.3456}}),
              QDialog::Accepted);
    EXPECT_EQ(db::scalar("SELECT group_concat(PeoHYcode || '|' || PeoHYczje || '|' || PeoHYjf, ',') FROM HYXX WHERE PeoHYcode LIKE 'M%'").toString(),
              "M2|5.0|-3.5,M4|0.0|12.3456");
    EXPECT_EQ(db::scalar("SELECT 失败详情 FROM DRBG").toString(),
              QString("EXCEL第2行记录,储值金额:" + q + "-5" + q + "不能小于0,不导入;" + "EXCEL第4行记录,储值金额:" + q + "12.00001" +
                      q + "最多只能有4位小数,不导入;"));
    EXPECT_TRUE(ui->messages().contains("储值金额:" + q + "-5" + q + "不能小于0,不导入;")) << ui->messages().join("\n").toStdString();
}
