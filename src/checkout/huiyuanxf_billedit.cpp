// The member consumption window's bill edit ("修改消费"): the bill chosen in the bill list is
// opened in the checkout form, saved there over its own header, or left as it was.
#include "checkout/huiyuanxf.h"

#include "ui_huiyuanxf.h"
#include "ui_hyxfglxx.h"

#include "checkout/billwatch.h"
#include "checkout/checkoutopening.h"
#include "checkout/hyxfglxx.h"
#include "checkout/memberpanel.h"
#include "checkout/settlement.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "widgets/storednumber.h"
#include "widgets/uiservices.h"

#include <QSqlQuery>

namespace {

// The stored bill as the edit needs it.
struct StoredBill {
    QString number;
    QString customer;
    QString handler;
    QDate date;
    double total = 0, paid = 0, debt = 0;
    double points = 0, amountPoints = 0, ordinaryAmount = 0, piecePoints = 0;
    QString memo;
    bool returnBill = false;
};

std::optional<StoredBill> storedBill(const QString &id)
{
    bool ok = false;
    const qint64 key = id.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    QSqlQuery q = db::exec(QStringLiteral("SELECT 单据号, 客户, 出库人, 日期, 总金额, 已付金额, 欠款金额, 消费积分, 金额积分, 普通金额, "
                                          "按件积分, 备注, fagth FROM ypckfb WHERE ID = ?"),
                           {key});
    if (!q.next())
        return std::nullopt;
    StoredBill b;
    b.number = q.value(0).toString().trimmed();
    b.customer = q.value(1).toString().trimmed();
    b.handler = q.value(2).toString().trimmed();
    b.date = QDate::fromString(q.value(3).toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    b.total = q.value(4).toDouble();
    b.paid = q.value(5).toDouble();
    b.debt = q.value(6).toDouble();
    b.points = q.value(7).toDouble();
    b.amountPoints = q.value(8).toDouble();
    b.ordinaryAmount = q.value(9).toDouble();
    b.piecePoints = q.value(10).toDouble();
    b.memo = q.value(11).toString();
    b.returnBill = q.value(12).toInt() != 0;
    return b;
}

QString num(double v) { return Numbers::plainText(v); }

// Primes the checkout form for the edit of the stored bill (a return bill as a return) and
// shows it; its modal result.
int openBillEdit(TFrmhyxfmain &w, const StoredBill &bill)
{
    const bool sale = !bill.returnBill;
    // A return bill is stored negative; the form shows it, as it was entered, positive.
    const double sign = sale ? 1 : -1;
    TFrmhyxfglxx &f = TFrmhyxfglxx::instance();
    const auto &to = f.form();
    checkout::primeCheckout(w, f, sale, true);
    // The member's debt as stored without this bill, which the offset then takes again.
    f.MemberDebt = sale ? 0 : (memberpanel::debtOf(to.Lhykh->text()) - ExactAmount::fromDouble(bill.debt)).toDouble();

    to.posdjh->setText(bill.number);
    to.cEdit_Date->setDate(bill.date.isValid() ? bill.date : to.cEdit_Date->date());
    // The total first: its change rule would set the paid box, which the stored bill's own
    // values then replace. Both as stored: saved unchanged, they go back as they stand.
    storednumber::showAmount(to.EDZJE, ExactAmount::fromDouble(sign * bill.total));
    storednumber::showAmount(to.Edhjje, ExactAmount::fromDouble(sign * bill.paid));
    to.edqkje->setText(num(sign * bill.debt));
    to.sxfbz->setText(bill.memo);
    to.labjf->setText(num(sign * bill.points));
    to.LXFJEJF->setText(num(sign * bill.amountPoints));
    to.LXFJE->setText(num(sign * bill.ordinaryAmount));
    to.LAJJF->setText(num(sign * bill.piecePoints));
    to.SBSure->setText(QStringLiteral("保存(F5)"));
    f.setWindowTitle(sale ? QStringLiteral("修改消费") : QStringLiteral("会员退货"));
    return f.showModal();
}

}

void TFrmhyxfmain::BtneditxfClick()
{
    if (NoEditDelete) {
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), this);
        return;
    }
    // Only a bill of the member shown counts: a pick left from another member is none.
    std::optional<StoredBill> bill = storedBill(SelectedBillId);
    if (bill && bill->customer.compare(shownCard().trimmed(), Qt::CaseInsensitive) != 0)
        bill.reset();
    if (LockHandler && bill && bill->handler != OperatorName.trimmed()) {
        ui::showMessage(QStringLiteral("您无权修改其他出库人录入的记录。"), QString(), this);
        return;
    }
    if (!bill) {
        ui::showMessage(QStringLiteral("请选择您要修改的会员消费记录。"), QString(), this);
        return;
    }
    const billwatch::BillWatch watch;
    const int result = openBillEdit(*this, *bill);
    billsWritten(watch, result == QDialog::Accepted);
    ui->Btneditxf->setEnabled(false);
    ui->Btndelxf->setEnabled(false);
}
