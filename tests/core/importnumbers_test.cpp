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

class ImportNumbersTest : public MainWindowTest {
protected:
    // Imports the workbook of `rows` into the purchase lines through the importer's buttons.
    int importPurchases(const QList<QVariantList> &rows)
    {
        const QString path = file("numbers.xlsx");
        EXPECT_TRUE(workbooks::write(path, rows));
        TFrmDREXECEL &w = FrmDREXECEL();
        w.setTarget(PurchaseTemplate, "采购进货", false, false, true, false, 0);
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

// Quantities, prices and paid amounts with six decimals, in the scientific form a workbook
// writes small numbers in, and with a seventh decimal: each row is booked as the purchase page
// books it or refused with its row named, and a reckoned total or debt keeps the decimals of
// its parts, so that paid + debt is the total to the last decimal.
TEST_F(ImportNumbersTest, PurchaseNumbersAreReadAsThePurchasePageReadsThem)
{
    const QString q = "\"";
    const struct {
        QVariant quantity, price, paid, total = QVariant(), debt = QVariant();
        QString booked;  // 入库数量|入库单价|合计|已付金额|欠款金额, or empty when refused
        QString refused; // the row's failure detail, after "EXCEL第n行记录,"
    } cases[] = {
        {2.0, 1.123456, QVariant(), {}, {}, "2|1.123456|2.246912|2.246912|0", {}},
        {2.0, 3.0, 1.123456, {}, {}, "2|3|6|1.123456|4.876544", {}},
        {1.5, 1.123456, 1.0, {}, {}, "1.5|1.123456|1.685184|1|0.685184", {}},
        {0.333, 1.123456, QVariant(), {}, {}, "0.333|1.123456|0.374110848|0.374110848|0", {}},
        {1.0, 0.00001, QVariant(), {}, {}, "1|0.00001|0.00001|0.00001|0", {}}, // a number cell Excel shows as 1E-05
        {1.0, "1e-05", "1E-5", {}, {}, "1|0.00001|0.00001|0.00001|0", {}},      // the same typed as text
        {3.0, 2.000001, 1.000003, 6.000003, 5.0, "3|2.000001|6.000003|1.000003|5", {}},
        {1.0, 1.1234567, QVariant(), {}, {}, {}, "进货单价:" + q + "1.1234567" + q + "最多只能有6位小数,不导入;"},
        {1.0, 2.0, "0.0000001", {}, {}, {}, "已付金额:" + q + "0.0000001" + q + "最多只能有6位小数,不导入;"},
        {100000.0, 1.0, QVariant(), {}, {}, {}, "进货数量:" + q + "100000" + q + "应为大于0且不超过99999的数字,不导入;"},
        {1.0, -2.0, QVariant(), {}, {}, {}, "进货单价:" + q + "-2" + q + "不能小于0,不导入;"},
        {1.0, 2.0, 3.0, {}, {}, {}, "已付金额:" + q + "3" + q + "大于合计" + q + "2" + q + ",不导入;"},
        {2.0, 3.0, 1.0, 6.0, 3.0, {}, "已付金额:" + q + "1" + q + "与欠款金额:" + q + "3" + q + "之和不等于合计" + q + "6" + q + ",不导入;"},
    };
    QList<QVariantList> sheet = {{"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "合计", "已付金额", "欠款金额"}};
    for (const auto &c : cases)
        sheet << QVariantList{"饮料", "清心绿茶", "500ML", "6908221421234", c.quantity, c.price, c.total, c.paid, c.debt};
    EXPECT_EQ(importPurchases(sheet), QDialog::Accepted);

    QStringList booked, refused;
    int row = 1;
    for (const auto &c : cases) {
        ++row;
        if (c.refused.isEmpty())
            booked << c.booked;
        else
            refused << "EXCEL第" + QString::number(row) + "行记录," + c.refused;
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
    EXPECT_EQ(db::scalar("SELECT 失败详情 FROM DRBG").toString(), refused.join(""));
}
