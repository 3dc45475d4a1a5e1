// The checkout form opened from the member consumption window for a new sale or return.
#include "checkout/checkoutopening.h"

#include "ui_huiyuanxf.h"
#include "ui_hyxfglxx.h"

#include "checkout/hyxfglxx.h"
#include "checkout/memberpanel.h"
#include "checkout/settlement.h"
#include "platform/clock.h"

// The caller sets the remaining fields afterwards, and may read the member labels filled here.
void checkout::primeCheckout(TFrmhyxfmain &w, TFrmhyxfglxx &f, bool sale, bool edit)
{
    const auto &from = w.form();
    const auto &to = f.form();
    f.EditMode = edit;
    // The same numbers as checkoutlines::Mode: 1 for a sale, 2 for a return.
    f.SalesMode = sale ? 1 : 2;
    f.HidePurchasePrice = w.HidePurchasePrice;
    f.FixedSalePrice = w.FixedSalePrice;
    f.LockHandler = w.LockHandler;
    // Every mode gets the right to add goods, so a return never runs on a stale one.
    f.CanEditGoods = w.CanEditGoods;
    f.OperatorName = w.OperatorName;
    f.NoNegativeStock = w.NoNegativeStock;
    f.AutoOffsetDebt = w.AutoOffsetDebt;
    // Every label of the member, so none is left from the previous member.
    const std::pair<QLabel *, QLabel *> labels[] = {
        {from.lljxf, to.lljxf}, {from.lhyzt, to.lhyzt}, {from.Lhykh, to.Lhykh}, {from.lhyxm, to.lhyxm},
        {from.Lknje, to.Lknje}, {from.lhydj, to.lhydj}, {from.Lhyjf, to.Lhyjf}, {from.ldzyj, to.ldzyj},
        {from.Lgddh, to.Lgddh}, {from.lyddh, to.lyddh}, {from.LDWXX, to.LDWXX}, {from.llxdz, to.llxdz},
        {from.lblbz, to.lblbz}, {from.lblhyzk, to.lblhyzk}};
    // Copies the displayed text, so the checkout shows the member exactly as the consumption
    // window does at this moment.
    for (const auto &[source, target] : labels)
        target->setText(source->text());

    // Only decides whether the date can be changed; its value is left to the caller.
    to.cEdit_Date->setEnabled(!w.LockSaleDate);
    // Clears the typed text alone, while the boxes below are emptied with clear().
    to.poscode->setEditText(QString());
    to.Com_model->clear();
    to.Com_productClass->clear();
    to.Com_product->clear();
    to.EdYJ->clear();
    to.Edzhdj->clear();
    to.Labkc->setText(QStringLiteral("显示库存数"));
    to.possl->setText(QStringLiteral("1"));
    // The discount starts as the member's own, the text also copied to the lblhyzk label above.
    to.EDZK->setText(from.lblhyzk->text());
    // Both wordings are set each time, because the form is reused and would otherwise keep the
    // captions of the previous mode.
    to.spSkinStdLabel8->setText(sale ? QStringLiteral("出货数量") : QStringLiteral("退货数量"));
    to.spSkinLabel98->setText(sale ? QStringLiteral("出货人") : QStringLiteral("退货人"));
    to.spSkinLabel95->setText(sale ? QStringLiteral("出货日期") : QStringLiteral("退货日期"));
    to.spSkinGroupBox2->setTitle(sale ? QStringLiteral("出货消费情况") : QStringLiteral("退货消费情况"));
    to.LF->setText(sale ? QStringLiteral("本次消费共积") : QStringLiteral("本次退货将扣去"));
    to.LYFJE->setText(sale ? QStringLiteral("已付金额：") : QStringLiteral("退还会员金额："));
    to.LQKJE->setText(sale ? QStringLiteral("欠款金额:") : QStringLiteral("抵扣欠款:"));
}

int checkout::openCheckout(TFrmhyxfmain &w, TFrmhyxfmain::SaleKind kind)
{
    const bool sale = kind == TFrmhyxfmain::SaleKind::Sale;
    // One shared form serves each opening, so whatever is not reset before it is shown carries
    // over from the last bill.
    TFrmhyxfglxx &f = TFrmhyxfglxx::instance();
    const auto &to = f.form();
    // Must come before the debt lookup, which reads the card number from the label this call
    // fills.
    primeCheckout(w, f, sale, false);
    // A return offsets the member's debt as stored, to every decimal it holds.
    f.MemberDebt = sale ? 0 : memberpanel::debtOf(to.Lhykh->text()).toDouble();
    to.cEdit_Date->setDate(Clock::today());
    // A new bill has no lines yet, so amounts and points start at "0" as text, not blank.
    to.EDZJE->setText(QStringLiteral("0"));
    to.Edhjje->setText(QStringLiteral("0"));
    to.edqkje->setText(QStringLiteral("0"));
    to.sxfbz->clear();
    for (QLabel *l : {to.labjf, to.LXFJEJF, to.LXFJE, to.LAJJF})
        l->setText(QStringLiteral("0"));
    to.SBSure->setText(sale ? QStringLiteral("结帐(F5)") : QStringLiteral("退款(F5)"));
    f.setWindowTitle(sale ? QStringLiteral("增加消费") : QStringLiteral("会员退货"));
    // Blocks until the form is closed, so all the priming has to be done by now.
    return f.showModal();
}

// Hands over a function to call, so this must run before the consumption window first needs to
// open a checkout.
void checkout::registerCheckoutOpener() { TFrmhyxfmain::setCheckoutOpener(openCheckout); }
