// The member repayment dialog "会员还款".
#include "members/UHK.h"

#include "ui_UHK.h"

#include "goods/amountkeys.h"
#include "members/UfindHY.h"
#include "members/datafailure.h"
#include "members/takenpayment.h"
#include "payment/UWxZfbSK.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/storednumber.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QButtonGroup>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSqlQuery>

namespace {

using memberrepayment::Side;

// Ids given to the payment radio buttons in the constructor. Only MerchantScan is treated apart
// later on: it runs the scan dialog and is barred for payouts. The others just supply their button
// text as the payment word.
enum Method { Cash, CustomerWx, CustomerAlipay, MerchantScan, BankCard };

// These two captions are also the state of the button: btnqbhqClick() compares the text with
// PayAll to decide whether to tick or untick, so the button must show exactly one of them.
const QString PayAll = QStringLiteral("全部还清");
const QString UnpayAll = QStringLiteral("取消全部还清");
const QString AmountNotNumber = QStringLiteral("还款金额输入有误,应为数字！");
// Name of the tick column in the bill list. The grid finds the column by this text, so it has to
// match the column name that billsStatement() yields.
const QString Tick = QStringLiteral("是否还款");

// A debt as the bill stores it, to every decimal it holds.
ExactAmount debtOf(const QVariant &v) { return ExactAmount::fromDouble(v.toDouble()); }

}

TFrmHK::TFrmHK(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmHK>())
{
    ui->setupUi(this);
    QButtonGroup *methods = ui->RGFKFSButtons;
    // Explicit ids are needed because takePayment() and btnbcClick() compare the checked id with
    // the enum. Left alone, QButtonGroup hands out negative ids of its own.
    methods->setId(ui->rbCash, Cash);
    methods->setId(ui->rbCustomerWx, CustomerWx);
    methods->setId(ui->rbCustomerAlipay, CustomerAlipay);
    methods->setId(ui->rbMerchantScan, MerchantScan);
    methods->setId(ui->rbBankCard, BankCard);
    ui->SZJSR->lineEdit()->setMaxLength(20);
    // Sized for the longer caption, so switching between the two texts neither clips the button
    // nor shifts the layout.
    ui->btnqbhq->setMinimumWidth(ui->btnqbhq->fontMetrics().horizontalAdvance(UnpayAll) + 24);
    ui->HKRQ->setMinimumWidth(ui->HKRQ->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    AmountKeys::install(ui->hkje);
    textlimit::refuseLongPastes(ui->hkje, AmountNotNumber); // a longer paste is refused, never cut
    ui->hkje->installEventFilter(this); // after the key filter, so it sees every key first
    ui->hyKH->installEventFilter(this);

    connect(ui->hyKH, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { hyKHChange(); }));
    connect(ui->EDHDLX, &QComboBox::currentIndexChanged, this, datafailure::guarded(this, [this] { EDHDLXChange(); }));
    connect(ui->btnfinxfhy, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnfinxfhyClick(); }));
    // The column is compared by name at click time, so the handler knows whether the tick box
    // itself was hit or another cell of the row.
    connect(ui->DBqkhk, &QAbstractItemView::clicked, this, datafailure::guarded(this, [this](const QModelIndex &i) {
                DBqkhkCellClick(i.row(), i.column() == ui->DBqkhk->column(Tick));
            }));
    connect(ui->btnqbhq, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnqbhqClick(); }));
    connect(ui->btnbc, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnbcClick(); }));
    connect(ui->But_findcancel, &QPushButton::clicked, this, &TFrmHK::reject);
}

TFrmHK::~TFrmHK() = default;

TFrmHK &TFrmHK::instance() { return instances::get<TFrmHK>(); }

// The dialog is a shared instance, so values from the last opening are still there. The mode,
// operator and lock flag must be set before runModal(), because FormShow() reads them when the
// window appears.
int TFrmHK::open(const QString &card, const QString &operatorName, bool lockHandler)
{
    TFrmHK &d = instance();
    d.setCard(card);
    d.RepayMode = QStringLiteral("1");
    d.OperatorName = operatorName;
    d.LockHandler = lockHandler;
    return ui::runModal(d);
}

void TFrmHK::setCard(const QString &card)
{
    // setText() with an unchanged text emits no textChanged, so the handler is called directly
    // here. With a different card the signal does the same work.
    if (ui->hyKH->text() == card)
        datafailure::runGuarded(this, [this] { hyKHChange(); }); // its bills may have changed
    else
        ui->hyKH->setText(card);
}

QString TFrmHK::card() const { return ui->hyKH->text().trimmed(); }

Side TFrmHK::side() const { return ui->EDHDLX->currentIndex() == 0 ? Side::Sale : Side::Return; }

void TFrmHK::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Resetting the form then would wipe what the operator has entered.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

void TFrmHK::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormClose(); });
}

bool TFrmHK::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == ui->hyKH || watched == ui->hkje)) {
        const int pressed = static_cast<QKeyEvent *>(event)->key();
        // Returning true consumes the key, so Enter in these two boxes never reaches QDialog,
        // which would otherwise press its default button.
        if (pressed == Qt::Key_Return || pressed == Qt::Key_Enter) {
            // Enter goes on from the card to the amount, and from the amount to the date.
            (watched == ui->hyKH ? static_cast<QWidget *>(ui->hkje) : ui->HKRQ)->setFocus();
            return true;
        }
    }
    if (watched == ui->hkje && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The amount follows the ticks until the operator types over it.
        if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            AutoAmount = ui->hkje->text().isEmpty();
    }
    return QDialog::eventFilter(watched, event);
}

// Empties the box and hands it back to the ticks: with AutoAmount on, the next row clicked adds
// its debt to the amount.
void TFrmHK::clearAmount()
{
    ui->hkje->clear();
    AutoAmount = true;
}

void TFrmHK::FormShow()
{
    holdPayment(false);
    m_taken.reset();
    ui->btnqbhq->setText(PayAll);
    {
        // Signals are blocked so that EDHDLXChange() does not run: it would put "0" in the amount
        // and load the bills an extra time. Its other effect, enabling the merchant scan, is
        // therefore done by hand below.
        const QSignalBlocker block(ui->EDHDLX);
        ui->EDHDLX->setCurrentIndex(0);
    }
    ui->rbMerchantScan->setEnabled(true);
    ui->rbCash->setChecked(true);
    clearAmount();
    if (RepayMode == QLatin1String("1"))
        ui->EDHKDH->setText(memberrepayment::RepaymentNumber(Clock::today()));
    ui->HKRQ->setDate(Clock::today());
    ui->SZJSR->reload(OperatorName, LockHandler);
    ui->BZ->clear();
    // Comes after the side has been set back to index 0, since the bill query depends on side().
    loadBills();
    (card().isEmpty() ? ui->hyKH : ui->hkje)->setFocus();
}

void TFrmHK::FormClose()
{
    // No tick outlives the dialog, of either kind.
    memberrepayment::clearTicks();
}

// Runs on every change of the card text, so also while a number is still being typed. Until the
// text matches a member code exactly, the name and the list stay empty. The amount is cleared
// first, so that a sum worked out for one member is not carried over to another.
void TFrmHK::hyKHChange()
{
    clearAmount();
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {card()});
    if (!q.next()) {
        ui->hyxm->clear();
        ui->DBqkhk->clear();
        return;
    }
    ui->hyxm->setText(QStringLiteral("会员姓名：") + q.value(0).toString());
    loadBills();
}

void TFrmHK::EDHDLXChange()
{
    ui->hkje->setText(QStringLiteral("0"));
    // The merchant scan collects money: a payout to the member cannot go through it.
    const bool payout = side() == Side::Return;
    // Cash is chosen before the scan button is disabled, because disabling a checked radio button
    // does not uncheck it.
    if (payout && ui->rbMerchantScan->isChecked())
        ui->rbCash->setChecked(true);
    ui->rbMerchantScan->setEnabled(!payout);
    loadBills();
}

void TFrmHK::loadBills()
{
    // Ticks belong to the list the operator sees now.
    memberrepayment::clearTicks();
    ui->btnqbhq->setText(PayAll);
    showBills();
}

// Reloads the list without touching the stored ticks. btnqbhqClick() relies on this to show the
// ticks it has just set, whereas loadBills() would clear them first.
void TFrmHK::showBills()
{
    ListGrid *grid = ui->DBqkhk;
    grid->load(memberrepayment::billsStatement(side()), {card()});
    grid->setColumnHidden(QStringLiteral("id"), true);
    // Hides this column and all columns after it. If it were column 8 of 11, columns 8, 9 and 10
    // would go. A negative index, for a column not found, skips the loop. Hidden values can still
    // be read, as btnbcClick() does.
    for (int c = grid->column(QStringLiteral("欠款金额1")); c >= 0 && c < grid->listModel()->fieldCount(); ++c)
        grid->setColumnHidden(c, true);
    const int tick = grid->column(Tick);
    grid->setCheckColumn(tick, false); // the click handler ticks, so every click counts once
    grid->setDefaultWidths({{1, 64}, {2, 100}, {3, 150}, {4, 100}, {5, 100}, {6, 100}, {7, 200}});
    grid->applyDefaultWidths();
    if (grid->hasRows()) {
        grid->setFooterText(tick, QStringLiteral("合计"));
        for (const char *field : {"欠款金额", "总金额", "已付金额"})
            grid->setFooterSum(grid->column(QString::fromUtf8(field)));
        grid->setSortMarker(grid->column(QStringLiteral("欠款金额")), Qt::DescendingOrder);
    }
}

void TFrmHK::btnfinxfhyClick()
{
    if (const auto picked = TFrmfindhy::pickMember())
        ui->hyKH->setText(*picked);
}

bool TFrmHK::ticked(int row) const { return ui->DBqkhk->value(row, Tick).toInt() != 0; }

// Writes the tick to the store by bill id first and then to the grid cell, so both agree without a
// reload. If the first call throws, the cell keeps its old value.
void TFrmHK::setTick(int row, bool on)
{
    memberrepayment::setTick(ui->DBqkhk->value(row, QStringLiteral("id")).toLongLong(), on);
    ui->DBqkhk->listModel()->setValue(row, ui->DBqkhk->column(Tick), on ? 1 : 0);
}

// While AutoAmount is on, a click anywhere in the row flips its tick and moves the amount by that
// debt. From an empty box, ticking 30.5 shows 30.5, ticking 20 shows 50.5, and unticking the first
// leaves 20.
void TFrmHK::DBqkhkCellClick(int row, bool onTick)
{
    ListGrid *grid = ui->DBqkhk;
    if (!grid->isEnabled() || row < 0 || row >= grid->rowCount())
        return;
    if (!AutoAmount) {
        // The amount is the operator's own: only the tick box itself changes the tick.
        if (onTick)
            setTick(row, !ticked(row));
        return;
    }
    ExactAmount amount;
    if (!ui->hkje->text().trimmed().isEmpty()) {
        const std::optional<ExactAmount> shown = boxAmount();
        // An unreadable amount stops the click before the tick changes, so the ticks and the
        // amount cannot drift apart.
        if (!shown) {
            ui::showMessage(Numbers::moneyRefusal(ui->hkje->text(), AmountNotNumber), QString(), this);
            return;
        }
        amount = *shown;
    }
    const bool now = !ticked(row);
    setTick(row, now);
    const ExactAmount debt = debtOf(grid->value(row, QStringLiteral("欠款金额")));
    showAmount(now ? amount + debt : amount - debt);
}

void TFrmHK::showAmount(const ExactAmount &amount) { storednumber::showAmount(ui->hkje, amount); }

std::optional<ExactAmount> TFrmHK::boxAmount() const
{
    // The sum of the debts the dialog proposed, while the box still shows it: a bill paid
    // whole is paid to the last decimal it owes, more than a typed amount may have.
    if (const std::optional<ExactAmount> shown = storednumber::shownAmount(ui->hkje))
        return shown;
    const std::optional<double> typed = Numbers::parseMoney(ui->hkje->text());
    if (!typed)
        return std::nullopt;
    return ExactAmount(Money::fromDouble(*typed));
}

void TFrmHK::btnqbhqClick()
{
    // The amount set below comes from the bills, so later clicks on rows may go on adjusting it.
    AutoAmount = true;
    ListGrid *grid = ui->DBqkhk;
    if (!grid->hasRows()) {
        ui::showMessage(QStringLiteral("表格记录为空，选中的会员没有欠款"), QString(), this);
        return;
    }
    const bool payAll = ui->btnqbhq->text() == PayAll;
    ExactAmount owed;
    for (int r = 0; r < grid->rowCount(); ++r)
        owed += debtOf(grid->value(r, QStringLiteral("欠款金额")));
    // Ticks or unticks the bills of this card and side in the store. The reload that follows
    // brings the new ticks into the grid.
    memberrepayment::setTicks(card(), side(), payAll);
    showBills();
    if (payAll)
        showAmount(owed);
    else
        ui->hkje->setText(QStringLiteral("0"));
    ui->btnqbhq->setText(payAll ? UnpayAll : PayAll);
}

// Returns the payment word to record, or nullopt when the scan dialog was not accepted. Only the
// merchant scan collects anything here; for the other methods the button text is enough. With no
// button checked the id is -1, so the cash word is used.
std::optional<QString> TFrmHK::takePayment(const ExactAmount &amount)
{
    QAbstractButton *chosen = ui->RGFKFSButtons->checkedButton();
    const int method = ui->RGFKFSButtons->id(chosen);
    if (method != MerchantScan)
        return chosen ? chosen->text() : memberrepayment::cashWord();
    TFrmsk &scan = TFrmsk::instance();
    // The pay caption always: a refund may have left its own.
    if (scan.runFor(TFrmsk::payCaption(), amount.toText(), {orderjournal::Purpose::Repayment, card(), QString()}) !=
        QDialog::Accepted)
        return std::nullopt;
    return scan.PayWallet == QLatin1String("zfb") ? QStringLiteral("商家扫码支付宝") : QStringLiteral("商家扫码微信");
}

void TFrmHK::holdPayment(bool held)
{
    // While a taken payment waits to be saved, what was paid and for which bills cannot change.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->hyKH, ui->btnfinxfhy, ui->hkje, ui->btnqbhq, ui->EDHDLX, ui->RGFKFS,
                                                       ui->DBqkhk})
        w->setEnabled(!held);
}

// Collects the ticked bills, checks the amount, takes the payment and then saves. The dialog
// closes only after a successful save; every earlier return leaves it open.
void TFrmHK::btnbcClick()
{
    ListGrid *grid = ui->DBqkhk;
    ExactAmount owedTicked;
    QList<qint64> bills;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (!ticked(r))
            continue;
        owedTicked += debtOf(grid->value(r, QStringLiteral("欠款金额1")));
        bills << grid->value(r, QStringLiteral("id")).toLongLong();
    }
    TakenPayment payment;
    // A scan payment whose save failed is used again, so a second press retries only the save and
    // does not charge the member twice. The ticks are still the same because holdPayment() has
    // disabled the list, while date, handler and note can still be changed.
    if (m_taken) {
        payment = *m_taken;
    } else {
        const std::optional<ExactAmount> typed = boxAmount();
        // Nothing is repaid with nothing: an amount of 0 or below is no amount.
        if (!typed || typed->sign() <= 0) {
            ui::showMessage(Numbers::amountRefusal(ui->hkje->text(), AmountNotNumber), QString(), this);
            ui->hkje->setFocus();
            return;
        }
        const ExactAmount amount = *typed;
        // With no bill ticked the sum stays zero, so this also catches an empty selection.
        if (owedTicked.sign() == 0) {
            ui::showMessage(QStringLiteral("请勾取需要还款的单据"), QString(), this);
            return;
        }
        // A part payment is allowed, an overpayment is not. The absolute value lets a negative
        // total work too: with -80 ticked, 80 passes and 80.01 is refused.
        if (amount > owedTicked.abs()) {
            ui::showMessage(QStringLiteral("您输入的还款金额大于已勾取记录的累计欠款金额，请重新输入还款金额"), QString(), this);
            return;
        }
        if (side() == Side::Return && ui->RGFKFSButtons->checkedId() == MerchantScan) {
            ui::showMessage(QStringLiteral("付退货余款不能使用商家扫码收款，请选择其他付款方式"), QString(), this);
            return;
        }
        const std::optional<QString> word = takePayment(amount);
        if (!word)
            return; // no money taken: nothing written, the dialog stays open
        payment = {amount, *word};
        // Only a scan payment is kept for a retry. For the other methods m_taken stays empty, and
        // another press goes through all the checks again.
        if (ui->RGFKFSButtons->checkedId() == MerchantScan) {
            payment.scanOrder = TFrmsk::instance().orderNumber();
            m_taken = payment;
            holdPayment(true);
        }
    }
    memberrepayment::Repayment r;
    r.number = ui->EDHKDH->text();
    r.card = card();
    r.side = side();
    r.amount = payment.amount;
    r.word = payment.word;
    r.date = ui->HKRQ->date();
    r.handler = ui->SZJSR->handler();
    r.note = ui->BZ->text().trimmed();
    r.scanOrder = payment.scanOrder;
    try {
        memberrepayment::repay(r, bills);
    } catch (const AppError &e) {
        // With a scan payment held, the report also names the payment word and amount, since the
        // money has been taken but the record is not saved. m_taken stays set for the next press.
        if (m_taken)
            datafailure::report(e, this,
                                takenpayment::saveFailed(payment.word, payment.amount.toDouble(), QStringLiteral("还款记录"),
                                                         QStringLiteral("还款")));
        else
            datafailure::report(e, this);
        return;
    }
    m_taken.reset();
    holdPayment(false);
    ui::showMessage(QStringLiteral("还款成功"), QString(), this);
    accept();
}

// Reached from the cancel button and, through QDialog, from Escape and the window's close button.
// A held payment is given up only after the operator confirms; otherwise the dialog stays open
// with it intact.
void TFrmHK::reject()
{
    if (m_taken) {
        const QString question = takenpayment::leaveUnsaved(m_taken->word, m_taken->amount.toDouble(), QStringLiteral("还款记录"));
        if (!ui::ask(question, QString(), this))
            return;
        m_taken.reset();
        holdPayment(false);
    }
    datafailure::runGuarded(this, [] { memberrepayment::clearTicks(); });
    ui->btnqbhq->setText(PayAll);
    QDialog::reject();
}
