// Enters whole purchase bills in the program folder given, one after another, until it is
// killed: each new bill's five lines of 100.000001 are staged one by one as the batch form
// stages them and committed with 300.000003 paid; every other round the bill before is edited
// instead, its lines raised to 120.000002 each and committed again with 300.000003 paid (the
// purchase side books its six decimals, and the spread pays the third line in part). Writes "ready" once the
// database is open and "saved" after each commit.
#include "goods/batchbill.h"
#include "platform/database.h"
#include "shopstart.h"

#include <QCoreApplication>


int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    shopstart::ready();
    for (int round = 0;; ++round) {
        const QString last = db::scalar(QStringLiteral("SELECT 单据号 FROM ypRk ORDER BY ID DESC LIMIT 1")).toString();
        batchbill::Bill bill;
        bill.paid = 300.000003;
        bill.supplier = QStringLiteral("青山酒业");
        if (round % 2 == 1 && !last.isEmpty()) {
            bill.number = last;
            bill.edit = true;
            batchbill::stageStoredBill(last);
            for (batchbill::Line l : batchbill::stagedLines(last, false)) {
                l.total = 120.000002;
                l.paid = 120.000002;
                batchbill::restageLine(l);
            }
        } else {
            bill.number = batchbill::NextBillNumber();
            for (int i = 0; i < 5; ++i) {
                batchbill::Line l;
                l.category = QStringLiteral("酒");
                l.name = QStringLiteral("青山老窖");
                l.spec = QStringLiteral("500 透明");
                l.code = QStringLiteral("6901263792834");
                l.date = QStringLiteral("2026-12-12");
                l.quantity = 1;
                l.price = 100.000001;
                l.total = 100.000001;
                l.paid = 100.000001;
                l.bill = bill.number;
                batchbill::stageLine(l);
            }
        }
        bill.lines = batchbill::stagedLines(bill.number, false);
        bill.partlyPaid = true;
        batchbill::commit(bill);
        shopstart::saved();
    }
}
