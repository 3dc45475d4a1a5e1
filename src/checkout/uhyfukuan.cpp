#include "checkout/uhyfukuan.h"

#include "checkout/USZfkfs.h"
#include "checkout/cashdrawer.h"
#include "goods/amountkeys.h"
#include "payment/UWxZfbSK.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "ui_uhyfukuan.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/storednumber.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QShowEvent>

#include <cstdio>

using checkoutpay::Method;

namespace {

const QString Sys = QStringLiteral("Sys");

QString text(const ExactAmount &a) { return a.toText(); }
// With exactly two decimals, rounded once, ties to even.
QString fixed2(const ExactAmount &a)
{
    const std::optional<std::int64_t> units = a.roundedTo(2).unitsAt(Money::Decimals);
    return units ? Money::fromUnits(*units).toFixed(2) : a.roundedTo(2).toText();
}

// What a box stands for: the amount the dialog proposed in it (the amount due, a part worked
// out from it) exactly while the box still shows it, whatever its decimals; else what the
// cashier typed, read by the rule of a money box. None for a typed text that is no amount.
std::optional<ExactAmount> boxAmount(const QLineEdit *box)
{
    if (const std::optional<ExactAmount> shown = storednumber::shownAmount(box))
        return shown;
    if (const std::optional<Money> typed = checkoutpay::amountFromText(box->text()))
        return ExactAmount(*typed);
    return std::nullopt;
}

// Shows an amount the dialog proposes.
void propose(QLineEdit *box, const ExactAmount &amount) { storednumber::showAmount(box, amount); }

// A rule's assignment to another field. One that leaves the amount as it is changes
// nothing, so the rules come to rest once the fields agree and never rewrite what the
// cashier is typing ("7" on the way to "70" stays "7", not "7.00").
void assign(QLineEdit *field, const ExactAmount &value, const QString &text)
{
    const std::optional<ExactAmount> now = boxAmount(field);
    if (!now || *now != value)
        field->setText(text);
}

QString dueRefusal() { return QStringLiteral("应付金额有误,应为数字！"); }
QString storedRefusal() { return QStringLiteral("储值卡结帐金额有误,应为数字！"); }
QString cashRefusal() { return QStringLiteral("现金结帐金额有误,应为数字！"); }
QString bankRefusal() { return QStringLiteral("银行卡结帐金额有误,应为数字！"); }
QString paidRefusal() { return QStringLiteral("付款金额有误,应为数字！"); }

const QString WalkInRefusal = QStringLiteral("该会员为系统默认的无卡客户,不能储值！");

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Gives the field the focus, now and once more after the key that chose a method is done
// (the arrow keys put the focus on the method they chose after choosing it).
void focusAfterChoice(QWidget *field)
{
    field->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(
        field,
        [field] {
            if (field->isVisible())
                field->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

}

TFrmhyfukuan::TFrmhyfukuan(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmhyfukuan>())
{
    ui->setupUi(this);
    // No caption buttons: the dialog is left through its own two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_methods = new QButtonGroup(this);
    const QList<QAbstractButton *> radios = {ui->rbMethod0, ui->rbMethod1, ui->rbMethod2, ui->rbMethod3,
                                             ui->rbMethod4, ui->rbMethod5, ui->rbMethod6};
    for (int i = 0; i < radios.size(); ++i)
        m_methods->addButton(radios[i], i);
    connect(m_methods, &QButtonGroup::idClicked, this, guarded([this](int id) { chooseMethod(id); }));

    connect(ui->edfkje, &QLineEdit::textChanged, this, guarded([this] { edfkjeChange(); }));
    connect(ui->LHEDZLJE, &QLineEdit::textChanged, this, guarded([this] { edfkjeChange(); }));
    for (QLineEdit *e : {ui->LHEDCZKJZ, ui->LHEDYHKJZ, ui->LHEdsfje})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { LHEDCZKJZChange(); }));
    connect(ui->LHEDXJJZ, &QLineEdit::textChanged, this, guarded([this] { LHEDXJJZChange(); }));

    connect(ui->SBSure, &QPushButton::clicked, this, guarded([this] { SBSureClick(); }));
    connect(ui->But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnszfkfs, &QPushButton::clicked, this, guarded([this] { btnszfkfsClick(); }));

    for (QObject *o : {static_cast<QObject *>(ui->LHEdsfje), static_cast<QObject *>(ui->edfkje),
                       static_cast<QObject *>(ui->Edzlje), static_cast<QObject *>(ui->LHEDCZKJZ),
                       static_cast<QObject *>(ui->LHEDXJJZ), static_cast<QObject *>(ui->LHEDYHKJZ),
                       static_cast<QObject *>(ui->LHEDZLJE), static_cast<QObject *>(ui->SBSure)})
        o->installEventFilter(this);
    // Enter on a chosen method confirms, as the OK button's caption says.
    for (QAbstractButton *radio : radios)
        radio->installEventFilter(this);
    // The paid, stored and due fields take the keys of every amount field: digits and one stop.
    for (QLineEdit *e : {ui->edfkje, ui->LHEDCZKJZ, ui->LHEdsfje})
        AmountKeys::install(e);
    // A text pasted longer than its box is refused with the box's message, never cut.
    const std::pair<QLineEdit *, QString> boxes[] = {{ui->LHEdsfje, dueRefusal()},     {ui->edfkje, paidRefusal()},
                                                     {ui->LHEDCZKJZ, storedRefusal()}, {ui->LHEDXJJZ, cashRefusal()},
                                                     {ui->LHEDYHKJZ, bankRefusal()}};
    for (const auto &[box, refusal] : boxes)
        textlimit::refuseLongPastes(box, refusal);

    setMode(false);
    ui->Ldqczkje->hide();
    ui->panlh->hide();
}

TFrmhyfukuan::~TFrmhyfukuan() = default;

TFrmhyfukuan &TFrmhyfukuan::instance() { return instances::get<TFrmhyfukuan>(); }

std::optional<checkoutpay::PaymentResult> TFrmhyfukuan::Pay(const Request &request)
{
    StoredBalance = request.storedBalance;
    AmountDue = request.amountDue;
    PriorStoredPayment = request.priorStoredPayment;
    RefundMode = request.refund;
    Card = request.card;
    BillNumber = request.billNumber;
    BillTotal = request.billTotal;
    WalkIn = request.walkIn;
    m_scan.reset();
    m_result = {};
    // The combined-payment boxes start empty for every bill, before the due amount sets them
    // up again: what the last bill left there (an amount refused, the dialog then left without
    // OK) never meets this one.
    for (QLineEdit *box : {ui->LHEdsfje, ui->LHEDCZKJZ, ui->LHEDXJJZ, ui->LHEDYHKJZ, ui->LHEDZLJE}) {
        const QSignalBlocker block(box);
        box->clear();
    }
    setMode(request.refund);
    ui->FKMEMO->setText(request.memo);
    ui->panxj->show();
    ui->panlh->hide();
    propose(ui->edfkje, AmountDue);
    ui->Edzlje->setText(QStringLiteral("0"));
    chooseMethod(int(Method::Cash));
    if (ui::runModal(*this) != QDialog::Accepted)
        return std::nullopt;
    return m_result;
}

bool TFrmhyfukuan::saleMode() const { return !RefundMode; }

void TFrmhyfukuan::setMode(bool refund)
{
    RefundMode = refund;
    const QStringList entries = checkoutpay::methodEntries(refund);
    for (int i = 0; i < checkoutpay::MethodCount; ++i)
        m_methods->button(i)->setText(entries.value(i));
    ui->Lyf->setText(refund ? QStringLiteral("应退金额") : QStringLiteral("应付金额"));
    ui->lfkxj->setText(refund ? QStringLiteral("退回现金") : QStringLiteral("现金结帐"));
    ui->Lzlxj->setText(refund ? QStringLiteral("客户找回") : QStringLiteral("找零金额"));
    ui->Lcz->setText(refund ? QStringLiteral("退回储值卡") : QStringLiteral("储值卡结帐"));
    ui->Lxj->setText(refund ? QStringLiteral("退回现金") : QStringLiteral("现金结帐"));
    ui->LYH->setText(refund ? QStringLiteral("退回银行卡") : QStringLiteral("银行卡结帐"));
    ui->Lzl->setText(refund ? QStringLiteral("客户找回") : QStringLiteral("找零金额"));
    ui->Lzl->setVisible(!refund);
    ui->LHEDZLJE->setVisible(!refund);

    // New entries clear the choice, so the next choice always runs its set-up.
    m_methods->setExclusive(false);
    for (QAbstractButton *b : m_methods->buttons())
        b->setChecked(false);
    m_methods->setExclusive(true);
    m_method = -1;
}

void TFrmhyfukuan::chooseMethod(int index)
{
    if (index < 0 || index >= checkoutpay::MethodCount || index == m_method)
        return;
    m_method = index;
    m_methods->button(index)->setChecked(true);
    spsknrdgrp1Click(index);
}

void TFrmhyfukuan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmhyfukuan::FormShow()
{
    int preferred = IniFile().readInteger(Sys, QStringLiteral("FKFS"), 0);
    if (preferred < 0 || preferred >= checkoutpay::MethodCount)
        preferred = 0;
    chooseMethod(preferred);
    propose(ui->LHEdsfje, AmountDue);
    if (!ui->panxj->isHidden()) {
        ui->edfkje->setFocus();
        ui->edfkje->selectAll();
    }
    setWindowTitle(RefundMode ? QStringLiteral("退款") : QStringLiteral("付款"));
}

// ---------------------------------------------------------------- method set-up

void TFrmhyfukuan::spsknrdgrp1Click(int index)
{
    switch (Method(index)) {
    case Method::Cash:
        setUpCash();
        break;
    case Method::StoredValue:
        setUpStoredValue();
        break;
    case Method::CustomerScanWx:
    case Method::CustomerScanAli:
    case Method::BankCard:
        setUpSingle(true);
        break;
    case Method::MerchantScan:
        setUpSingle(false);
        break;
    case Method::Combined:
        setUpCombined();
        break;
    }
}

void TFrmhyfukuan::setUpCash()
{
    ui->Ldqczkje->hide();
    ui->panxj->show();
    ui->panlh->hide();
    propose(ui->edfkje, AmountDue);
    ui->Edzlje->setText(QStringLiteral("0"));
    BalanceAfter = StoredBalance + PriorStoredPayment;
}

void TFrmhyfukuan::setUpStoredValue()
{
    ui->Ldqczkje->show();
    ui->panxj->hide();
    ui->panlh->hide();
    const QString gap = QStringLiteral("\n\n");
    // What this bill paid from the card before an edit counts as the member's own money.
    const ExactAmount balance = available();
    if (RefundMode && WalkIn) {
        ui::showMessage(WalkInRefusal, QString(), this);
        chooseMethod(int(Method::Cash));
        return;
    }
    if (RefundMode) {
        BalanceAfter = StoredBalance + AmountDue + PriorStoredPayment;
        ui->Ldqczkje->setText(QStringLiteral("当前储值卡内余额为") + text(balance) + gap + QStringLiteral("退款后储值卡剩余金额为") +
                              text(balance + AmountDue));
        return;
    }
    if (balance >= AmountDue) {
        BalanceAfter = StoredBalance - AmountDue + PriorStoredPayment;
        ui->Ldqczkje->setText(QStringLiteral("当前储值卡内余额为") + text(balance) + gap + QStringLiteral("消费后储值卡剩余金额为") +
                              text(balance - AmountDue));
        return;
    }
    ui->Ldqczkje->setText(QStringLiteral("当前储值卡金额为") + text(balance));
    ui::showMessage(balance.sign() == 0 ? QStringLiteral("该客户的储值卡金额为0,请选择\"现金结帐\"")
                                       : QStringLiteral("该客户的储值卡金额不够支付本次消费,请选择\"现金结帐\""),
                    QString(), this);
    // The focus goes with the method: a cashier on the stored-value entry lands on cash.
    const bool onMethods = m_methods->buttons().contains(qobject_cast<QAbstractButton *>(focusWidget()));
    chooseMethod(int(Method::Cash));
    if (onMethods)
        focusAfterChoice(m_methods->button(int(Method::Cash)));
}

void TFrmhyfukuan::setUpSingle(bool focusOk)
{
    ui->Ldqczkje->hide();
    ui->panxj->hide();
    ui->panlh->hide();
    propose(ui->LHEdsfje, AmountDue);
    BalanceAfter = StoredBalance + PriorStoredPayment;
    if (focusOk)
        focusAfterChoice(ui->SBSure);
}

void TFrmhyfukuan::setUpCombined()
{
    ui->Ldqczkje->hide();
    ui->panxj->hide();
    ui->panlh->show();
    propose(ui->LHEdsfje, AmountDue);
    focusAfterChoice(ui->LHEDXJJZ);
    if (RefundMode) {
        // The whole refund goes to the card, or in cash to the walk-in customer.
        propose(WalkIn ? ui->LHEDXJJZ : ui->LHEDCZKJZ, AmountDue);
        (WalkIn ? ui->LHEDCZKJZ : ui->LHEDXJJZ)->setText(QStringLiteral("0"));
        ui->LHEDYHKJZ->setText(QStringLiteral("0"));
        return;
    }
    // The card pays what it can, never less than nothing; cash makes up the rest.
    const ExactAmount card = availableToPay();
    if (AmountDue >= card) {
        propose(ui->LHEDCZKJZ, card);
        propose(ui->LHEDXJJZ, AmountDue - card);
    } else {
        propose(ui->LHEDCZKJZ, AmountDue);
        ui->LHEDXJJZ->setText(QStringLiteral("0"));
    }
    ui->LHEDZLJE->setText(QStringLiteral("0"));
    ui->LHEDYHKJZ->setText(QStringLiteral("0"));
}

// ---------------------------------------------------------------- amount rules

std::optional<ExactAmount> TFrmhyfukuan::amountOf(QLineEdit *field, const QString &refusal)
{
    const std::optional<ExactAmount> v = boxAmount(field);
    if (!v)
        ui::showMessage(Numbers::moneyRefusal(field->text(), refusal), QString(), this);
    return v;
}

void TFrmhyfukuan::zeroEmpty(std::initializer_list<QLineEdit *> fields)
{
    for (QLineEdit *f : fields)
        if (f->text().trimmed().isEmpty())
            f->setText(QStringLiteral("0"));
}

void TFrmhyfukuan::edfkjeChange()
{
    zeroEmpty({ui->LHEdsfje, ui->edfkje});
    const std::optional<ExactAmount> paid = amountOf(ui->edfkje, paidRefusal());
    if (!paid)
        return;
    const std::optional<ExactAmount> due = boxAmount(ui->LHEdsfje);
    if (!due)
        return; // the due field's own rule has told the cashier
    ui->Edzlje->setText(fixed2(*paid - *due));
}

void TFrmhyfukuan::LHEDCZKJZChange()
{
    zeroEmpty({ui->LHEdsfje, ui->LHEDCZKJZ, ui->LHEDXJJZ, ui->LHEDYHKJZ});
    const auto due = amountOf(ui->LHEdsfje, dueRefusal());
    if (!due)
        return;
    const auto stored = amountOf(ui->LHEDCZKJZ, storedRefusal());
    if (!stored)
        return;
    if (!amountOf(ui->LHEDXJJZ, cashRefusal()))
        return;
    const auto bank = amountOf(ui->LHEDYHKJZ, bankRefusal());
    if (!bank)
        return;
    const ExactAmount rest = *due - *stored - *bank;
    if (RefundMode) {
        assign(ui->LHEDXJJZ, rest, fixed2(rest));
        return;
    }
    if (rest.sign() > 0)
        assign(ui->LHEDXJJZ, rest, fixed2(rest));
    else
        assign(ui->LHEDXJJZ, ExactAmount(), QStringLiteral("0"));
    const ExactAmount cash = boxAmount(ui->LHEDXJJZ).value_or(ExactAmount());
    assign(ui->LHEDZLJE, *bank + *stored + cash - *due, fixed2(*bank + *stored + cash - *due));
}

void TFrmhyfukuan::LHEDXJJZChange()
{
    zeroEmpty({ui->LHEdsfje, ui->LHEDCZKJZ, ui->LHEDXJJZ, ui->LHEDYHKJZ});
    const auto due = amountOf(ui->LHEdsfje, dueRefusal());
    if (!due)
        return;
    const auto stored = amountOf(ui->LHEDCZKJZ, storedRefusal());
    if (!stored)
        return;
    const auto cash = amountOf(ui->LHEDXJJZ, cashRefusal());
    if (!cash)
        return;
    const auto bank = boxAmount(ui->LHEDYHKJZ);
    if (!bank)
        return; // told by the bank field's own rule
    if (RefundMode)
        assign(ui->LHEDCZKJZ, *due - *cash - *bank, fixed2(*due - *cash - *bank));
    else
        assign(ui->LHEDZLJE, *bank + *cash + *stored - *due, fixed2(*bank + *cash + *stored - *due));
}

// ---------------------------------------------------------------- OK

bool TFrmhyfukuan::checkAmounts()
{
    const std::optional<ExactAmount> due = amountOf(ui->LHEdsfje, dueRefusal());
    if (!due) {
        ui->LHEdsfje->setFocus();
        return false;
    }
    // A pasted minus gets past the key filter: the bill never books a negative payment.
    if (due->sign() < 0) {
        ui::showMessage(dueRefusal(), QString(), this);
        ui->LHEdsfje->setFocus();
        return false;
    }
    if (*due > BillTotal) {
        ui::showMessage(QStringLiteral("已付金额不能大于总金额，请重新输入"), QString(), this);
        ui->LHEdsfje->setFocus();
        return false;
    }
    if (m_method == int(Method::StoredValue)) {
        if (RefundMode && WalkIn) {
            ui::showMessage(WalkInRefusal, QString(), this);
            return false;
        }
        // The due may have been raised after the method was chosen.
        if (!RefundMode && *due > available()) {
            ui::showMessage(QStringLiteral("该客户的储值卡金额不够支付本次消费,请选择\"现金结帐\""), QString(), this);
            return false;
        }
    }
    if (m_method == int(Method::Cash)) {
        const std::optional<ExactAmount> tendered = amountOf(ui->edfkje, paidRefusal());
        if (!tendered || tendered->sign() < 0) {
            if (tendered)
                ui::showMessage(paidRefusal(), QString(), this);
            ui->edfkje->setFocus();
            return false;
        }
    }
    if (m_method != int(Method::Combined))
        return true;
    const std::pair<QLineEdit *, QString> parts[] = {
        {ui->LHEDCZKJZ, storedRefusal()}, {ui->LHEDXJJZ, cashRefusal()}, {ui->LHEDYHKJZ, bankRefusal()}};
    const std::pair<QLineEdit *, QString> labels[] = {
        {ui->LHEDCZKJZ, ui->Lcz->text()}, {ui->LHEDXJJZ, ui->Lxj->text()}, {ui->LHEDYHKJZ, ui->LYH->text()}};
    for (const auto &[field, refusal] : parts)
        if (!amountOf(field, refusal)) {
            field->setFocus();
            return false;
        }
    // A negative part would move money the wrong way (a refund charging the card, a sale
    // paying out through the bank card).
    for (const auto &[field, label] : labels)
        if (boxAmount(field)->sign() < 0) {
            ui::showMessage(label + QStringLiteral("金额不能为负数！"), QString(), this);
            field->setFocus();
            return false;
        }
    return true;
}

void TFrmhyfukuan::SBSureClick()
{
    // The change goes to the customer display on every press; a display that does not
    // answer never keeps the cashier from taking the money.
    try {
        customerdisplay::ShowChange(ui->Edzlje->text().trimmed());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "customer display: %s\n", e.what());
    }
    if (m_method < 0 || !checkAmounts())
        return;

    const ExactAmount due = shownDue();
    if (m_method == int(Method::Combined)) {
        const ExactAmount stored = *boxAmount(ui->LHEDCZKJZ);
        const ExactAmount cash = *boxAmount(ui->LHEDXJJZ);
        const ExactAmount bank = *boxAmount(ui->LHEDYHKJZ);
        if (RefundMode) {
            if (WalkIn && stored.sign() != 0) {
                ui::showMessage(WalkInRefusal, QString(), this);
                ui->LHEDCZKJZ->setText(QStringLiteral("0"));
                return;
            }
            // What goes back is the amount due: its parts must make it up exactly.
            if (stored + cash + bank != due) {
                ui::showMessage(QStringLiteral("退回储值卡+退回现金+退回银行卡金额应等于应退金额"), QString(), this);
                ui->LHEDXJJZ->setFocus();
                return;
            }
            BalanceAfter = StoredBalance + stored + PriorStoredPayment;
        } else {
            if (stored > available()) {
                ui::showMessage(QStringLiteral("您输入的储值卡结帐金额大于该客户的储值卡内金额(") + text(available()) + QStringLiteral(")"),
                                QString(), this);
                propose(ui->LHEDCZKJZ, availableToPay());
                return;
            }
            if (stored + cash + bank < due) {
                ui::showMessage(QStringLiteral("储值卡+现金+银行卡结帐金额仍小于应付金额"), QString(), this);
                ui->LHEDXJJZ->setFocus();
                return;
            }
            // The cash part is what is left of the bill after card and bank: never below 0.
            if (stored + bank > due) {
                ui::showMessage(QStringLiteral("储值卡+银行卡结帐金额不能大于应付金额"), QString(), this);
                ui->LHEDYHKJZ->setFocus();
                return;
            }
            BalanceAfter = StoredBalance - stored + PriorStoredPayment;
        }
    } else if (m_method == int(Method::StoredValue)) {
        BalanceAfter = RefundMode ? StoredBalance + due + PriorStoredPayment : StoredBalance - due + PriorStoredPayment;
    } else {
        BalanceAfter = StoredBalance + PriorStoredPayment;
    }

    if (m_method == int(Method::MerchantScan) && !runMerchantScan())
        return;

    m_result = collectResult();
    accept();
}

bool TFrmhyfukuan::runMerchantScan()
{
    TFrmsk &scan = TFrmsk::instance();
    const orderjournal::For what{RefundMode ? orderjournal::Purpose::Refund : orderjournal::Purpose::Checkout, Card, BillNumber};
    if (scan.runFor(RefundMode ? TFrmsk::refundCaption() : TFrmsk::payCaption(), ui->LHEdsfje->text().trimmed(), what) !=
        QDialog::Accepted)
        return false;
    ScanWallet = scan.PayWallet;
    ScanAmount = scan.amount().trimmed();
    // The provider moved the money: it is kept whatever happens next. The scan dialog's amount
    // is the one it was asked for (its box takes no typing), read to every decimal it has.
    const ExactAmount moved = ExactAmount::fromText(ScanAmount).value_or(shownDue());
    m_scan = checkoutpay::ScanConfirmation{ScanWallet, moved, scan.orderNumber()};
    return true;
}

Money TFrmhyfukuan::availableToPay() const
{
    const ExactAmount balance = available();
    if (balance.sign() <= 0)
        return Money();
    // Nearest ten-thousandth, then one lower when that lies above the balance.
    Money m = Money::fromDouble(balance.toDouble());
    if (ExactAmount(m) > balance)
        m = Money::fromUnits(m.units() - 1);
    return m;
}

ExactAmount TFrmhyfukuan::shownDue() const { return boxAmount(ui->LHEdsfje).value_or(AmountDue); }

checkoutpay::PaymentResult TFrmhyfukuan::collectResult() const
{
    // The bill books the amount due shown at OK, whatever the opener proposed.
    const ExactAmount due = shownDue();
    checkoutpay::PaymentResult r;
    r.method = Method(m_method);
    r.refund = RefundMode;
    r.memo = ui->FKMEMO->text().trimmed();
    r.balanceAfter = BalanceAfter;
    r.paid = due;
    r.tendered = due;
    r.shown = {ui->LHEdsfje->text(), ui->edfkje->text(),   ui->Edzlje->text(),
               ui->LHEDCZKJZ->text(), ui->LHEDXJJZ->text(), ui->LHEDZLJE->text()};
    if (r.method == Method::MerchantScan && m_scan)
        r.shown.due = ScanAmount.isEmpty() ? m_scan->amount.toText() : ScanAmount;
    switch (r.method) {
    case Method::Cash:
        // Cash handed over and the change are stored as shown; the bill books the due.
        r.amounts.cash = due;
        r.tendered = boxAmount(ui->edfkje).value_or(due);
        r.change = boxAmount(ui->Edzlje).value_or(r.tendered - due);
        break;
    case Method::StoredValue:
        r.amounts.stored = due;
        break;
    case Method::CustomerScanWx:
        r.amounts.customerScanWx = due;
        break;
    case Method::CustomerScanAli:
        r.amounts.customerScanAli = due;
        break;
    case Method::BankCard:
        r.amounts.bank = due;
        break;
    case Method::MerchantScan:
        // The bill books the amount the scan took (its order charged it to the nearest fen).
        r.scan = m_scan;
        r.paid = m_scan ? m_scan->amount : due;
        r.tendered = r.paid;
        if (m_scan && m_scan->wallet == QLatin1String("zfb"))
            r.amounts.merchantScanAli = r.paid;
        else
            r.amounts.merchantScanWx = r.paid;
        break;
    case Method::Combined: {
        const ExactAmount stored = boxAmount(ui->LHEDCZKJZ).value_or(ExactAmount());
        const ExactAmount cash = boxAmount(ui->LHEDXJJZ).value_or(ExactAmount());
        const ExactAmount bank = boxAmount(ui->LHEDYHKJZ).value_or(ExactAmount());
        r.amounts.stored = stored;
        r.amounts.bank = bank;
        r.tendered = cash;
        if (RefundMode) {
            r.amounts.cash = cash; // the parts make up the due (checked on OK)
        } else {
            r.amounts.cash = due - stored - bank;
            r.change = boxAmount(ui->LHEDZLJE).value_or(ExactAmount());
        }
        break;
    }
    }
    return r;
}

void TFrmhyfukuan::btnszfkfsClick() { ui::runModal(TFrmSZFKFS::instance()); }

// ---------------------------------------------------------------- keys

bool TFrmhyfukuan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (isEnter(key->key())) {
        guard::run([this] { SBSureClick(); });
        return true;
    }
    if (key->key() == Qt::Key_Escape &&
        (watched == ui->edfkje || watched == ui->LHEDCZKJZ || watched == ui->LHEDZLJE)) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
