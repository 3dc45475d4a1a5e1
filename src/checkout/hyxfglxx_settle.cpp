// The checkout form: settling the bill, leaving it unsettled, and a return's refund offset
// against the member's debt.
#include "checkout/hyxfglxx.h"

#include "ui_hyxfglxx.h"

#include "checkout/billedits.h"
#include "checkout/salesrecords.h"
#include "checkout/settlement.h"
#include "members/datafailure.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "widgets/storednumber.h"

namespace {

const QString Offset = QStringLiteral("抵扣欠款");
const QString NoOffset = QStringLiteral("不抵扣欠款");

}

// ---- totals -----------------------------------------------------------------------------

void TFrmhyxfglxx::EDZJEChange()
{
    // A sale's amount paid follows the total; so does a return's refund, unless the member's
    // debt is offset against it.
    if (mode() == checkoutlines::Mode::Return && AutoOffsetDebt &&
        ui->Lhykh->text().trimmed() != QLatin1String(salesrecords::WalkInCard)) {
        ui->cgdkqk->show();
        ui->Labghsqkje->setText(settlement::debtLabel(MemberDebt));
        ApplyDebtDeduction(MemberDebt);
        ui->cgdkqk->setText(NoOffset);
        return;
    }
    paidIsTotal();
}

void TFrmhyxfglxx::paidIsTotal()
{
    // The total the form proposed stays a proposal in the paid box; a typed one stays typed.
    if (const std::optional<ExactAmount> total = storednumber::shownAmount(ui->EDZJE))
        storednumber::showAmount(ui->Edhjje, *total);
    else
        ui->Edhjje->setText(ui->EDZJE->text());
}

void TFrmhyxfglxx::ApplyDebtDeduction(double debt)
{
    const settlement::DebtOffset o = settlement::ApplyDebtDeduction(ui->EDZJE->text(), debt);
    if (ui->EDZJE->text() != o.total) {
        ui->EDZJE->setText(o.total); // runs the offset again on "0"
        return;
    }
    // The refund left after the debt is the form's own figure, exact to the last decimal.
    if (o.whole)
        paidIsTotal();
    else
        storednumber::showAmount(ui->Edhjje, o.refund);
    ui->edqkje->setText(o.debt);
}

void TFrmhyxfglxx::cgdkqkClick()
{
    if (ui->cgdkqk->text() == Offset) {
        ApplyDebtDeduction(MemberDebt);
        ui->cgdkqk->setText(NoOffset);
    } else {
        paidIsTotal();
        ui->edqkje->setText(QStringLiteral("0"));
        ui->cgdkqk->setText(Offset);
    }
}

// ---- settling and leaving ---------------------------------------------------------------

void TFrmhyxfglxx::SBSureClick()
{
    settlement::Bill bill;
    bill.billNumber = billNumber();
    bill.card = ui->Lhykh->text().trimmed();
    bill.returnBill = mode() == checkoutlines::Mode::Return;
    bill.edit = EditMode;
    bill.date = ui->cEdit_Date->date();
    bill.handler = ui->Com_chr->currentText().trimmed();
    bill.operatorName = OperatorName;
    bill.totalText = ui->EDZJE->text();
    bill.paidText = ui->Edhjje->text();
    bill.proposedTotal = storednumber::shownAmount(ui->EDZJE);
    bill.proposedPaid = storednumber::shownAmount(ui->Edhjje);
    bill.points = m_points;
    bill.memo = ui->sxfbz->text();
    bill.discount = ui->lblhyzk->text();
    bill.memberName = ui->lhyxm->text();
    bill.level = ui->lhydj->text();
    if (!m_settlement.settle(bill, this))
        return;
    ui->Lhyjf->setText(Numbers::plainText(m_settlement.outcome().points));
    ui->Lknje->setText(Numbers::plainText(m_settlement.outcome().balance));
    accept();
}

void TFrmhyxfglxx::But_cancelClick() { reject(); }

void TFrmhyxfglxx::done(int result)
{
    if (result != QDialog::Accepted && isVisible()) {
        // Money a scan took for this bill is never dropped without the cashier's word.
        bool leave = true;
        datafailure::runGuarded(this, [&] { leave = m_settlement.mayLeave(this); });
        if (!leave)
            return;
        datafailure::runGuarded(this, [this] { FormClose(); });
    }
    QDialog::done(result);
}

void TFrmhyxfglxx::FormClose()
{
    if (billNumber().isEmpty())
        return;
    // The lines as they were at show, and the edit's stored copy dropped with them.
    db::Transaction t;
    checkoutlines::restoreSnapshot(billNumber(), m_snapshot);
    if (EditMode)
        billedits::drop(billNumber());
    t.commit();
    m_snapshotStored = false;
}
