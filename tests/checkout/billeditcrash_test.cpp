// A helper process edits stored bills through the checkout form (lines added, changed and
// deleted, then saved or left) and is killed (SIGKILL, as a power cut) at random moments; after
// every kill and the program's start steps, the books agree: every bill is as it was before an
// edit that did not end, or as its edit saved it.
#include "checkout/registration_consumption.h"
#include "checkout/settlement.h"
#include "core/mainhooks.h"
#include "core/startup.h"
#include "goods/stock.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "support/cardtotalscheck.h"
#include "support/crashloop.h"
#include "support/fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace {

constexpr double Purchased = 100000;
// The member's points and stored value to start with: more decimals than a bill moves, so that
// a figure rounded on the way shows.
constexpr double StartingFigure = 0.00001;

// One bill as the books hold it.
struct BillState {
    QString memo;      // 备注: an edit that saved sets a text of its own
    QString header;    // every column of the header, as one text
    QStringList lines; // every line without its id, each as one text, sorted
};

QString rowText(const QSqlQuery &q, int from)
{
    QStringList values;
    for (int i = from; i < q.record().count(); ++i)
        values << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
    return values.join('|');
}

class BillEditCrashTest : public ProgramFolderTest {
protected:
    void TearDown() override
    {
        startup::clearStartSteps();
        mainhooks::reset();
        ProgramFolderTest::TearDown();
    }

    // A bill of E01 settled in cash as the checkout settles it: `lines` pairs of goods code and
    // quantity (negative on a return).
    static void storedBill(const QString &number, const QList<std::pair<QString, double>> &lines)
    {
        const bool returnBill = lines.first().second < 0;
        double total = 0;
        for (const auto &[code, q] : lines) {
            const double price = code == "J001" ? 10 : 5;
            db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, 出库人, "
                     "出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', ?, '1L', ?, ?, 1, ?, ?, ?, 'E01', '小王', '2026-12-10', ?, 0, ?)",
                     {code == "J001" ? "橙汁" : "苹果汁", code, price, price, q, q * price, number, returnBill});
            total += std::abs(q * price);
        }
        settlement::Bill b;
        b.billNumber = number;
        b.card = "E01";
        b.returnBill = returnBill;
        b.date = QDate(2026, 12, 10);
        b.handler = "小王";
        b.totalText = b.paidText = QString::number(total);
        b.points = {Money::fromDouble(total), qint64(total / 2), 0, qint64(total / 2)};
        checkoutpay::PaymentResult p;
        p.refund = returnBill;
        p.method = checkoutpay::Method::Cash;
        p.amounts.cash = p.paid = p.tendered = Money::fromDouble(total);
        settlement::write(b, p);
    }

    static QMap<QString, BillState> books()
    {
        QMap<QString, BillState> out;
        QSqlQuery h = db::exec("SELECT 备注, 单据号, * FROM ypckfb ORDER BY ID");
        while (h.next())
            out[h.value(1).toString()] = {h.value(0).toString(), rowText(h, 2), {}};
        QSqlQuery l = db::exec("SELECT 单据号, * FROM ypck");
        while (l.next())
            out[l.value(0).toString()].lines << rowText(l, 2);
        for (BillState &b : out)
            b.lines.sort();
        return out;
    }

    // After a kill: the start steps, then the books checked against those after the kill
    // before. Returns how many edits have been saved in all.
    int check()
    {
        interrupted += db::scalar("SELECT count(*) FROM djxgkz").toInt();
        startup::runStartSteps();
        EXPECT_EQ(db::scalar("SELECT count(*) FROM djxgkz").toInt() + db::scalar("SELECT count(*) FROM djxgkzmx").toInt(), 0)
            << "no copy of a bill is left once the start has run";
        EXPECT_EQ(db::scalar("SELECT count(*) FROM ypck WHERE ifnull(是否出库, 0) = 0").toInt(), 0) << "no line left pending";
        EXPECT_EQ(db::scalar("SELECT count(*) FROM ypck l WHERE NOT EXISTS (SELECT 1 FROM ypckfb h WHERE h.单据号 = l.单据号)").toInt(), 0);

        // Each header's total is its lines', paid in full in cash, and the member's points are
        // the points it started with and the bills' points, to the last decimal.
        QSqlQuery h = db::exec("SELECT h.单据号, h.总金额, h.已付金额, h.欠款金额, h.现金结帐 FROM ypckfb h");
        while (h.next()) {
            const std::string number = h.value(0).toString().toStdString();
            ExactAmount lines;
            QSqlQuery l = db::exec("SELECT 合计 FROM ypck WHERE 单据号 = ?", {h.value(0)});
            while (l.next())
                lines += ExactAmount::fromDouble(l.value(0).toDouble());
            EXPECT_EQ(ExactAmount::fromDouble(h.value(1).toDouble()), lines) << number << ": the total is not its lines'";
            EXPECT_EQ(h.value(2).toDouble(), h.value(1).toDouble()) << number;
            EXPECT_EQ(h.value(3).toDouble(), 0) << number;
            EXPECT_EQ(h.value(4).toDouble(), h.value(2).toDouble()) << number;
        }
        ExactAmount points = ExactAmount::fromDouble(StartingFigure);
        QSqlQuery p = db::exec("SELECT 消费积分 FROM ypckfb");
        while (p.next())
            points += ExactAmount::fromDouble(p.value(0).toDouble());
        EXPECT_EQ(Numbers::plainText(db::scalar("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = 'E01'").toDouble()), points.toText());
        EXPECT_EQ(db::scalar("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 'E01'").toDouble(), StartingFigure);
        cardtotalscheck::expectKeptTotalsAgree();
        // Stock: what was bought less what the bills' lines took.
        for (const char *code : {"J001", "K002"}) {
            const double sold = db::scalar("SELECT total(出库数量) FROM ypck WHERE 商品编码 = ?", {code}).toDouble();
            EXPECT_NEAR(stock::StockOnHand(code, "1L").value_or(-1), Purchased - sold, 1e-6) << code;
        }

        // A bill whose remark is the same was not saved since: it is exactly as it was.
        const QMap<QString, BillState> now = books();
        EXPECT_EQ(now.keys(), last.keys());
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const BillState &was = last.value(it.key());
            if (it->memo != was.memo) {
                ++saved;
                continue;
            }
            EXPECT_EQ(it->header, was.header) << it.key().toStdString();
            EXPECT_EQ(it->lines, was.lines) << it.key().toStdString();
        }
        last = now;
        return saved;
    }

    QMap<QString, BillState> last;
    int saved = 0, interrupted = 0;
};

}

TEST_F(BillEditCrashTest, AKilledEditLeavesEveryBillAsBeforeOrAsSaved)
{
    createDatabase();
    checkout::registerConsumptionWindows();
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) VALUES ('E01', '周青', '普通会员', '可用', ?, ?)",
             {StartingFigure, StartingFigure});
    for (const auto &[code, name, price] : {std::tuple{"J001", "橙汁", 10}, std::tuple{"K002", "苹果汁", 5}}) {
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 销售单价, 折扣率) VALUES ('饮料', ?, '1L', ?, ?, 0)", {name, code, price});
        db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, 入库日期) "
                 "VALUES ('饮料', ?, '1L', ?, 1, ?, ?, '2026-12-01')",
                 {name, code, Purchased, Purchased});
    }
    storedBill("202612100001A", {{"J001", 6}, {"K002", 4}});
    storedBill("202612100002A", {{"J001", 10}});
    storedBill("202612100003A", {{"K002", 2}, {"J001", 3}, {"K002", 1}});
    storedBill("202612100004A", {{"J001", -2}, {"K002", -2}}); // a return
    last = books();
    db::close();

    const int runs = qMax(100, qEnvironmentVariableIntValue("BILLEDIT_CRASH_RUNS"));
    const crashloop::Runs r = crashloop::killRepeatedly("billeditloop", {folder.path()}, runs, 20261213, [this] { return check(); });
    EXPECT_EQ(r.kills, runs);
    // The kills fell inside edits as well as after saves.
    EXPECT_GT(interrupted, runs / 10);
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    std::printf("%d runs, %d inside a transaction, %d after a save: %d edits saved, %d put back at start\n", r.kills, r.inside, r.grew, saved, interrupted);
}
