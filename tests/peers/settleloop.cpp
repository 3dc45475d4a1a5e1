// Settles checkout bills of the member "C01" in the program folder given, one after another,
// until it is killed: each bill's three lines are stored pending one by one as the checkout
// form stores them, then the bill is settled (39.9999 in cash, 20.0001 from stored value, with
// points).
// Writes "ready" once the database is open and "saved" after each bill settled.
#include "checkout/salesrecords.h"
#include "checkout/settlement.h"
#include "platform/database.h"
#include "shopstart.h"

#include <QCoreApplication>


int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    shopstart::ready();
    for (;;) {
        const QString number = salesrecords::BillNumber();
        for (int i = 1; i <= 3; ++i)
            db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, "
                                    "客户, 出库人, 出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', '橙汁', '1L', 'J001', 10, 1, 10, "
                                    "?, ?, 'C01', '小王', '2026-12-12', ?, 0, 0)"),
                     {i, i * 10, number});
        settlement::Bill bill;
        bill.billNumber = number;
        bill.card = QStringLiteral("C01");
        bill.date = QDate(2026, 12, 12);
        bill.handler = QStringLiteral("小王");
        bill.totalText = QStringLiteral("60");
        bill.paidText = QStringLiteral("60");
        bill.points = {Money::fromDouble(60), 30, 0, 30};
        checkoutpay::PaymentResult payment;
        payment.method = checkoutpay::Method::Combined;
        payment.amounts.cash = Money::fromDouble(39.9999);
        payment.amounts.stored = Money::fromDouble(20.0001);
        payment.paid = Money::fromDouble(60);
        payment.tendered = Money::fromDouble(39.9999);
        settlement::write(bill, payment);
        shopstart::saved();
    }
}
