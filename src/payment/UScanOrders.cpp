/*
 * Shows the journal's unrecorded and still-open orders, one grid row each, and lets the buttons
 * act on the selected one. Row numbers in the grid are indexes into m_orders, so both are rebuilt
 * together in reload() and selected() can answer with a pointer into the vector. A handler checks
 * the order's state, asks the operator, writes the new state to the journal and reloads, so what
 * is shown comes from the journal. A refund is journaled as an order of its own before it is sent;
 * that entry is how one with a lost answer is found and repeated under the same number.
 */
#include "payment/UScanOrders.h"

#include "payment/busycall.h"
#include "payment/kivexception.h"
#include "payment/orderwatch.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "ui_UScanOrders.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QHeaderView>
#include <QKeyEvent>

using orderjournal::Order;
using orderjournal::State;

TFrmScanOrders::TFrmScanOrders(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmScanOrders>())
{
    ui->setupUi(this);
    // The hint in the form is a template: the first arg fills its lowest-numbered placeholder with
    // the watched hours, the second the next one with the pay code's minutes, so the text follows
    // the constants.
    ui->lblHint->setText(ui->lblHint->text().arg(orderjournal::WatchedHours).arg(orderjournal::PayCodeMinutes));
    // These titles stand in the order of the cells that reload() builds; a column added here needs
    // its cell at the same place there.
    const QStringList titles = {QStringLiteral("订单号"),   QStringLiteral("收款方"), QStringLiteral("金额"), QStringLiteral("用途"),
                                QStringLiteral("会员卡号"), QStringLiteral("单据号"), QStringLiteral("状态"), QStringLiteral("下单时间"),
                                QStringLiteral("对方状态")};
    ui->grdOrders->setColumnCount(int(titles.size()));
    ui->grdOrders->setHorizontalHeaderLabels(titles);
    ui->grdOrders->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui->btnRefund, &QPushButton::clicked, this, guarded([this] { btnRefundClick(); }));
    connect(ui->btnHandled, &QPushButton::clicked, this, guarded([this] { btnHandledClick(); }));
    connect(ui->btnEndWait, &QPushButton::clicked, this, guarded([this] { btnEndWaitClick(); }));
    connect(ui->btnQuery, &QPushButton::clicked, this, guarded([this] { btnQueryClick(); }));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The filter gets the grid's keys before the grid does, which is what lets eventFilter() take
    // some of them away.
    ui->grdOrders->installEventFilter(this);
}

// Only the arrow keys and a click choose another order: Tab and Shift+Tab leave the list for
// the buttons, and Home, End, the page keys and typed characters (which would jump to a row
// beginning with them) do nothing in it.
bool TFrmScanOrders::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->grdOrders && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            break;
        }
        // Typed means a printable first character with no Ctrl, Alt or Meta held: "a" or a blank
        // is swallowed, Ctrl+C still reaches the grid, and Tab passes because its text is a
        // control character.
        const bool typed = !key->text().isEmpty() && key->text().front().isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Defined here because the unique_ptr to the form needs the complete Ui class to delete it, and
// the header only declares that class.
TFrmScanOrders::~TFrmScanOrders() = default;

TFrmScanOrders &TFrmScanOrders::instance() { return instances::get<TFrmScanOrders>(); }

void TFrmScanOrders::setSettings(const scanpay::Settings &settings) { m_settings = settings; }

void TFrmScanOrders::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guard::run([this] { reload(); });
}

// Pointers handed out by selected() before this call are dead after it, since the vector they
// point into is replaced.
void TFrmScanOrders::reload()
{
    // The order chosen stays chosen while it is listed.
    const Order *chosen = selected();
    // The number is copied out now, before the assignment below invalidates what chosen points to.
    const QString chosenNumber = chosen ? chosen->number : QString();
    // Unrecorded orders come before open ones, so when there are any, the default selection of row
    // 0 falls on one of them.
    m_orders = orderjournal::unrecorded();
    for (const Order &o : orderjournal::openOrders())
        m_orders.push_back(o);
    ui->grdOrders->setRowCount(int(m_orders.size()));
    for (int r = 0; r < int(m_orders.size()); ++r) {
        const Order &o = m_orders[size_t(r)];
        QString state = orderjournal::stateWord(o.state);
        // One note at most is added, in this order of precedence: an order no longer watched says
        // only that, even if its wait was ended as well. The last branch speaks for paid orders
        // alone, because openRefund() gives nothing for other states.
        if (orderjournal::mayStillBePaid(o.state) && !o.watched())
            state += QStringLiteral("（已停止自动查询）");
        else if (orderjournal::mayStillBePaid(o.state) && o.waitEnded)
            state += QStringLiteral("（已结束等待）");
        else if (const auto r = openRefund(o))
            state += QStringLiteral("（退款结果未定，退款单号%1）").arg(r->number);
        const QStringList cells = {o.number,
                                   orderjournal::providerName(o.wallet),
                                   orderjournal::yuan(o.fen),
                                   orderjournal::purposeWord(o.what.purpose),
                                   o.what.card,
                                   o.what.billNumber,
                                   state,
                                   o.created, // the watched hours count from it
                                   o.providerState};
        // The table owns its items and deletes the one it replaces, so repeated reloads do not
        // pile them up.
        for (int c = 0; c < int(cells.size()); ++c)
            ui->grdOrders->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Row 0 is the fallback when nothing was chosen or the chosen order has left the list. An
    // order chosen in row 3 that now stands in row 2 is found by its number and selected there.
    int row = 0;
    for (int r = 0; r < int(m_orders.size()); ++r)
        if (m_orders[size_t(r)].number == chosenNumber)
            row = r;
    if (!m_orders.empty())
        ui->grdOrders->selectRow(row);
}

std::optional<Order> TFrmScanOrders::openRefund(const Order &order)
{
    // Other states return without a journal lookup; reload() calls this for each row that got
    // neither of the other notes.
    if (order.state != State::Paid)
        return std::nullopt;
    return orderjournal::openRefund(order.number, order.fen);
}

// The order shown chosen: the selected row (a key that moved only the current cell chose
// nothing).
const Order *TFrmScanOrders::selected() const
{
    const QModelIndexList rows = ui->grdOrders->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    // No selection gives -1 and ends here as null, so every caller tests the pointer before using
    // it.
    if (row < 0 || row >= int(m_orders.size()))
        return nullptr;
    return &m_orders[size_t(row)];
}

void TFrmScanOrders::btnHandledClick()
{
    const Order *o = selected();
    // An order whose fate is open is the program's to ask about while it is watched; past
    // that, the operator settles it with the provider.
    const bool unsettled = o && orderjournal::mayStillBePaid(o->state) && !o->watched();
    // Stops an order the program is still asking about; paid orders and those past the watched
    // hours go on below.
    if (o && orderjournal::mayStillBePaid(o->state) && !unsettled) {
        QString text = QStringLiteral("订单%1的付款结果尚未确定，程序仍在自动查询（自下单起%2小时内），请等待查询结果")
                           .arg(o->number, QString::number(orderjournal::WatchedHours));
        // The extra sentence depends on the counter: the wait can be ended now, or from the moment
        // the code lapses, or nothing is added because the order blocks no new payment.
        if (o->waitEndable())
            text += QStringLiteral("；要让新的扫码收款不再受它阻止，请点“结束等待”");
        else if (o->holdsCounter())
            text += QStringLiteral("；%1之后可以点“结束等待”，让新的扫码收款不再受它阻止")
                        .arg(o->codeLapses().toString(QStringLiteral("HH:mm:ss")));
        ui::showMessage(text, QStringLiteral("提示"), this);
        return;
    }
    // Catches the empty selection too. From here on the order is set and is either paid or
    // unsettled past its watch.
    if (!o || (o->state != State::Paid && !unsettled)) {
        ui::showMessage(QStringLiteral("请选择一笔已付款未入帐的订单"), QStringLiteral("提示"), this);
        return;
    }
    // An unsettled order's question quotes the provider's last status, or the journal's word for
    // the state when the provider gave none.
    QString question = unsettled ? QStringLiteral("订单的付款结果至今未定（%1）。确定已向%2核实，这笔订单已另行处理吗？\n%3")
                                             .arg(o->providerState.isEmpty() ? orderjournal::stateWord(o->state) : o->providerState,
                                                  orderjournal::providerName(o->wallet),
                                                  orderjournal::describe(*o))
                                       : QStringLiteral("确定这笔款项已另行处理吗？\n%1").arg(orderjournal::describe(*o));
    if (const auto r = openRefund(*o))
        question += QStringLiteral("\n退款单号%1的退款结果尚未确认，%2可能已把这笔款项退还给顾客。").arg(r->number, orderjournal::providerName(o->wallet));
    if (!ui::ask(question, QStringLiteral("提示"), this))
        return;
    orderjournal::setState(o->number, State::Handled);
    reload();
}

void TFrmScanOrders::btnEndWaitClick()
{
    const Order *selectedOrder = selected();
    if (!selectedOrder || !orderjournal::mayStillBePaid(selectedOrder->state)) {
        ui::showMessage(QStringLiteral("请选择一笔付款结果未定的订单"), QStringLiteral("提示"), this);
        return;
    }
    // A copy, because the messages and the question below run an event loop in which a finished
    // query may call reload() and replace m_orders.
    const Order o = *selectedOrder;
    const QString provider = orderjournal::providerName(o.wallet);
    // Tested before waitEndable(), so an order that blocks nothing any more is told so instead of
    // being told to wait.
    if (!o.holdsCounter()) {
        ui::showMessage(QStringLiteral("订单%1已不再阻止新的扫码收款，无需结束等待").arg(o.number), QStringLiteral("提示"), this);
        return;
    }
    // Before the customer's code has lapsed, only the provider's own word that it has no such
    // order or that it is not paid lets the counter go; after, any order that is not paid.
    if (!o.waitEndable()) {
        const QString lapses = o.codeLapses().toString(QStringLiteral("HH:mm:ss"));
        const QString text =
            o.customerConfirming()
                ? QStringLiteral("%1显示订单%2的顾客仍在确认付款（%3），顾客的付款码在下单后%4分钟内仍可能付款，%5之前不能结束等待")
                      .arg(provider, o.number, o.providerState, QString::number(orderjournal::PayCodeMinutes), lapses)
                : QStringLiteral("%1还没有答复是否有订单%2，不能结束等待；它在%3之后不再阻止新的扫码收款").arg(provider, o.number, lapses);
        ui::showMessage(text, QStringLiteral("提示"), this);
        return;
    }
    // What the provider last said, and how the customer could still have paid.
    QString word = orderjournal::lastWord(o);
    // The example of a double payment is matched to the provider's last word: a late request when
    // no better is known, a late confirmation, or a late payment of an order reported unpaid.
    QString late = QStringLiteral("例如付款请求迟到");
    if (o.customerConfirming()) {
        word = QStringLiteral("%1最后显示顾客仍在确认付款（%2），下单已超过%3分钟，顾客的付款码已过期")
                   .arg(provider, o.providerState, QString::number(orderjournal::PayCodeMinutes));
        late = QStringLiteral("例如顾客随后确认了付款");
    } else if (o.reportedUnpaid()) {
        late = QStringLiteral("例如顾客随后完成了付款");
    }
    // All six texts go in through one arg call, which replaces the placeholders in a single pass:
    // a "%2" inside the order's description stays as it is.
    const QString question =
        QStringLiteral("结束等待这笔订单吗？\n%1\n%2。结束等待后，它不再阻止同一用途、会员卡号和单据的新扫码收款，"
                       "可以立即重新扫码收款（新的订单号）。\n风险：如果%3其实收到了这笔付款（%4），顾客又为新订单付款，就付了两次款。"
                       "程序仍会查询这笔订单到%5（下单后%6小时），查到已付款会提示，可以在这里退款。")
            .arg(orderjournal::describe(o), word, provider, late, orderjournal::stamp(o.watchEnds()),
                 QString::number(orderjournal::WatchedHours));
    if (!ui::ask(question, QStringLiteral("提示"), this))
        return;
    // No state is written: the order remains open in the journal and only its hold on the counter
    // ends.
    orderjournal::endWait(o.number);
    reload();
}

void TFrmScanOrders::btnRefundClick()
{
    const Order *o = selected();
    if (!o || o->state != State::Paid) {
        ui::showMessage(QStringLiteral("请选择一笔已付款未入帐的订单"), QStringLiteral("提示"), this);
        return;
    }
    // Copied for the same reason as in btnEndWaitClick(): the question may outlive the vector's
    // present contents.
    const Order order = *o;
    if (!ui::ask(QStringLiteral("确定通过%1把这笔款项全额退还给顾客吗？\n%2").arg(orderjournal::providerName(order.wallet), orderjournal::describe(order)),
                 QStringLiteral("提示"), this))
        return;
    const Refund r = refund(order);
    // Tested before the reason, because an open refund carries a reason as well and would
    // otherwise be told as failed.
    if (r.open) {
        // The provider may have paid it back: never told as failed, and never paid back twice.
        ui::showMessage(orderjournal::refundOpen(r.number, QStringLiteral("再点“退款”会以同一退款单号重新发送")) +
                            QStringLiteral("。\n结果确认之前，请不要另行（如用现金）退还顾客，以免退两次款。\n%1\n（%2）")
                                .arg(orderjournal::describe(order), r.why),
                        QStringLiteral("提示"), this);
        // The order itself is still Paid, so its row gets the open-refund note and 退款 can be
        // pressed again.
        reload();
        return;
    }
    if (!r.why.isEmpty()) {
        ui::showMessage(QStringLiteral("退款没有完成：") + r.why, QStringLiteral("提示"), this);
        reload();
        return;
    }
    // Only here does the paid order change state; refund() writes to the refund's own entry.
    orderjournal::setState(order.number, State::Refunded);
    ui::showMessage(QStringLiteral("已退款：") + orderjournal::describe(order), QStringLiteral("提示"), this);
    reload();
}

TFrmScanOrders::Refund TFrmScanOrders::refund(const Order &order)
{
    const scanpay::Settings settings = m_settings.value_or(scanpay::Settings::read(IniFile()));
    const bool wx = order.wallet != QLatin1String("zfb");
    if (wx && !scanpay::wxCertFilesPresent())
        return {QString(), QStringLiteral("微信退款需要证书，请联系软件客服"), false};
    const QString missing = wx ? settings.missingWx() : settings.missingAlipay();
    // The empty number and the false flag say that nothing was journaled or sent, so the caller
    // reports a plain failure.
    if (!missing.isEmpty())
        return {QString(), missing, false};
    const QString refundNo = refundNumber(order);
    // A repeated refund already has its entry. A new one is kept before the request goes out, so a
    // program stopped in mid-request still leaves the number to repeat.
    if (!orderjournal::find(refundNo)) {
        Order r;
        r.number = refundNo;
        r.wallet = order.wallet;
        r.fen = order.fen;
        r.what = order.what;
        r.what.purpose = orderjournal::Purpose::Refund;
        r.refundOf = order.number;
        orderjournal::keep(r);
    }
    // Starts out as done; only a mismatched answer or an exception below replaces it.
    Refund outcome{refundNo, QString(), false};
    busycall::run([&] {
        try {
            if (wx) {
                TKivWXOrderRefundRequest request;
                request.out_trade_no = order.number;
                request.out_refund_no = refundNo;
                // The order's total and the amount to pay back are the same number of fen, which
                // makes the refund a full one: 1250 and 1250 for 12.50 yuan.
                request.total_fee = order.fen;
                request.refund_fee = order.fen;
                request.op_user_id = QStringLiteral("QALMIR");
                const auto answer = scanpay::wxApplication(settings, true).ExecuteTyped<TKivWXOrderRefundResponse>(request);
                // An answer about another refund or amount proves nothing about this one, so the
                // outcome counts as open, not refused.
                if (answer->out_refund_no != refundNo || answer->refund_fee != order.fen)
                    outcome = {refundNo, QStringLiteral("退款应答与所发退款单不符"), true};
            } else {
                TKivTradeRefundRequest request;
                request.out_trade_no = order.number;
                request.out_request_no = refundNo;
                request.refund_amount = order.fen;
                request.refund_reason = QStringLiteral("ZFBTK");
                const auto answer = scanpay::alipayApplication(settings).ExecuteTyped<TKivTradeRefundResponse>(request);
                if (answer->out_trade_no != order.number)
                    outcome = {refundNo, QStringLiteral("退款应答与所发退款单不符"), true};
            }
        } catch (const std::exception &e) {
            // As the scan dialog takes it: an answer that is not the provider's word, or a
            // failure after the request went out, leaves the refund open.
            outcome = {refundNo, scanpay::failureText(e), scanpay::isUncertain(e)};
        }
    });
    if (outcome.open) {
        orderjournal::setState(refundNo, State::Unknown);
    } else if (!outcome.why.isEmpty()) {
        orderjournal::setState(refundNo, State::Closed); // refused: nothing paid back
    } else {
        orderjournal::setState(refundNo, State::Paid);
        orderjournal::setState(refundNo, State::Handled); // paid back, nothing else records it
    }
    return outcome;
}

QString TFrmScanOrders::refundNumber(const Order &order)
{
    const QString prefix = order.wallet == QLatin1String("zfb") ? QStringLiteral("ZFBTK_") : QStringLiteral("WXTK_");
    // A refund of the order whose outcome is open, sent from here or from the scan dialog, goes
    // again under its own number.
    const std::optional<Order> open = orderjournal::openRefund(order.number, order.fen);
    if (open && open->number.startsWith(prefix))
        return open->number;
    // Else the order's own refund number; one the provider refused is followed by a new one.
    QString number = prefix + order.number.section(QLatin1Char('_'), 1);
    // For an order WX_123 the number tried first is WXTK_123. If the journal has it, new numbers
    // are drawn, five at most, so the loop ends in any case.
    for (int tries = 0; tries < 5 && orderjournal::find(number); ++tries)
        number = scanpay::nextOrderNumber(prefix);
    return number;
}

void TFrmScanOrders::btnQueryClick()
{
    // The answer comes later, perhaps after the window was closed; it is then ignored, since the
    // next showing reloads anyway.
    orderwatch::checkOpenOrders(
        this,
        [this](const std::vector<Order> &) {
            if (isVisible())
                reload();
        },
        true);
}
