/*
 * Takes one recharge from the card lookup to the stored record. The opener's values go in through
 * open, showing the dialog runs FormShow, and SBSureClick checks the input, gets a payment word
 * from takePayment and saves inside a transaction. m_taken carries a confirmed scan payment over a
 * failed save; while it is set, card, amount and method are disabled, OK goes straight to saving
 * and leaving asks first. One instance serves all showings, so open and FormShow must reset what
 * the previous one left.
 */
#include "members/Uhyczkxf.h"

#include "ui_Uhyczkxf.h"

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
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSqlQuery>

namespace {

// Compared with the trimmed card, so blanks around the number do not get past the refusal.
const QString WalkInCard = QStringLiteral("000");
const QString NotAnAmount = QStringLiteral("充值金额输入有误,应为数字！");
// The values double as button ids in RGFKFSButtons, so the scan method is recognised by id and its
// caption can change freely.
enum Method { Cash, CustomerWx, CustomerAlipay, MerchantScan, BankCard };

}

TFrmhyczkxf::TFrmhyczkxf(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmhyczkxf>())
{
    ui->setupUi(this);
    QButtonGroup *methods = ui->RGFKFSButtons;
    // Without explicit ids Qt hands out negative ones, and no comparison with Method would match.
    methods->setId(ui->rbCash, Cash);
    methods->setId(ui->rbCustomerWx, CustomerWx);
    methods->setId(ui->rbCustomerAlipay, CustomerAlipay);
    methods->setId(ui->rbMerchantScan, MerchantScan);
    methods->setId(ui->rbBankCard, BankCard);
    ui->SZJSR->lineEdit()->setMaxLength(30);
    ui->CZRQ->setMinimumWidth(ui->CZRQ->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    AmountKeys::install(ui->Edczje);
    // A text pasted longer than the box is refused with the amount's message, never cut.
    textlimit::refuseLongPastes(ui->Edczje, NotAnAmount);

    // Esc closes and Enter confirms from the fields and the payment methods; the two buttons
    // take Enter as a press of their own, so a focused "取消" never takes money.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Lhykh, ui->Edczje, ui->SZJSR, ui->edbz, ui->SBSure, ui->But_findcancel})
        w->installEventFilter(this);
    for (QAbstractButton *radio : methods->buttons())
        radio->installEventFilter(this);
    // textChanged also fires for setText, so open and btnfinxfhyClick only have to set the card to
    // get the lookup.
    connect(ui->Lhykh, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { LhykhChange(); }));
    connect(ui->btnfinxfhy, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnfinxfhyClick(); }));
    connect(ui->SBSure, &QPushButton::clicked, this, datafailure::guarded(this, [this] { SBSureClick(); }));
    // reject is virtual, so this press reaches the override below and its question about an
    // unsaved payment.
    connect(ui->But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where Ui::TFrmhyczkxf is a complete type, which unique_ptr needs to delete it.
TFrmhyczkxf::~TFrmhyczkxf() = default;

TFrmhyczkxf &TFrmhyczkxf::instance() { return instances::get<TFrmhyczkxf>(); }

int TFrmhyczkxf::open(const Preset &preset)
{
    TFrmhyczkxf &d = instance();
    // The card is looked up even when it is the last one: its balance may have changed.
    if (d.ui->Lhykh->text() == preset.card)
        datafailure::runGuarded(&d, [&d] { d.LhykhChange(); });
    else
        d.ui->Lhykh->setText(preset.card);
    // Must be set before the dialog shows: FormShow calls holdPayment(false), which reads it to
    // decide whether the card box may be enabled.
    d.m_newMember = preset.newMember;
    d.m_save = preset.save;
    // Cleared at each opening, so a cancelled dialog does not report the recharge of an earlier
    // one.
    d.m_saved.reset();
    d.ui->Lhykh->setEnabled(!preset.newMember);
    d.ui->btnfinxfhy->setEnabled(!preset.newMember);
    // Has to follow the card: the lookup writes the name and balance itself and clears both for a
    // card it does not find, as happens with a new member not stored yet.
    if (!preset.name.isEmpty()) {
        d.ui->lhyxm->setText(QStringLiteral("会员姓名：") + preset.name);
        d.ui->PLHYXM->setVisible(true);
    }
    if (!preset.balance.isEmpty())
        d.ui->Lknje->setText(preset.balance);
    d.ui->Edczje->setText(preset.amount);
    // FormShow passes these two to the handler list, so they too must be in place before runModal.
    d.OperatorName = preset.operatorName;
    d.LockHandler = preset.lockHandler;
    return ui::runModal(d);
}

QString TFrmhyczkxf::amountText() const { return ui->Edczje->text().trimmed(); }

void TFrmhyczkxf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event from the window system, as when a minimised window is restored, must not run
    // FormShow: that would drop m_taken and reset the date and method in the middle of an entry.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

// Returning true consumes the key, so neither the focused button nor QDialog's default button acts
// on the same press and starts a second save.
bool TFrmhyczkxf::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (watched == ui->But_findcancel) {
                reject();
                return true;
            }
            datafailure::runGuarded(this, [this] { SBSureClick(); });
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmhyczkxf::FormShow()
{
    holdPayment(false);
    m_taken.reset();
    ui->CZRQ->setDate(Clock::today());
    // The buttons keep their last choice between showings, so without this a recharge could start
    // on the previous one's method.
    ui->rbCash->setChecked(true);
    datafailure::run([this] { ui->SZJSR->reload(OperatorName, LockHandler); }, this);
    loadHistory(true);
    (ui->Lhykh->text().trimmed().isEmpty() ? ui->Lhykh : ui->Edczje)->setFocus();
}

// Runs at each change of the text and wants the whole card: while "1001" is being typed, "100"
// shows a name only if that is a card itself. A failed query leaves found false, so the old name
// and balance are cleared just as for an unknown card.
void TFrmhyczkxf::LhykhChange()
{
    const QString card = ui->Lhykh->text().trimmed();
    bool found = false;
    datafailure::run(
        [&] {
            QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYname, PeoHYczje FROM HYXX WHERE PeoHYcode = ?"), {card});
            if (q.next()) {
                found = true;
                ui->lhyxm->setText(QStringLiteral("会员姓名：") + q.value(0).toString());
                ui->Lknje->setText(Numbers::plainText(q.value(1).toDouble()));
            }
        },
        this);
    if (!found) {
        ui->lhyxm->clear();
        ui->Lknje->clear();
    }
    ui->PLHYXM->setVisible(found);
    // The card primed before the dialog shows: its history comes once, with the showing.
    if (isVisible())
        loadHistory(false);
}

// The left join keeps recharges whose card has no HYXX row, with an empty name. FormShow asks for
// the handler column; the reload after a card change leaves it out.
void TFrmhyczkxf::loadHistory(bool withHandler)
{
    const QString sql =
        QStringLiteral("SELECT c.ID AS ID, c.充值日期 AS 充值日期, c.会员卡号 AS 会员卡号, m.PeoHYname AS 会员姓名, "
                       "c.充值金额 AS 充值金额, c.付款方式 AS 付款方式, ") +
        (withHandler ? QStringLiteral("c.经手人 AS 经手人, ") : QString()) +
        QStringLiteral("c.备注 AS 备注 FROM hycz c LEFT JOIN HYXX m ON c.会员卡号 = m.PeoHYcode "
                       "WHERE c.会员卡号 = ? ORDER BY c.ID DESC");
    ListGrid *grid = ui->DBGridEh1;
    if (!datafailure::run([&] { grid->load(sql, {ui->Lhykh->text().trimmed()}); }, this)) {
        // Otherwise the previous card's recharges would stay listed under the new card.
        grid->clear();
        return;
    }
    grid->setColumnHidden(QStringLiteral("ID"), true);
    if (grid->hasRows())
        grid->setFooterSum(grid->column(QStringLiteral("充值金额")));
    grid->fitColumns();
}

void TFrmhyczkxf::btnfinxfhyClick()
{
    // Picking the card already in the box changes no text, so no lookup follows.
    if (const auto card = TFrmfindhy::pickMember())
        ui->Lhykh->setText(*card);
}

std::optional<QString> TFrmhyczkxf::takePayment(Money amount)
{
    // With no button checked, chosen is null and its id is -1, which is not MerchantScan, so the
    // cash caption is returned.
    QAbstractButton *chosen = ui->RGFKFSButtons->checkedButton();
    if (ui->RGFKFSButtons->id(chosen) != MerchantScan)
        return chosen ? chosen->text() : ui->rbCash->text();
    TFrmsk &scan = TFrmsk::instance();
    // The pay caption always: a refund may have left its own.
    const orderjournal::For what{orderjournal::Purpose::Recharge, ui->Lhykh->text().trimmed(), QString()};
    if (scan.runFor(TFrmsk::payCaption(), amount.toText(), what) != QDialog::Accepted)
        return std::nullopt;
    // The scan stores the wallet that paid instead of the button's caption; a wallet other than
    // "zfb" is recorded as WeChat.
    return scan.PayWallet == QLatin1String("zfb") ? QStringLiteral("商家扫码支付宝") : QStringLiteral("商家扫码微信");
}

void TFrmhyczkxf::holdPayment(bool held)
{
    // While a taken payment waits to be saved, what was paid cannot change.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Edczje, ui->RGFKFS})
        w->setEnabled(!held);
    // A new member's card is fixed whatever happens.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Lhykh, ui->btnfinxfhy})
        w->setEnabled(!held && !m_newMember);
}

void TFrmhyczkxf::SBSureClick()
{
    TakenPayment payment;
    // Checks are skipped on a retry as well, since a refusal now would leave the money taken with
    // no record.
    if (m_taken) {
        payment = *m_taken;
    } else {
        const QString card = ui->Lhykh->text().trimmed();
        const auto refuse = [this](const QString &text, QWidget *focus = nullptr) {
            ui::showMessage(text, QString(), this);
            if (focus)
                focus->setFocus();
        };
        // Tested untrimmed: an empty box asks for a member, while blanks alone go on to the
        // card.isEmpty() test and get the "not registered" message.
        if (ui->Lhykh->text().isEmpty())
            return refuse(QStringLiteral("请先选择需要储值的会员！"), ui->Lhykh);
        if (card == WalkInCard)
            return refuse(QStringLiteral("该会员为系统默认的无卡客户,不能储值！"));
        if (card.isEmpty() ||
            (!m_newMember && !db::scalar(QStringLiteral("SELECT 1 FROM HYXX WHERE PeoHYcode = ?"), {card}).isValid()))
            return refuse(QStringLiteral("您输入的会员卡号尚未登记，请重新输入或查找会员！"), ui->Lhykh);
        // Read once: the amount recorded, booked, printed and asked of a scan is this one. A
        // bar code scanned or pasted into the box is no amount.
        const std::optional<Money> amount = recharge::amountOf(ui->Edczje->text());
        if (!amount)
            return refuse(recharge::amountRefusal(ui->Edczje->text()), ui->Edczje);
        // Text that is no amount was refused above with its own reason; this catches zero and
        // negative amounts, which do parse.
        if (*amount <= Money())
            return refuse(QStringLiteral("充值金额请输入大于0的数值"), ui->Edczje);
        // The balance it makes must stay an amount too; one that already is not (an older
        // file) is mended in the member editor first.
        const double balance = recharge::storedBalance(card);
        // Must come before takePayment, so that a scan does not take money for a balance that
        // cannot be stored.
        switch (recharge::fits(balance, *amount)) {
        case recharge::Fit::Fits:
            break;
        case recharge::Fit::BalanceBeyond:
            return refuse(recharge::balanceBeyondText(balance));
        case recharge::Fit::SumBeyond:
            return refuse(recharge::sumBeyondText(), ui->Edczje);
        }
        // The box now shows the parsed amount, which is also what amountText gives the opener
        // after OK.
        ui->Edczje->setText(amount->toText());
        const std::optional<QString> word = takePayment(*amount);
        if (!word)
            return; // no money taken: nothing stored, the dialog stays open
        payment = {card, *amount, *word};
        // Set before the save is tried, so the catch below finds it. If a scan of 100 is confirmed
        // and the save fails, the next OK reuses the card, the 100, the wallet word and the order
        // number from m_taken. Other methods are not held: after a failed save their fields stay
        // editable and the next OK checks them afresh.
        if (ui->RGFKFSButtons->checkedId() == MerchantScan) {
            payment.scanOrder = TFrmsk::instance().orderNumber();
            m_taken = payment;
            holdPayment(true);
        }
    }
    // Card, amount and word come from the payment, but date, handler and note are read from the
    // fields at each OK, so the operator can still correct those before a retry.
    const recharge::Record record{ui->CZRQ->date(), payment.card, payment.amount, ui->SZJSR->currentText().trimmed(), payment.word,
                                  ui->edbz->text().trimmed()};
    try {
        // The save, and the scan order that paid it marked recorded in the same transaction.
        db::Transaction tx;
        m_saved = m_save ? m_save(record) : recharge::save(record);
        if (!payment.scanOrder.isEmpty())
            orderjournal::markRecorded(tx, payment.scanOrder);
        tx.commit();
    } catch (const AppError &e) {
        // m_saved is assigned before the commit, so a failing markRecorded or commit would
        // otherwise leave saved() reporting a recharge that was not stored.
        m_saved.reset();
        if (m_taken)
            datafailure::report(e, this,
                                takenpayment::saveFailed(payment.word, payment.amount.toDouble(), QStringLiteral("充值记录"),
                                                         QStringLiteral("确定")));
        else
            datafailure::report(e, this);
        return;
    }
    // Only after the commit: released earlier, a failed save would forget the scan and the next OK
    // would ask for the money again.
    m_taken.reset();
    holdPayment(false);
    accept();
}

// Answering no returns with the dialog open and m_taken intact, so OK can still save. Answering
// yes gives the payment up here, and a later showing starts without it.
void TFrmhyczkxf::reject()
{
    if (m_taken) {
        const QString question = takenpayment::leaveUnsaved(m_taken->word, m_taken->amount.toDouble(), QStringLiteral("充值记录"));
        if (!ui::ask(question, QString(), this))
            return;
        m_taken.reset();
        holdPayment(false);
    }
    QDialog::reject();
}
