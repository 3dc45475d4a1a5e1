// Enters sales lines as the sales page stores them until it is killed, in the program folder
// given: salesloop <folder>. Lines come in groups of three under the note "组k" for the new
// customer "客户k" (so the first line of a group adds the customer too); once group k is whole,
// every earlier group is deleted in one multi-row delete. Writes "ready" once the database is open and "saved"
// after each new customer.
#include "platform/database.h"
#include "sales/saleslines.h"
#include "shopstart.h"

#include <QCoreApplication>
#include <QSqlQuery>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    int group = db::scalar(QStringLiteral("SELECT count(*) FROM KhGHS WHERE Peocode LIKE '客户%'")).toInt();
    shopstart::ready();
    // A group a kill cut short is completed first.
    int done = group > 0 ? db::scalar(QStringLiteral("SELECT count(*) FROM ypck WHERE 备注 = ?"), {QStringLiteral("组%1").arg(group)}).toInt() : 3;
    for (;;) {
        if (done >= 3) {
            ++group;
            done = 0;
        }
        for (int i = done; i < 3; ++i) {
            saleslines::Line l;
            l.category = QStringLiteral("饮料");
            l.name = QStringLiteral("清心绿茶");
            l.spec = QStringLiteral("500ML");
            l.code = QStringLiteral("6908221421234");
            l.unitPrice = 3;
            l.quantity = 1;
            l.total = 3;
            l.paid = 2;
            l.debt = 1;
            l.customer = QStringLiteral("客户%1").arg(group);
            l.shipper = QStringLiteral("超级用户");
            l.date = QDate(2026, 12, 12);
            l.note = QStringLiteral("组%1").arg(group);
            saleslines::addLine(l);
            if (i == 0)
                shopstart::saved(); // a new customer with its line
        }
        QList<qint64> ids;
        QSqlQuery q = db::exec(QStringLiteral("SELECT ID FROM ypck WHERE 备注 <> ?"), {QStringLiteral("组%1").arg(group)});
        while (q.next())
            ids << q.value(0).toLongLong();
        if (!ids.isEmpty())
            saleslines::deleteLines(ids);
        done = 3;
    }
}
