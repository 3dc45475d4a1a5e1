// Amounts as the goods and purchase windows take them: the keys an amount field lets in,
// amounts beyond what the money type holds, and the six decimals of the return offset and
// of the supplier repayment.
#include "goods/UCGHK.h"
#include "goodsfixture.h"
#include "purchasefixture.h"
#include "support/typing.h"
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
    EXPECT_EQ(messages().last(), "此记录的欠款金额(抵扣欠款)10.37035大于该供货商的累计欠款金额10，系统将自动产生正确的欠款金额");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "20.37035");
}

// The purchase entry books a line's debt (a return's offset) as total less paid to the six
// decimals its boxes take, so paid and debt add up to the total as typed; a seventh decimal is
// refused by the box that has it, and nothing is written.
TEST_F(PurchaseTest, PaidAndDebtAddUpToTheTypedTotalToSixDecimals)
{
    const struct {
        bool ret;
        const char *quantity, *price, *paid; // paid "" leaves what the page proposes
        QString message;
        const char *shownDebt; // 欠款金额 (抵扣欠款) as the entry shows it before the save
        const char *stored;    // 合计/已付金额/欠款金额 of the line, "-" when none is written
    } cases[] = {
        {false, "1", "100.000005", "50", "进货登记成功！", "50.000005", "100.000005/50.000000/50.000005"},
        {false, "3", "10.123457", "30.000001", "进货登记成功！", "0.37037", "30.370371/30.000001/0.370370"},
        {false, "1", "0.000001", "0", "进货登记成功！", "0.000001", "0.000001/0.000000/0.000001"},
        {false, "1", "1.1234567", "", "进货单价最多只能有6位小数！", "", "-"},
        {false, "1", "100", "1.0000001", "已付金额最多只能有6位小数！", "", "-"},
        // 华润 is owed 30.000001: the return offsets it and the supplier refunds the rest.
        {true, "3", "10.123457", "", "退货登记成功！", "30.000001", "-30.370371/-0.370370/-30.000001"},
    };
    IniFile().writeBool("Sys", "zddkqk", true);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.price + " paid " + c.paid);
        db::exec("DELETE FROM ypRk");
        line("华润", 1, 30.000001, 0, "2026-11-01", Liquor);
        PurchasePage &p = c.ret ? openReturns() : openPage();
        ui->clear();
        entry(p).Com_number->setEditText(Tea);
        retypeText(entry(p).Com_Ghs->lineEdit(), "华润");
        retypeText(entry(p).Edit_productcount, c.quantity);
        retypeText(entry(p).Edit_productmoney, c.price);
        if (*c.paid)
            retypeText(entry(p).Edit_sumYF, c.paid);
        if (*c.shownDebt)
            EXPECT_EQ(entry(p).cgqkje->text(), c.shownDebt);
        ui->clear(); // what the boxes said as they were typed is another test's
        QTest::mouseClick(commands(p).Button_in, Qt::LeftButton);
        EXPECT_EQ(messages(), QStringList{c.message});
        QSqlQuery q = db::exec("SELECT printf('%.6f/%.6f/%.6f', 合计, 已付金额, 欠款金额), "
                               "printf('%.6f', 已付金额 + 欠款金额) = printf('%.6f', 合计) FROM ypRk WHERE 商品编码 = ?",
                               {Tea});
        if (QString(c.stored) == "-") {
            EXPECT_FALSE(q.next());
            continue;
        }
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.stored);
        EXPECT_TRUE(q.value(1).toBool());
        if (c.ret)
            EXPECT_EQ(purchasing::supplierDebt("华润"), 0.0);
    }
}

class SupplierRepaymentAmountTest : public PurchaseTest {
protected:
    // Opens the repayment dialog with F9, chooses 华润 as it is typed, ticks every line with
    // "全部还清", types `amount` over the proposed one and presses "还款". Returns whether the
    // dialog was shown.
    bool repay(PurchasePage &p, const QString &amount)
    {
        bool shown = false;
        ui->dialogs["FrmcgHK"] = [&](QDialog &d) {
            shown = true;
            auto &dialog = static_cast<TFrmcgHK &>(d);
            const Ui::FrmcgHK &f = dialog.form();
            f.hykh->lineEdit()->setFocus();
            typeText(f.hykh->lineEdit(), "华润");
            QTest::mouseClick(f.btnqbhq, Qt::LeftButton);
            f.hkje->setFocus();
            QTest::keyClick(f.hkje, Qt::Key_A, Qt::ControlModifier);
            typeText(f.hkje, amount);
            QTest::mouseClick(f.btnbc, Qt::LeftButton);
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        };
        QTest::keyClick(entry(p).Com_number, Qt::Key_F9);
        return shown;
    }

    // 已付金额 and 欠款金额 of each line to six decimals, and whether they add up to its 合计.
    static QStringList lines()
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT printf('%.6f', 已付金额), printf('%.6f', 欠款金额), "
                               "printf('%.6f', 已付金额 + 欠款金额) = printf('%.6f', 合计) FROM ypRk ORDER BY 入库日期");
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString() + (q.value(2).toBool() ? "" : " (not the total)");
        return out;
    }
    // The amounts the repayment log holds for the supplier, as "0.000000", and their sum.
    static QStringList logged()
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT printf('%.6f', HKJE), PeoHYcode FROM hkjl WHERE HDLX = '还供货商款' ORDER BY ID");
        while (q.next())
            out << q.value(0).toString() + "@" + q.value(1).toString();
        return out;
    }
};

// The repayment books the amount to the six decimals it is typed with: each line's paid amount
// and debt, and the log, whose rows add up to the amount. A seventh decimal is refused with the
// box's message, never rounded away; an amount above what is owed is refused to the millionth.
TEST_F(SupplierRepaymentAmountTest, TheTypedAmountIsBookedToItsSixDecimalsOrRefused)
{
    const struct {
        const char *amount;
        QString message;
        QStringList lines;  // paid/debt of the lines 100 and 50.5 after the save
        QStringList logged; // the log's amounts
        const char *sum;    // what the log's rows add up to
    } cases[] = {
        {"50.00005", "还款成功", {"50.000050/49.999950", "0.000000/50.500000"}, {"50.000050@华润"}, "50.000050"},
        {"0.00004", "还款成功", {"0.000040/99.999960", "0.000000/50.500000"}, {"0.000040@华润"}, "0.000040"},
        {"100.000001", "还款成功", {"100.000000/0.000000", "0.000001/50.499999"}, {"100.000000@华润", "0.000001@华润"}, "100.000001"},
        {"150.499999", "还款成功", {"100.000000/0.000000", "50.499999/0.000001"}, {"100.000000@华润", "50.499999@华润"}, "150.499999"},
        {"１５０．５", "还款成功", {"100.000000/0.000000", "50.500000/0.000000"}, {"100.000000@华润", "50.500000@华润"}, "150.500000"},
        {"150.500001", "您输入的还款金额大于该客户的累计欠款金额150.5,请重新输入还款金额", {"0.000000/100.000000", "0.000000/50.500000"}, {}, "-"},
        {"0.0000004", "还款金额最多只能有6位小数！", {"0.000000/100.000000", "0.000000/50.500000"}, {}, "-"},
        {"50.1234567", "还款金额最多只能有6位小数！", {"0.000000/100.000000", "0.000000/50.500000"}, {}, "-"},
        {"0.000000", "还款金额输入有误,应为数字！", {"0.000000/100.000000", "0.000000/50.500000"}, {}, "-"},
        {"900000000000001", "还款金额输入有误,应为数字！", {"0.000000/100.000000", "0.000000/50.500000"}, {}, "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        db::exec("DELETE FROM ypRk");
        db::exec("DELETE FROM hkjl");
        line("华润", 10, 100, 0, "2026-11-01", Liquor);
        line("华润", 10, 50.5, 0, "2026-11-20");
        PurchasePage &p = openPage();
        ui->clear();
        ASSERT_TRUE(repay(p, QString::fromUtf8(c.amount)));
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(logged(), c.logged);
        EXPECT_EQ(db::scalar("SELECT CASE WHEN count(*) = 0 THEN '-' ELSE printf('%.6f', sum(HKJE)) END FROM hkjl").toString(), c.sum);
        EXPECT_EQ(count("SELECT count(*) FROM ypRk WHERE 是否还款 <> 0"), 0);
    }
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
