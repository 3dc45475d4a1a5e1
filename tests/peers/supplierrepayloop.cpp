// Buys from one supplier and repays it until it is killed, in the program folder given: each
// round adds a purchase line of 100.000003 owed in full, then repays 70.000002 over the open
// lines, oldest first, as the supplier repayment dialog books it (the note names the
// repayment: "还款k"). Writes "ready" once the database is open and "saved" after each
// repayment.
#include "goods/purchasing.h"
#include "platform/database.h"
#include "shopstart.h"

#include <QCoreApplication>
#include <QSqlQuery>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    int repayment = db::scalar(QStringLiteral("SELECT count(DISTINCT bz) FROM hkjl")).toInt();
    shopstart::ready();
    for (;;) {
        purchasing::Line bought;
        bought.category = QStringLiteral("酒");
        bought.name = QStringLiteral("青山老窖");
        bought.spec = QStringLiteral("500 透明");
        bought.code = QStringLiteral("6901263792834");
        bought.unitPrice = 100.000003;
        bought.quantity = 1;
        bought.total = 100.000003;
        bought.paid = 0;
        bought.debt = 100.000003;
        bought.supplier = QStringLiteral("青山酒业");
        bought.purchaser = QStringLiteral("超级用户");
        bought.date = QDate(2026, 12, 12);
        purchasing::addLine(bought);

        QList<purchasing::Owed> open;
        QSqlQuery q = db::exec(QStringLiteral("SELECT ID, 欠款金额 FROM ypRk WHERE 供货商 = ? AND 欠款金额 <> 0 ORDER BY 入库日期, ID"),
                               {bought.supplier});
        while (q.next())
            open << purchasing::Owed{q.value(0).toLongLong(), Money6::fromDouble(q.value(1).toDouble())};
        q.finish();
        ++repayment;
        purchasing::repay(purchasing::spread(open, Money6::fromDouble(70.000002)),
                          {QDate(2026, 12, 12), QStringLiteral("超级用户"), QStringLiteral("还款%1").arg(repayment)});
        shopstart::saved();
    }
}
