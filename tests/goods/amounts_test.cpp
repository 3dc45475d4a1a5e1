// Amounts as the goods and purchase windows take them: the keys an amount field lets in,
// amounts beyond what the money type holds, and the six decimals of the return offset and
// of the supplier repayment.
#include "goods/UCGHK.h"
#include "goodsfixture.h"
#include "purchasefixture.h"
#include "ui_UCGHK.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Sends each text as one key press, the way an input method or a keyboard types it.
void typeKeys(QLineEdit *edit, const QStringList &keys)
{
    for (const QString &k : keys) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, k);
        QApplication::sendEvent(edit, &key);
    }
}

}

TEST_F(GoodsTest, PriceFieldsTakeTheKeysOfEveryAmountField)
{
    const Ui::FrmSPXXXX &f = TFrmSPXXXX::instance().form();
    // Full-width digits and stops become plain ones, other scripts and a second stop are dropped.
    const struct {
        QLineEdit *edit;
        QStringList keys;
        const char *shown;
    } cases[] = {
        {f.Edcgdj, {"１", "２", "。", "５", "٣", "a", "-"}, "12.5"},
        {f.Edxsdj, {"3", ".", "1", ".", "．", "4"}, "3.14"},
        {f.Edxsdj, {"７", "．", "0", "。", "5"}, "7.05"},
    };
    for (const auto &c : cases) {
        c.edit->clear();
        typeKeys(c.edit, c.keys);
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.shown)) << c.keys.join(' ').toStdString();
    }
    // A stop typed over a selection that holds the only stop is the one stop again.
    f.Edxsdj->setText("3.14");
    f.Edxsdj->setSelection(1, 2);
    typeKeys(f.Edxsdj, {"。"});
    EXPECT_EQ(f.Edxsdj->text(), "3.4");
}

TEST_F(PurchaseTest, APriceOrTotalBeyondWhatAMoneyBoxTakesIsRefusedAndNothingIsWritten)
{
    PurchasePage &p = openPage();
    // A price above 99,999,999.99 (a bar code scanned into the box) is no price.
    enter(p, Tea, "1", "9999999999", "新华", "1");
    ui->clear();
    commands(p).Button_in->click();
    EXPECT_EQ(messages(), QStringList{"进货单价输入有误,应为数字！"});
    // Prices within the rule whose total is beyond it.
    enter(p, Tea, "99999", "99999999.9", "新华", "1");
    ui->clear();
    commands(p).Button_in->click();
    EXPECT_EQ(messages(), QStringList{"合计输入有误,应为数字！"});
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 0);
    // The largest price the box's ten characters hold goes through.
    enter(p, Tea, "1", "99999999.9", "新华", "1");
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "进货登记成功！");
    EXPECT_EQ(stored(lastLineId()), QVariantList({1.0, 99999999.9, 99999999.9, 1.0, 99999998.9, QString("新华")}));
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 1);
}

TEST_F(PurchaseTest, TheReturnOffsetCountsSixDecimals)
{
    line("华润", 10, 30, 0); // the shop owes 华润 30
    IniFile().writeBool("Sys", "zddkqk", true);
    PurchasePage &p = openReturns();
    enter(p, Tea, "3", "10.12345", "华润");
    EXPECT_EQ(entry(p).Edit_sum->text(), "30.37035");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "0.37035"); // not 0.3704, the money type's ten-thousandths
    EXPECT_EQ(entry(p).cgqkje->text(), "30");
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "退货登记成功！");
    EXPECT_EQ(stored(lastLineId()), QVariantList({-3.0, 10.12345, -30.37035, -0.37035, -30.0, QString("华润")}));
    EXPECT_EQ(purchasing::supplierDebt("华润"), 0.0);

    // A debt in odd ten-thousandths takes the offset whole: refund and offset add up to the total.
    line("华润", 1, 29.9999, 0);
    entry(p).Com_Ghs->setEditText(""); // chosen again, the supplier's debt is read again
    enter(p, Tea, "3", "10.12345", "华润");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "0.37045");
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "退货登记成功！");
    EXPECT_EQ(stored(lastLineId()), QVariantList({-3.0, 10.12345, -30.37035, -0.37045, -29.9999, QString("华润")}));
    EXPECT_EQ(purchasing::supplierDebt("华润"), 0.0);

    // An offset above the debt is put right with six decimals too.
    line("新华", 1, 10, 0);
    enter(p, Tea, "3", "10.12345", "新华", "20");
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "此记录的欠款金额(抵扣欠款)10.3704大于该供货商的累计欠款金额10，系统将自动产生正确的欠款金额");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "20.37035");
}

class SupplierRepaymentAmountTest : public PurchaseTest {
protected:
    // Opens the repayment dialog for 华润 with every line ticked and tries each amount in turn.
    void repay(const QStringList &amounts)
    {
        PurchasePage &p = openPage();
        ui->dialogs["FrmcgHK"] = [&](QDialog &d) {
            auto &dialog = static_cast<TFrmcgHK &>(d);
            dialog.form().hykh->setEditText("华润");
            dialog.form().btnqbhq->click();
            for (const QString &a : amounts) {
                dialog.form().hkje->setText(a);
                dialog.form().btnbc->click();
            }
            return dialog.result();
        };
        QTest::keyClick(entry(p).Com_number, Qt::Key_F9);
    }
};

TEST_F(SupplierRepaymentAmountTest, TheTypedAmountIsWeighedAgainstTheDebtToSixDecimals)
{
    const qint64 owed = line("华润", 10, 100, 0);
    // A seventh decimal is none the dialog weighs: refused, never rounded away.
    repay({"100.00005", "100.000001", "900000000000001", "0.00004", "100.0000004", "100.000000"});
    EXPECT_EQ(messages(), QStringList({"您输入的还款金额大于该客户的累计欠款金额100,请重新输入还款金额",
                                       "您输入的还款金额大于该客户的累计欠款金额100,请重新输入还款金额",
                                       "还款金额输入有误,应为数字！", "还款金额输入有误,应为数字！", "还款金额最多只能有6位小数！",
                                       "还款成功"}));
    EXPECT_EQ(stored(owed)[3].toDouble(), 100.0);
    EXPECT_EQ(stored(owed)[4].toDouble(), 0.0);
}

TEST_F(SupplierRepaymentAmountTest, TickingAddsTheDebtToTheTypedAmountWithItsSixDecimals)
{
    line("华润", 10, 100, 0, "2026-11-01");
    line("华润", 10, 50.5, 0, "2026-11-20");
    PurchasePage &p = openPage();
    ui->dialogs["FrmcgHK"] = [&](QDialog &d) {
        auto &dialog = static_cast<TFrmcgHK &>(d);
        dialog.form().hykh->setEditText("华润");
        dialog.form().hkje->setText("0.000005");
        dialog.DBqkhkCellClick(1, true);
        EXPECT_EQ(dialog.form().hkje->text(), "50.500005");
        dialog.DBqkhkCellClick(1, true);
        EXPECT_EQ(dialog.form().hkje->text(), "0.000005");
        return dialog.result();
    };
    QTest::keyClick(entry(p).Com_number, Qt::Key_F9);
}

TEST_F(GoodsTest, ANameOfRareCharactersIsCutAtItsLimitInWholeCharactersAndStoredWhole)
{
    const QString rare = QString::fromUcs4(U"\U00020000"); // outside the basic plane: two UTF-16 units
    runEditor(
        [&](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            f.Com_productClass->setEditText("饮料");
            f.Com_number->setText("690000000002");
            f.Com_model->setText("250ML");
            // The name's limit is 30 characters: the 31st typed is dropped, none is halved.
            f.Com_product->clear();
            typeKeys(f.Com_product, QStringList(31, rare));
            EXPECT_EQ(f.Com_product->text(), rare.repeated(30));
            f.SBSAVE->click();
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("饮料", "00004", false); });
    const QString stored = db::scalar("SELECT 商品名称 FROM spxx WHERE 商品编码 = '690000000002'").toString();
    EXPECT_EQ(stored, rare.repeated(30));
}
