// The member consumption window's commands: the member windows, the sale and the return up
// to the checkout form, the recharge with its completion, and the repayment's refusals.
#include "checkout/huiyuanxf.h"

#include "ui_huiyuanxf.h"

#include "checkout/UYZMM.h"
#include "checkout/billwatch.h"
#include "checkout/cashdrawer.h"
#include "checkout/memberpanel.h"
#include "checkout/rechargeprint.h"
#include "checkout/salesrecords.h"
#include "core/Udysz.h"
#include "members/UHYGL.h"
#include "members/UHYSZ.h"
#include "members/UHYXX.h"
#include "members/Uhyczkxf.h"
#include "members/memberops.h"
#include "platform/database.h"
#include "platform/clock.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "widgets/inputpause.h"
#include "widgets/uiservices.h"

namespace {

const QString Unusable = QStringLiteral("不可用");

// Holds the callbacks through which this window reaches its tab pages, the checkout form, the debt
// records and the repayment. One that was never set is an empty std::function, so the code below
// tests each before calling it.
struct Openers {
    QHash<QString, TFrmhyxfmain::PageBuilder> pages;
    TFrmhyxfmain::CheckoutOpener checkout;
    std::function<void(TFrmhyxfmain &)> debtRecords;
    std::function<int(TFrmhyxfmain &)> repayment;
};
// The static is built on the first call, so a setter that runs during the start-up of another
// source file still finds it ready.
Openers &openers()
{
    static Openers o;
    return o;
}

}

// Builders are kept by the page's object name; a second one for the same name replaces the first.
void TFrmhyxfmain::setPageBuilder(const QString &page, PageBuilder builder) { openers().pages.insert(page, std::move(builder)); }

void TFrmhyxfmain::buildPages()
{
    // Pages are filled in tab order. A page with no builder under its object name gets an empty
    // function from value() and is left as it is.
    for (QWidget *page : {ui->spSkinTabSheet1, ui->spSkinTabSheet2, ui->spSkinTabSheet3, ui->spSkinTabSheet4,
                          ui->spSkinTabSheet5, ui->spSkinTabSheet6})
        if (const PageBuilder build = openers().pages.value(page->objectName()))
            build(*this, *page);
}

void TFrmhyxfmain::setCheckoutOpener(CheckoutOpener opener) { openers().checkout = std::move(opener); }

void TFrmhyxfmain::setDebtRecordsOpener(std::function<void(TFrmhyxfmain &)> opener) { openers().debtRecords = std::move(opener); }

void TFrmhyxfmain::setRepaymentOpener(std::function<int(TFrmhyxfmain &)> opener) { openers().repayment = std::move(opener); }

// ---- refusals shared by the commands ------------------------------------------------------

bool TFrmhyxfmain::refuseWithoutMember(const QString &text)
{
    // True means refused and already explained to the user, so callers chain these checks with ||
    // and simply return.
    if (!shownCard().isEmpty())
        return false;
    ui::showMessage(text, QString(), this);
    ui->poskh->setFocus();
    return true;
}

// Only the exact status text 不可用 refuses; any other text, an empty label included, lets the
// command go on.
bool TFrmhyxfmain::refuseUnusable()
{
    if (ui->lhyzt->text() != Unusable)
        return false;
    ui::showMessage(QStringLiteral("该会员的状态为不可用！"), QString(), this);
    ui->poskh->setFocus();
    return true;
}

// A card without a password passes with no dialog, because || stops at the empty text; otherwise
// the answer of askPassword decides.
bool TFrmhyxfmain::cardPasswordTyped()
{
    const QString password = ui->lhymm->text();
    return password.isEmpty() || TFYZMM::askPassword(password, this);
}

// ---- member windows -----------------------------------------------------------------------

void TFrmhyxfmain::btnhyglClick()
{
    if (!CanManageMembers) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), this);
        return;
    }
    // The options are filled afresh from this window's flags at each opening, so a change of
    // rights counts from the next opening on.
    TFrmHYGL::ManagementOptions o;
    o.canMemberSettings = CanMemberSettings;
    o.noEditDelete = NoEditDelete;
    o.ownRecordsOnly = OwnRecordsOnly;
    o.operatorName = OperatorName;
    o.lockHandler = LockHandler;
    TFrmHYGL::openManagement(o);
    // Whatever the result, the panel shows the member current in the management list,
    // read afresh: its status and card password are its own.
    const QString card = TFrmHYGL::instance().currentCard();
    if (!card.isEmpty()) {
        ShowMemberPanel(card);
        ui->poskh->setText(ui->Lhykh->text());
    }
    billsChanged();
}

void TFrmhyxfmain::BTNHYSZClick() { TFrmhysz::openSettings(CanMemberSettings, CanEditGoods, this); }

void TFrmhyxfmain::BTNCXXFClick() { TFrmHYGL::openConsumption(OwnRecordsOnly, shownCard(), OperatorName); }

void TFrmhyxfmain::BTNCXCZClick() { TFrmHYGL::openRecharges(NoEditDelete, shownCard(), OperatorName); }

void TFrmhyxfmain::BtnFndhyClick()
{
    const std::optional<QString> card = TFrmHYGL::pickMember(OperatorName);
    // No value means that no member was picked: the panel and the card box stay as they were.
    if (!card)
        return;
    ShowMemberPanel(*card);
    memberChosen();
}

bool TFrmhyxfmain::AddMember()
{
    const QString typed = ui->poskh->text().trimmed();
    memberops::AddPresets presets;
    // Text typed in the card box is offered as the new member's card, unless it is the walk-in
    // card or the card already shown. With 1001 shown, typing 1002 presets 1002, while leaving
    // 1001 in the box presets nothing.
    if (typed != QLatin1String(salesrecords::WalkInCard) && typed != shownCard().trimmed())
        presets.card = typed;
    presets.clearSex = true;
    TFrmHYXX &editor = TFrmHYXX::instance();
    editor.OperatorName = OperatorName;
    editor.LockHandler = LockHandler;
    // The new member is loaded as a chosen one is: into the panel and the card box.
    return memberops::AddMember(presets, this, [this](const QString &card) {
               ShowMemberPanel(card);
               ui->poskh->setText(ui->Lhykh->text());
           })
        .has_value();
}

void TFrmhyxfmain::btnaddhyClick()
{
    AddMember();
    billsChanged();
}

// ---- sale and return ----------------------------------------------------------------------

void TFrmhyxfmain::btnaddxfClick()
{
    // The checks stop at the first refusal, so at most one of them speaks, and the password is
    // asked only for a chosen member whose status allows the sale.
    if (refuseWithoutMember(QStringLiteral("请先选择会员，再增加消费！")) || refuseUnusable() || !cardPasswordTyped())
        return;
    // A local copy keeps the opener callable even if another one is registered while the form is
    // open.
    const CheckoutOpener open = openers().checkout;
    if (!open)
        return;
    ui->Lgif->hide();
    ui->Rgif->hide();
    // The watch is created before the form opens and handed to billsWritten after it closes, so it
    // spans the whole time in which the form can write bills.
    const billwatch::BillWatch watch;
    const int result = open(*this, SaleKind::Sale);
    billsWritten(watch, result == QDialog::Accepted);
    ui->poskh->setFocus();
    // This runs after a cancelled sale too: editing and deleting are switched off whatever the
    // form returned.
    ui->Btneditxf->setEnabled(false);
    ui->Btndelxf->setEnabled(false);
}

void TFrmhyxfmain::BtnhythClick()
{
    if (refuseWithoutMember(QStringLiteral("请先选择会员，再进行退货！")) || refuseUnusable() || !cardPasswordTyped())
        return;
    const CheckoutOpener open = openers().checkout;
    if (!open)
        return;
    // The member's debt as stored, to every decimal: what the return's refund is offset against.
    MemberDebt = memberpanel::debtOf(shownCard().trimmed()).toDouble();
    const billwatch::BillWatch watch;
    const int result = open(*this, SaleKind::Return);
    billsWritten(watch, result == QDialog::Accepted);
}

// ---- recharge -----------------------------------------------------------------------------

void TFrmhyxfmain::btnczkczClick()
{
    if (refuseWithoutMember(QStringLiteral("请先选择需要储值的会员！")) || refuseUnusable())
        return;
    // The card goes to the dialog as shown; it is trimmed only for the comparison with the walk-in
    // card.
    const QString card = shownCard();
    if (card.trimmed() == QLatin1String(salesrecords::WalkInCard)) {
        ui::showMessage(QStringLiteral("该会员为系统默认的无卡客户,不能储值！"), QString(), this);
        return;
    }
    TFrmhyczkxf::Preset preset;
    preset.card = card;
    preset.balance = ui->Lknje->text();
    preset.operatorName = OperatorName;
    preset.lockHandler = LockHandler;
    // Both conditions are needed: the dialog was accepted and it holds a saved record. What
    // follows works from that record, not from the preset.
    if (TFrmhyczkxf::open(preset) == QDialog::Accepted)
        if (const auto &saved = TFrmhyczkxf::instance().saved())
            FinishRecharge(*saved);
}

// The label is updated first, then the success message is shown, then the receipts are printed. If
// the dialog saved on card 1002 while 1001 is shown, the label keeps the balance of 1001 and the
// receipts are for 1002. The comparison ignores case, so a12 matches A12.
void TFrmhyxfmain::FinishRecharge(const recharge::Saved &saved)
{
    // The dialog saved on the card it showed at OK, which may not be the one shown here.
    if (shownCard().trimmed().compare(saved.record.card, Qt::CaseInsensitive) == 0)
        ui->Lknje->setText(saved.balance.toText());
    ui::showMessage(QStringLiteral("充值成功！"), QString(), isVisible() ? this : nullptr);
    printRechargeReceipts(saved.record.card, saved.record.amount.toText());
}

void TFrmhyxfmain::printRechargeReceipts(const QString &card, const QString &amount)
{
    // The balance is committed before: a printer or drawer failure is told and changes
    // nothing. The drawer follows only when printing is switched on.
    QWidget *parent = isVisible() ? this : nullptr;
    // A false result ends the method here, so the drawer stays shut.
    if (!rechargeprint::PrintRechargeReceipts(card, amount, OperatorName, parent))
        return;
    // A missing setting reads as false, which also leaves the drawer shut.
    if (!IniFile().readBool(QStringLiteral("Sys"), QStringLiteral("topdj7"), false))
        return;
    inputpause::wait(1000);
    cashdrawer::OpenCashDrawer(cashdrawer::Owner::ConsumptionWindow, parent);
}

// ---- debts, repayment, settings -------------------------------------------------------------

void TFrmhyxfmain::BTNQKHKCXClick()
{
    if (refuseWithoutMember(QStringLiteral("请先选择会员，再进行还款！")))
        return;
    if (!openers().debtRecords)
        return;
    const billwatch::BillWatch watch;
    openers().debtRecords(*this);
    // The debt records opener returns nothing, so there is no accepted result to pass on, and
    // false is given.
    billsWritten(watch, false);
}

void TFrmhyxfmain::btnhyhkClick()
{
    // The query stops at the first bill whose debt is not zero, negative debts included. With no
    // such row scalar() gives an invalid value, which is how "nobody owes" is recognised.
    if (!db::scalar(QStringLiteral("SELECT 1 FROM ypckfb WHERE 欠款金额 <> 0 LIMIT 1")).isValid()) {
        ui::showMessage(QStringLiteral("没有需要还款的会员"), QString(), this);
        return;
    }
    if (!openers().repayment)
        return;
    const billwatch::BillWatch watch;
    // Unlike the debt records, a repayment that was not accepted skips billsWritten altogether.
    if (openers().repayment(*this) == QDialog::Accepted)
        billsWritten(watch, false);
}

void TFrmhyxfmain::BtnDYYJSZClick() { ui::runModal(TFrmDysz::instance()); }

void TFrmhyxfmain::spSkinButton2Click() { ui->pageconxf->setCurrentWidget(ui->spSkinTabSheet4); }
