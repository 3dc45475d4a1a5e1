// Debts with more decimals than a typed amount keeps (older files hold them, and a line of
// 2.00005 kg makes one), paid whole at the counter: the member's bills through 会员消费 › F11,
// the supplier's lines through the purchase page's F9.
#include "checkout/huiyuanxf.h"
#include "checkout/registration_consumption.h"
#include "goods/UCGHK.h"
#include "goods/purchasefixture.h"
#include "members/UHK.h"
#include "support/typing.h"
#include "ui_UCGHK.h"
#include "ui_UHK.h"
#include "ui_huiyuanxf.h"

#include <algorithm>

namespace {

class DebtsPaidWholeTest : public PurchaseTest {
protected:
    void SetUp() override
    {
        PurchaseTest::SetUp();
        checkout::registerConsumptionWindows();
    }

    // The member's bills, each owing one of `debts` and nothing paid yet.
    static void memberOwing(const QString &card, const QList<double> &debts)
    {
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYmm) VALUES (?, '林小满', '普通会员', '可用', '')", {card});
        for (int i = 0; i < debts.size(); ++i)
            db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 现金结帐1, 是否还款) "
                     "VALUES (?, ?, '2026-12-01', ?, 0, ?, 0, 0, 0)",
                     {card, QString(card + QString::number(i + 1).rightJustified(4, '0')), debts[i], debts[i]});
    }

    // 会员消费 with the card shown, F11, 全部还清, 还款. The amount 全部还清 proposed.
    QString repayMember(const QString &card)
    {
        QString proposed;
        bool repaid = false;
        ui->dialogs["TFrmHK"] = [&](QDialog &d) {
            const Ui::TFrmHK &f = static_cast<TFrmHK &>(d).form();
            QTest::mouseClick(f.btnqbhq, Qt::LeftButton);
            proposed = f.hkje->text();
            QTest::mouseClick(f.btnbc, Qt::LeftButton);
            repaid = true;
            return d.result();
        };
        ui->dialogs["TFrmhyxfmain"] = [&](QDialog &d) {
            auto &w = static_cast<TFrmhyxfmain &>(d);
            w.form().poskh->setText(card);
            QTest::keyClick(w.form().poskh, Qt::Key_Return);
            QTest::keyClick(w.form().poskh, Qt::Key_F11);
            return d.result();
        };
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.form().poskh->clear();
        w.showModal();
        EXPECT_TRUE(repaid) << "the repayment dialog never opened";
        return proposed;
    }

    // The purchase page, F9, the supplier typed, 全部还清, 还款. The amount 全部还清 proposed.
    QString repaySupplier(const QString &supplier)
    {
        PurchasePage &p = openPage();
        QString proposed;
        bool repaid = false;
        ui->dialogs["FrmcgHK"] = [&](QDialog &d) {
            const Ui::FrmcgHK &f = static_cast<TFrmcgHK &>(d).form();
            f.hykh->lineEdit()->setFocus();
            typeText(f.hykh->lineEdit(), supplier);
            QTest::mouseClick(f.btnqbhq, Qt::LeftButton);
            proposed = f.hkje->text();
            QTest::mouseClick(f.btnbc, Qt::LeftButton);
            repaid = true;
            return d.result();
        };
        QTest::keyClick(entry(p).Com_number, Qt::Key_F9);
        EXPECT_TRUE(repaid) << "the repayment dialog never opened";
        return proposed;
    }

    static QList<double> column(const QString &sql, const QVariantList &values)
    {
        QList<double> out;
        QSqlQuery q = db::exec(sql, values);
        while (q.next())
            out << q.value(0).toDouble();
        std::sort(out.begin(), out.end());
        return out;
    }
};

}

// Each bill or line paid whole owes exactly nothing after, its paid amount is its total, and the
// log holds what was applied to it: its whole debt.
TEST_F(DebtsPaidWholeTest, EveryDebtPaidWholeEndsAtExactlyNothing)
{
    struct Case {
        bool supplier;
        QString who;
        QList<double> debts;
        QString proposed;
    };
    const Case cases[] = {
        {false, "8002", {10.00006, 10.00004}, "20.0001"},
        {false, "8003", QList<double>(60, 100.00001), "6000.0006"},
        {false, "8005", {0.00004}, "0.00004"}, // a debt below a ten-thousandth is still listed
        {true, "甲供货商", {10.0000006, 10.0000004}, "20.000001"},
        {true, "乙供货商", {0.0000004}, "0.0000004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who.toStdString());
        ui->clear();
        QList<double> debts = c.debts;
        std::sort(debts.begin(), debts.end());
        if (c.supplier) {
            for (double debt : c.debts)
                line(c.who, 1, debt, 0, "2026-11-01");
            EXPECT_EQ(repaySupplier(c.who), c.proposed);
            EXPECT_EQ(column("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ?", {c.who}), QList<double>(debts.size(), 0.0));
            EXPECT_EQ(column("SELECT 已付金额 FROM ypRk WHERE 供货商 = ?", {c.who}), debts);
        } else {
            memberOwing(c.who, c.debts);
            EXPECT_EQ(repayMember(c.who), c.proposed);
            EXPECT_EQ(column("SELECT 欠款金额 FROM ypckfb WHERE 客户 = ?", {c.who}), QList<double>(debts.size(), 0.0));
            EXPECT_EQ(column("SELECT 已付金额 FROM ypckfb WHERE 客户 = ?", {c.who}), debts);
            EXPECT_EQ(column("SELECT 现金结帐 FROM ypckfb WHERE 客户 = ?", {c.who}), debts);
        }
        EXPECT_EQ(column("SELECT HKJE FROM hkjl WHERE PeoHYcode = ?", {c.who}), debts);
        EXPECT_EQ(messages(), QStringList{"还款成功"});
    }
}
