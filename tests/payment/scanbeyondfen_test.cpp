// Amounts beyond the fen paid by merchant scan through the real windows, against the fake
// providers: a member's discounted checkout (会员消费, 增加消费, F5, 商家扫码) and a recharge.
#include "checkout/huiyuanxf.h"
#include "checkout/hyxfglxx.h"
#include "checkout/registration_consumption.h"
#include "checkout/uhyfukuan.h"
#include "core/mainhooks.h"
#include "members/Uhyczkxf.h"
#include "payfixture.h"
#include "payment/UWxZfbSK.h"
#include "payment/orderjournal.h"
#include "platform/database.h"
#include "support/typing.h"
#include "ui_UWxZfbSK.h"
#include "ui_Uhyczkxf.h"
#include "ui_huiyuanxf.h"
#include "ui_hyxfglxx.h"
#include "ui_uhyfukuan.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

class BeyondTheFenTest : public PayTest {
protected:
    // The base class sets up first and is torn down last, so the windows are registered on a ready
    // fixture and the global hooks are emptied while it still stands.
    void SetUp() override
    {
        PayTest::SetUp();
        checkout::registerConsumptionWindows();
    }
    void TearDown() override
    {
        TFrmhyxfmain::setCheckoutOpener({});
        mainhooks::reset();
        PayTest::TearDown();
    }
    // Stores what to do when the dialog of this name is shown. The cast is unchecked, so D must be
    // the class that goes by that name. The wrapper returns the result the script left on the
    // dialog, which is how an accepted payment gets back to the window that opened it.
    template <class D> void on(const QString &name, std::function<void(D &)> script)
    {
        ui->dialogs[name] = [script](QDialog &d) {
            QApplication::setActiveWindow(&d);
            script(static_cast<D &>(d));
            return d.result();
        };
    }
    // Gives the first row as a map from column name to value. Without a row the map is empty and
    // its values read as 0, so a missing bill shows up in the checks for nonzero columns and not
    // in those for 0.
    static QVariantMap row(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q = db::exec(sql, values);
        QVariantMap m;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
        return m;
    }
};

}

// A 初级会员 (0.95) buying goods at 5.5 owes 5.225; one buying 2.00005 kg of goods at 15 owes
// 28.5007125, more decimals than a typed amount keeps. The scan charges the nearest fen (a half
// fen to the even one: 522), the order keeps the fen charged, and the bill books its amount due
// in the merchant-scan column, settled in full.
TEST_F(BeyondTheFenTest, ADiscountedBillBeyondTheFenIsPaidByMerchantScanWithoutTouchingTheAmount)
{
    // The second article comes to 2.00005 × 15 = 30.00075, and times 0.95 that is 28.5007125.
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 销售单价, 折扣率) "
             "VALUES ('零食', '饼干', '袋', 'B055', '0201', 5.5, 0), ('散装', '红枣', 'kg', 'K015', '0202', 15, 0)");
    // The due amount and the fen are text because they are compared with what a field shows and
    // what a request carries. The booked amount is a number, as the bill's columns are read. For
    // the first case 522.5 fen become 522, for the second 2850.07125 become 2850.
    const struct {
        const char *code, *quantity, *due;
        const char *fen;
        double booked;
    } cases[] = {
        {"B055", "1", "5.225", "522", 5.225},
        {"K015", "2.00005", "28.5007125", "2850", 28.5007125},
    };
    for (qsizetype i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.due);
        ui->clear();
        // The first case adds points to the member, so the row is made anew and both cases start
        // from 300 points and a stored value of 12.
        db::exec("DELETE FROM HYXX");
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) "
                 "VALUES ('C01', '吴敏', '初级会员', '可用', 300, 12)");
        QString shownInScan, bill;
        // The scripts are given from the innermost dialog outwards, but run the other way: the
        // main window opens the goods window, F5 there opens the payment window, and Enter there
        // opens this scan.
        on<TFrmsk>("TFrmsk", [&](TFrmsk &f) {
            shownInScan = f.form().edtTotal->text();
            EXPECT_TRUE(f.form().edtTotal->isReadOnly());
            f.form().edtUserQrCode->setText("134567890123456789");
            QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Return);
            EXPECT_EQ(ui->messages(), QStringList()); // nothing refused
        });
        on<TFrmhyfukuan>("TFrmhyfukuan", [&c](TFrmhyfukuan &p) {
            EXPECT_EQ(p.form().LHEdsfje->text(), c.due);
            QTest::mouseClick(p.form().rbMethod4, Qt::LeftButton); // 商家扫码(商家扫客户)
            QTest::keyClick(p.form().SBSure, Qt::Key_Return);
        });
        on<TFrmhyxfglxx>("TFrmhyxfglxx", [&](TFrmhyxfglxx &f) {
            typeText(f.form().poscode->lineEdit(), c.code);
            f.form().possl->setText(c.quantity);
            QTest::keyClick(f.form().possl, Qt::Key_Return);
            // The number is taken before F5 starts the payment, so the checks below look up the
            // bill that was paid, whatever the form holds afterwards.
            bill = f.billNumber();
            QTest::keyClick(f.form().possl, Qt::Key_F5);
        });
        on<TFrmhyxfmain>("TFrmhyxfmain", [](TFrmhyxfmain &w) {
            w.form().poskh->setText("C01");
            QTest::keyClick(w.form().poskh, Qt::Key_Return);
            QTest::mouseClick(w.form().btnaddxf, Qt::LeftButton); // 增加消费
        });
        // The window is a single instance used by both cases, so the card field is emptied before
        // the script types into it.
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.form().poskh->clear();
        // The whole chain of dialogs runs inside this call. The scripts refer to locals of this
        // loop pass, which is enough because they are finished when it returns.
        w.showModal();

        EXPECT_EQ(shownInScan, c.due);
        const QList<WxCall> micropays = wx->calls("/pay/micropay");
        // The fake keeps the first case's call, so the count is 1 and then 2. It is asserted
        // because last() needs a list that is not empty.
        ASSERT_EQ(micropays.size(), i + 1); // one order for each bill
        EXPECT_EQ(micropays.last().params.value("total_fee"), c.fen);
        const QString order = micropays.last().params.value("out_trade_no");
        const std::optional<orderjournal::Order> kept = orderjournal::find(order);
        ASSERT_TRUE(kept);
        EXPECT_EQ(QString::number(kept->fen), c.fen);
        EXPECT_EQ(kept->state, orderjournal::State::Recorded);
        EXPECT_EQ(kept->what.billNumber, bill);

        const QVariantMap h = row("SELECT * FROM ypckfb WHERE 单据号 = ?", {bill});
        // The bill holds the full amount due, 5.225 in the first case, although 5.22 was charged.
        // A booking of the charged amount would fail here.
        for (const char *column : {"总金额", "已付金额", "付款金额", "商家扫码微信", "商家扫码微信1"})
            EXPECT_EQ(h.value(column).toDouble(), c.booked) << column;
        for (const char *column : {"欠款金额", "找零金额", "现金结帐", "储值卡结帐", "商家扫码支付宝"})
            EXPECT_EQ(h.value(column).toDouble(), 0) << column;
        const QVariantMap m = row("SELECT PeoHYjf, PeoHYczje, Peolastxfrq FROM HYXX WHERE PeoHYcode = 'C01'", {});
        EXPECT_EQ(m.value("PeoHYczje").toDouble(), 12); // the stored value is not touched
        // The points are compared with what the bill itself records, so the test does not depend
        // on the rule that awards them.
        EXPECT_EQ(m.value("PeoHYjf").toDouble(), 300 + h.value("消费积分").toDouble());
        // The first ten characters hold the date, which leaves a time of day out of the
        // comparison.
        EXPECT_EQ(m.value("Peolastxfrq").toString().left(10), h.value("日期").toString().left(10));
        EXPECT_EQ(db::scalar("SELECT count(*) FROM ypck WHERE 单据号 = ? AND 是否出库 = 1", {bill}).toInt(), 1);
    }
}

// A recharge takes amounts to four decimals: one beyond the fen is charged to the nearest fen
// and booked as typed, as a checkout books its amount due.
TEST_F(BeyondTheFenTest, ARechargeBeyondTheFenIsChargedToTheNearestFenAndBookedAsTyped)
{
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYczje) VALUES ('C02', '何青', '普通会员', '可用', 12)");
    on<TFrmsk>("TFrmsk", [](TFrmsk &f) {
        f.form().edtUserQrCode->setText("281234567890123456");
        QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Return);
    });
    on<TFrmhyczkxf>("TFrmhyczkxf", [](TFrmhyczkxf &r) {
        // 20.125 has an exact binary form, so it is a true half fen: 2012.5 fen, which go to the
        // even 2012. The exact comparisons below hold for the same reason.
        r.form().Edczje->setText("20.125");
        QTest::mouseClick(r.form().rbMerchantScan, Qt::LeftButton);
        QTest::mouseClick(r.form().SBSure, Qt::LeftButton);
    });
    TFrmhyczkxf::Preset preset;
    preset.card = "C02";
    preset.operatorName = "超级用户";
    EXPECT_EQ(TFrmhyczkxf::open(preset), QDialog::Accepted);
    EXPECT_EQ(ui->messages(), QStringList());
    const QList<AliCall> pays = ali->calls("alipay.trade.pay");
    ASSERT_EQ(pays.size(), 1);
    // The amount is cut out of the raw JSON text, from behind its key to the next comma. This
    // checks the digits as sent; a parsed number would hide a form such as 20.120000000000001.
    EXPECT_EQ(pays[0].params.value("biz_content").section("\"total_amount\":", 1).section(',', 0, 0), "20.12"); // half a fen to the even one
    const std::optional<orderjournal::Order> kept = orderjournal::find(pays[0].biz.value("out_trade_no").toString());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->fen, 2012);
    EXPECT_EQ(kept->state, orderjournal::State::Recorded);
    const QVariantMap r = row("SELECT 充值金额, 付款方式 FROM hycz WHERE 会员卡号 = 'C02'", {});
    EXPECT_EQ(r.value("充值金额").toDouble(), 20.125);
    EXPECT_EQ(r.value("付款方式").toString(), "商家扫码支付宝");
    // The stored value grows by the typed amount, 12 + 20.125 = 32.125, and not by the 20.12
    // charged.
    EXPECT_EQ(db::scalar("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 'C02'").toDouble(), 32.125);
}
