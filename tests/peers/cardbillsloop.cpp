// Writes the bills of the cards "000", "C01" and "C02" in the program folder given, one
// operation after another, until it is killed: sales settled in cash (C01's part from stored
// value) with part left owed, returns, stored bills paid anew as a saved edit pays them,
// repayments of what is owed, and bills deleted, each as the program writes it, with amounts
// binary fractions cannot hold exactly. Writes "ready" once the database is open and "saved" after each bill made and
// each repayment.
#include "checkout/memberbills.h"
#include "checkout/salesrecords.h"
#include "checkout/settlement.h"
#include "members/memberrepayment.h"
#include "platform/database.h"
#include "cashbill.h"
#include "shopstart.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cmath>
#include <unistd.h>

namespace {

const QStringList Cards{QStringLiteral("000"), QStringLiteral("C01"), QStringLiteral("C02")};

Money cents(QRandomGenerator &random, qint64 below) { return Money::fromDouble(double(random.bounded(below)) / 100.0); }

// A new bill of one line; a return gives the goods back and is refunded in full.
void newBill(QRandomGenerator &random, bool returnBill)
{
    const QString card = Cards.at(random.bounded(int(Cards.size())));
    const QString number = salesrecords::BillNumber();
    const Money price = cents(random, 100000) + Money::fromDouble(0.01);
    const int quantity = 1 + random.bounded(5);
    const Money total = Money::fromDouble((price.toDouble() * quantity));
    const double sign = returnBill ? -1 : 1;
    db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, 出库人, "
                            "出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', '橙汁', '1L', 'J001', ?, 1, ?, ?, ?, ?, '小王', '2026-12-12', ?, 0, ?)"),
             {price.toDouble(), price.toDouble(), sign * quantity, sign * total.toDouble(), card, number, returnBill});
    Money paid = returnBill ? total : Money::fromDouble(std::floor(total.toDouble() * random.bounded(101)) / 100.0);
    Money stored;
    if (card == QLatin1String("C01") && !returnBill) {
        stored = Money::fromDouble(std::floor(paid.toDouble() * random.bounded(101)) / 100.0);
        paid = paid - stored;
    }
    settleInCash(card, number, total, paid, stored, returnBill, false);
}

// A stored bill, picked at random; empty when there is none.
QSqlQuery someBill(const QString &where = QStringLiteral("1"))
{
    return db::exec(QStringLiteral("SELECT ID, 单据号, 客户, abs(总金额), fagth, 欠款金额 FROM ypckfb WHERE ") + where +
                    QStringLiteral(" ORDER BY random() LIMIT 1"));
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    QRandomGenerator random(quint32(::getpid()));
    shopstart::ready();
    for (;;) {
        const int what = random.bounded(8);
        if (what < 3) {
            newBill(random, false);
            shopstart::saved();
        } else if (what == 3) {
            newBill(random, true);
            shopstart::saved();
        } else if (what == 4) {
            QSqlQuery b = someBill();
            if (b.next()) {
                const Money total = Money::fromDouble(b.value(3).toDouble());
                const Money paid = Money::fromDouble(std::floor(total.toDouble() * random.bounded(101)) / 100.0);
                settleInCash(b.value(2).toString(), b.value(1).toString(), total, paid, Money(), b.value(4).toBool(), true);
            }
        } else if (what == 5) {
            QSqlQuery b = someBill(QStringLiteral("欠款金额 > 0"));
            if (b.next()) {
                memberrepayment::Repayment r;
                r.number = memberrepayment::RepaymentNumber(QDate(2026, 12, 12));
                r.card = b.value(2).toString();
                r.amount = Money::fromDouble(std::max(0.01, std::floor(b.value(5).toDouble() * random.bounded(1, 101)) / 100.0));
                r.word = memberrepayment::cashWord();
                r.date = QDate(2026, 12, 12);
                r.handler = QStringLiteral("小王");
                memberrepayment::repay(r, {b.value(0).toLongLong()});
                shopstart::saved();
            }
        } else {
            QSqlQuery b = someBill();
            if (b.next())
                memberbills::deleteBills({b.value(0).toString()}, QStringLiteral("小王"));
        }
    }
}
