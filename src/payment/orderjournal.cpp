/*
 * Writes and reads the journal's rows and answers, from a row, whether an order may still be paid
 * and whether it holds the counter. A row starts in keep as sent, moves on through setState or
 * markRecorded, and comes back through select and read as an Order. The moves are guarded in SQL:
 * the UPDATE names the states it may start from, so a late answer matches no row instead of
 * overwriting a settled one. States and purposes are stored as the words of stateWord and
 * purposeWord, and times as text that sorts by date. The counter rules work on the loaded Order
 * and the program's clock, without another query.
 */
#include "payment/orderjournal.h"

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"

#include <QSqlQuery>

namespace orderjournal {

namespace {

// read takes these by position, so a column added or moved here must be moved there too.
const QString columns =
    QStringLiteral("ID, 订单号, 收款方, 金额分, 用途, 会员卡号, 单据号, 状态, 对方状态, 原订单号, 创建时间, 更新时间, 已提示, 已结束等待");

// Fixed width with the largest unit first, so comparing two stamps as text compares the moments.
// The watch limits in SQL and in Order::watched rely on this.
const QString stampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString now() { return stamp(Clock::now()); }

// The making time from which an order is watched.
QString watchedSince() { return Clock::now().addSecs(-qint64(WatchedHours) * 3600).toString(stampFormat); }

QString table() { return QString::fromLatin1(Table); }

// An empty text, never NULL: the lookups compare with "=".
QString text(const QString &t) { return t.isNull() ? QStringLiteral("") : t; }

// Finds the purpose by trying each one's word; a word none of them has is read as a checkout.
Purpose purposeOf(const QString &word)
{
    for (Purpose p : {Purpose::Checkout, Purpose::Recharge, Purpose::Repayment, Purpose::Refund})
        if (purposeWord(p) == word)
            return p;
    return Purpose::Checkout;
}

Order read(const QSqlQuery &q)
{
    Order o;
    o.id = q.value(0).toLongLong();
    o.number = q.value(1).toString();
    o.wallet = q.value(2).toString();
    o.fen = q.value(3).toLongLong();
    o.what.purpose = purposeOf(q.value(4).toString());
    o.what.card = q.value(5).toString();
    o.what.billNumber = q.value(6).toString();
    o.state = stateOf(q.value(7).toString());
    o.providerState = q.value(8).toString();
    o.refundOf = q.value(9).toString();
    o.created = q.value(10).toString();
    o.updated = q.value(11).toString();
    o.offered = q.value(12).toBool();
    o.waitEnded = q.value(13).toBool(); // NULL in a row older than the column: not ended
    return o;
}

// The condition goes into the SQL text as it is, so callers pass fixed text with "?" and bind the
// data through values, in the order of the marks.
std::vector<Order> select(const QString &where, const QVariantList &values)
{
    std::vector<Order> out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, table(), where), values);
    while (q.next())
        out.push_back(read(q));
    return out;
}

// The same three states as mayStillBePaid; the two must change together. The queries below write
// three marks for them by hand, so a fourth word would shift each value bound after it.
QVariantList openWords()
{
    return {stateWord(State::Sent), stateWord(State::Waiting), stateWord(State::Unknown)};
}

}

// These words are stored and compared in SQL as well as shown; with a changed word, rows already
// written would no longer match.
QString purposeWord(Purpose purpose)
{
    switch (purpose) {
    case Purpose::Checkout:
        return QStringLiteral("结帐");
    case Purpose::Recharge:
        return QStringLiteral("充值");
    case Purpose::Repayment:
        return QStringLiteral("还款");
    case Purpose::Refund:
        return QStringLiteral("退款");
    }
    return QString();
}

QString stateWord(State state)
{
    switch (state) {
    case State::Sent:
        return QStringLiteral("已发送");
    case State::Waiting:
        return QStringLiteral("等待付款");
    case State::Unknown:
        return QStringLiteral("结果未知");
    case State::Paid:
        return QStringLiteral("已付款未入帐");
    case State::Recorded:
        return QStringLiteral("已入帐");
    case State::Closed:
        return QStringLiteral("未付款");
    case State::Refunded:
        return QStringLiteral("已退款");
    case State::Handled:
        return QStringLiteral("已处理");
    }
    return QString();
}

// A new state must be added to this list as well, or its rows are read back as Unknown.
State stateOf(const QString &word)
{
    for (State s : {State::Sent, State::Waiting, State::Unknown, State::Paid, State::Recorded, State::Closed, State::Refunded,
                    State::Handled})
        if (stateWord(s) == word)
            return s;
    return State::Unknown; // a word of no version: treated as possibly paid
}

bool mayStillBePaid(State state) { return state == State::Sent || state == State::Waiting || state == State::Unknown; }

// The state written is Sent whatever the Order holds, and its id, times, provider word and flags
// are not taken from it either.
void keep(const Order &o)
{
    const QString t = now();
    db::exec(QStringLiteral("INSERT INTO %1 (订单号, 收款方, 金额分, 用途, 会员卡号, 单据号, 状态, 对方状态, 原订单号, 创建时间, 更新时间, 已提示, 已结束等待) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, 0, 0)")
                 .arg(table()),
             {o.number, o.wallet, o.fen, purposeWord(o.what.purpose), text(o.what.card), text(o.what.billNumber),
              stateWord(State::Sent), text(o.refundOf), t, t});
}

// A move that is not allowed changes no row and raises nothing. For example, Waiting arriving for
// a paid order looks only for the three open words, so the order stays paid.
void setState(const QString &number, State state, const QString &providerState)
{
    // Which states this one may follow.
    QVariantList from = openWords();
    if (state == State::Recorded || state == State::Refunded || state == State::Handled)
        from << stateWord(State::Paid);
    // Paid may follow Paid, which renews the provider's word and the time of update.
    if (state == State::Paid)
        from << stateWord(State::Paid);
    QStringList marks;
    for (qsizetype i = 0; i < from.size(); ++i)
        marks << QStringLiteral("?");
    // No word (a null text too) keeps the provider's last word: a close, a refund or the
    // operator's mark says nothing new of what the provider said.
    QVariantList values = {stateWord(state), text(providerState), text(providerState), now(), number};
    // The starting states are bound last because their marks stand last in the statement: three of
    // them, or four when Paid is included.
    values << from;
    db::exec(QStringLiteral("UPDATE %1 SET 状态 = ?, 对方状态 = CASE WHEN ? = '' THEN 对方状态 ELSE ? END, 更新时间 = ? "
                            "WHERE 订单号 = ? AND 状态 IN (%2)")
                 .arg(table(), marks.join(QLatin1Char(','))),
             values);
}

// Check and change are one UPDATE, and the count of changed rows tells whether it applied. An
// order still open is accepted too, so it need not pass through Paid first. The transaction is not
// used here; the parameter makes the caller have one.
void markRecorded(db::Transaction &, const QString &number)
{
    QVariantList values = {stateWord(State::Recorded), now(), number};
    values << openWords() << stateWord(State::Paid);
    const QSqlQuery q = db::exec(QStringLiteral("UPDATE %1 SET 状态 = ?, 更新时间 = ? WHERE 订单号 = ? AND 状态 IN (?, ?, ?, ?)").arg(table()),
                                 values);
    if (q.numRowsAffected() != 1)
        throw AppError(QStringLiteral("扫码订单%1不在订单记录中或已入帐，本次不能再入帐").arg(number));
}

std::optional<Order> find(const QString &number)
{
    const auto found = select(QStringLiteral("订单号 = ? ORDER BY ID DESC LIMIT 1"), {number});
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// A text comparison: at 10:00:00 on the 2nd, an order made at 10:00:00 on the 1st is still
// watched, one made a second earlier is not. An empty time counts as too old.
bool Order::watched() const { return created >= watchedSince(); }

bool Order::deniedByProvider() const
{
    return providerState == QLatin1String("ORDERNOTEXIST") ||
           providerState.compare(QLatin1String("ACQ.TRADE_NOT_EXIST"), Qt::CaseInsensitive) == 0;
}

bool Order::reportedUnpaid() const { return providerState == QLatin1String("NOTPAY"); }

bool Order::providerSaysUnpaid() const { return deniedByProvider() || reportedUnpaid(); }

// The state decides, not a list of words: a Waiting order with any word but NOTPAY counts as
// confirming.
bool Order::customerConfirming() const { return state == State::Waiting && !reportedUnpaid(); }

namespace {
QDateTime made(const Order &o) { return QDateTime::fromString(o.created, stampFormat); }
}

QDateTime Order::codeLapses() const { return made(*this).addSecs(qint64(PayCodeMinutes) * 60); }

QDateTime Order::watchEnds() const { return made(*this).addSecs(qint64(WatchedHours) * 3600); }

// An order made at 12:00:00 has lapsed from 12:03:00 on, that second included.
bool Order::codeLapsed() const
{
    const QDateTime lapses = codeLapses();
    return lapses.isValid() && Clock::now() >= lapses;
}

// An order made at 12:00:00 with the word ORDERNOTEXIST holds until 12:02:59; a Waiting one with
// USERPAYING goes on holding until its watch ends or the operator ends the wait.
bool Order::holdsCounter() const
{
    if (!mayStillBePaid(state) || !watched() || waitEnded)
        return false;
    // An unreadable making time holds no longer than the watch (and the operator may end it).
    return customerConfirming() || !codeLapsed();
}

// Once the code has lapsed, only an order the customer is confirming still holds, so that test is
// what lets the operator release such a one. A fresh order without a word from the provider cannot
// be ended yet.
bool Order::waitEndable() const
{
    return holdsCounter() && (providerSaysUnpaid() || codeLapsed() || !codeLapses().isValid());
}

std::vector<Order> openOrders()
{
    QVariantList values = openWords();
    values << purposeWord(Purpose::Refund);
    return select(QStringLiteral("状态 IN (?, ?, ?) AND 用途 <> ? ORDER BY ID"), values);
}

std::vector<Order> watchedOrders()
{
    QVariantList values = openWords();
    values << purposeWord(Purpose::Refund) << watchedSince();
    return select(QStringLiteral("状态 IN (?, ?, ?) AND 用途 <> ? AND 创建时间 >= ? ORDER BY ID"), values);
}

// The query narrows by purpose, card, bill and age, and holdsCounter decides. All matches are
// tried because the newest may have let go while an older one is still being confirmed.
std::optional<Order> openFor(const For &what)
{
    QVariantList values = openWords();
    values << purposeWord(what.purpose) << text(what.card) << text(what.billNumber) << watchedSince();
    const auto found = select(QStringLiteral("状态 IN (?, ?, ?) AND 用途 = ? AND 会员卡号 = ? AND 单据号 = ? AND 创建时间 >= ? "
                                             "ORDER BY ID DESC"),
                              values);
    for (const Order &o : found)
        if (o.holdsCounter())
            return o;
    return std::nullopt;
}

void endWait(const QString &number)
{
    db::exec(QStringLiteral("UPDATE %1 SET 已结束等待 = 1, 更新时间 = ? WHERE 订单号 = ?").arg(table()), {now(), number});
}

// No age limit applies, so an open refund is found however old it is. The amount must match
// exactly: an open refund of 500 fen is not found for 300.
std::optional<Order> openRefund(const QString &orderNumber, qint64 fen)
{
    QVariantList values = openWords();
    values << purposeWord(Purpose::Refund) << text(orderNumber) << fen;
    const auto found = select(QStringLiteral("状态 IN (?, ?, ?) AND 用途 = ? AND 原订单号 = ? AND 金额分 = ? ORDER BY ID DESC LIMIT 1"), values);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::vector<Order> unrecorded()
{
    return select(QStringLiteral("状态 = ? AND 用途 <> ? ORDER BY ID"), {stateWord(State::Paid), purposeWord(Purpose::Refund)});
}

// The bill number is not compared, so a payment made for another bill can be offered. The oldest
// one comes first.
std::optional<Order> offerFor(const For &what, qint64 fen)
{
    const auto found = select(QStringLiteral("状态 = ? AND 用途 = ? AND 会员卡号 = ? AND 金额分 = ? AND 已提示 = 0 ORDER BY ID LIMIT 1"),
                              {stateWord(State::Paid), purposeWord(what.purpose), text(what.card), fen});
    if (found.empty())
        return std::nullopt;
    return found.front();
}

void markOffered(const QString &number)
{
    db::exec(QStringLiteral("UPDATE %1 SET 已提示 = 1, 更新时间 = ? WHERE 订单号 = ?").arg(table()), {now(), number});
}

// The sign is set apart because -5 / 100 is 0 and would lose it: -5 gives "-0.05", 1205 gives
// "12.05".
QString yuan(qint64 fen)
{
    const QString sign = fen < 0 ? QStringLiteral("-") : QString();
    const qint64 a = fen < 0 ? -fen : fen;
    return sign + QString::number(a / 100) + QLatin1Char('.') + QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

QString providerName(const QString &wallet)
{
    return wallet == QLatin1String("zfb") ? QStringLiteral("支付宝") : QStringLiteral("微信");
}

QString stamp(const QDateTime &moment) { return moment.toString(stampFormat); }

// An order without a word, or with one that none of the tests knows, gets the last sentence unless
// it is Waiting.
QString lastWord(const Order &o)
{
    const QString provider = providerName(o.wallet);
    if (o.customerConfirming())
        return QStringLiteral("%1显示顾客仍在确认付款（%2）").arg(provider, o.providerState);
    if (o.deniedByProvider())
        return QStringLiteral("%1答复没有这笔订单（%2）").arg(provider, o.providerState);
    if (o.reportedUnpaid())
        return QStringLiteral("%1答复这笔订单尚未付款（%2）").arg(provider, o.providerState);
    return QStringLiteral("%1暂时查不到这笔订单的结果").arg(provider);
}

QString refundOpen(const QString &refundNo, const QString &again)
{
    return QStringLiteral("退款结果暂时无法确认（退款单号%1）：%2，不会重复退款").arg(refundNo, again);
}

QString describe(const Order &o)
{
    QString text = QStringLiteral("订单号%1，金额%2元，用途%3").arg(o.number, yuan(o.fen), purposeWord(o.what.purpose));
    if (!o.what.card.isEmpty())
        text += QStringLiteral("，会员卡号%1").arg(o.what.card);
    if (!o.what.billNumber.isEmpty())
        text += QStringLiteral("，单据号%1").arg(o.what.billNumber);
    return text;
}

}
