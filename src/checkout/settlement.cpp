#include "checkout/settlement.h"

#include "checkout/billedits.h"
#include "checkout/billprint.h"
#include "checkout/cashdrawer.h"
#include "checkout/salesrecords.h"
#include "members/datafailure.h"
#include "payment/orderjournal.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "widgets/inputpause.h"
#include "widgets/uiservices.h"

#include <QSqlQuery>
#include <cstdio>

namespace settlement {
namespace {

const QString Sys = QStringLiteral("Sys");
constexpr int DrawerDelayMs = 1000;

using checkoutpay::amountFromText;

QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The day of a stored date text ("yyyy-MM-dd", with or without a time after it).
QDate dayOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

// What a box of the form stands for: the amount the form proposed while the box still shows
// it, else the typed amount by the rule of a money box (an empty box: `empty`).
std::optional<ExactAmount> boxAmount(const std::optional<ExactAmount> &proposed, const QString &text,
                                     std::optional<ExactAmount> empty)
{
    if (proposed)
        return proposed;
    if (text.trimmed().isEmpty())
        return empty;
    if (const std::optional<Money> typed = amountFromText(text.trimmed()))
        return ExactAmount(*typed);
    return std::nullopt;
}

// The bill's total (0 when empty) and the amount paid or refunded.
std::optional<ExactAmount> totalOf(const Bill &bill) { return boxAmount(bill.proposedTotal, bill.totalText, ExactAmount()); }
std::optional<ExactAmount> paidOf(const Bill &bill) { return boxAmount(bill.proposedPaid, bill.paidText, std::nullopt); }

int lineCount(const QString &number)
{
    return db::scalar(QStringLiteral("SELECT count(*) FROM ypck WHERE 单据号 = ?"), {number}).toInt();
}

QString noLinesText(const Bill &bill)
{
    if (bill.edit)
        return QString();
    return bill.returnBill ? QStringLiteral("请选择要退货的商品") : QStringLiteral("请选择要消费的商品");
}

// The header an edit rewrites, as it was before.
struct StoredHeader {
    bool found = false;
    qint64 id = 0;
    double points = 0;     // 消费积分
    double stored = 0;     // 储值卡结帐
    double introducer = 0; // jsrjf
    QDate date;
    // The method columns that have a copy ending in 1 (现金结帐, 银行卡结帐, 微信结帐,
    // 支付宝结帐, 商家扫码微信, 商家扫码支付宝), and those copies, as stored.
    QList<double> methods, copies;
};

const QStringList CopiedMethods{QStringLiteral("现金结帐"), QStringLiteral("银行卡结帐"), QStringLiteral("微信结帐"),
                                QStringLiteral("支付宝结帐"), QStringLiteral("商家扫码微信"), QStringLiteral("商家扫码支付宝")};

StoredHeader storedHeader(const QString &number)
{
    StoredHeader h;
    QStringList copies;
    for (const QString &m : CopiedMethods)
        copies << m + QStringLiteral("1");
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, 消费积分, 储值卡结帐, jsrjf, 日期, ") + CopiedMethods.join(QStringLiteral(", ")) +
                               QStringLiteral(", ") + copies.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ypckfb WHERE 单据号 = ? ORDER BY ID LIMIT 1"),
                           {number});
    if (q.next()) {
        h.found = true;
        h.id = q.value(0).toLongLong();
        h.points = q.value(1).toDouble();
        h.stored = q.value(2).toDouble();
        h.introducer = q.value(3).toDouble();
        h.date = dayOf(q.value(4));
        for (int i = 0; i < CopiedMethods.size(); ++i) {
            h.methods << q.value(5 + i).toDouble();
            h.copies << q.value(5 + CopiedMethods.size() + i).toDouble();
        }
    }
    return h;
}

struct MemberRow {
    qint64 id = 0;
    double points = 0;
    double balance = 0;
    QVariant lastPurchase;
};

QList<MemberRow> membersOf(const QString &card)
{
    QList<MemberRow> rows;
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYId, PeoHYjf, PeoHYczje, Peolastxfrq FROM HYXX WHERE PeoHYcode = ?"), {card});
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3)});
    return rows;
}

QString kindWord(const checkoutpay::PaymentResult &p) { return p.refund ? QStringLiteral("退款") : QStringLiteral("收款"); }

}

QString settleCaption(const Bill &bill)
{
    if (bill.edit)
        return QStringLiteral("保存(F5)");
    return bill.returnBill ? QStringLiteral("退款(F5)") : QStringLiteral("结帐(F5)");
}

std::optional<QString> refusal(const Bill &bill)
{
    const QString paid = bill.paidText.trimmed();
    if (paid.isEmpty())
        return QStringLiteral("已付金额为空，请输入已付金额");
    const std::optional<ExactAmount> t = totalOf(bill);
    if (!t)
        return Numbers::moneyRefusal(bill.totalText.trimmed(), QStringLiteral("总金额输入有误,应为数字！"));
    const std::optional<ExactAmount> p = paidOf(bill);
    // A pasted minus gets past the key filter: nothing is paid below 0.
    if (!p || p->sign() < 0)
        return Numbers::amountRefusal(paid, QStringLiteral("已付金额输入有误,应为数字！"));
    if (*p > *t)
        return QStringLiteral("已付金额不能大于总金额，请重新输入");
    if (lineCount(bill.billNumber.trimmed()) == 0)
        return noLinesText(bill);
    return std::nullopt;
}

TFrmhyfukuan::Request paymentRequest(const Bill &bill)
{
    TFrmhyfukuan::Request r;
    r.amountDue = paidOf(bill).value_or(ExactAmount());
    const QVariant balance = db::scalar(QStringLiteral("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = ?"), {bill.card.trimmed()});
    // The stored value as stored, to every decimal it holds: shown and weighed as it is.
    r.storedBalance = ExactAmount::fromDouble(balance.toDouble());
    if (bill.edit)
        r.priorStoredPayment = ExactAmount::fromDouble(storedHeader(bill.billNumber.trimmed()).stored);
    r.refund = bill.returnBill;
    r.memo = bill.memo.trimmed();
    r.card = bill.card.trimmed();
    r.billNumber = bill.billNumber.trimmed();
    r.billTotal = totalOf(bill).value_or(ExactAmount());
    r.walkIn = bill.card.trimmed() == QLatin1String(salesrecords::WalkInCard);
    return r;
}

Outcome write(const Bill &bill, const checkoutpay::PaymentResult &payment)
{
    const QString card = bill.card.trimmed();
    const QString number = bill.billNumber.trimmed();
    const QString date = dateText(bill.date);
    if (number.isEmpty() || !bill.date.isValid())
        throw AppError(QStringLiteral("数据处理失败！"));
    if (payment.refund != bill.returnBill)
        throw AppError(QStringLiteral("数据处理失败！"));

    db::Transaction tx;
    if (lineCount(number) == 0)
        throw AppError(bill.returnBill ? QStringLiteral("请选择要退货的商品") : QStringLiteral("请选择要消费的商品"));
    const StoredHeader old = bill.edit ? storedHeader(number) : StoredHeader{};
    // A bill number has one header: a new bill whose header is there was settled already.
    if (!bill.edit && db::scalar(QStringLiteral("SELECT 1 FROM ypckfb WHERE 单据号 = ? LIMIT 1"), {number}).isValid())
        throw AppError(QStringLiteral("该单据已经结帐！"));

    const double sign = bill.returnBill ? -1 : 1;
    // Every amount as it stands, to every decimal: a bill paid whole owes exactly nothing.
    const auto signedAmount = [&bill](const ExactAmount &m) { return (bill.returnBill ? -m : m).toDouble(); };
    const ExactAmount total = totalOf(bill).value_or(ExactAmount());
    const checkoutpay::MethodAmounts &a = payment.amounts;
    // What the bill books as paid lies between nothing and its total (a payment kept from a
    // failed save is checked again here: the bill may have changed since).
    if (payment.paid.sign() < 0 || payment.paid > total)
        throw AppError(QStringLiteral("已付金额不能大于总金额，请重新输入"));
    // The walk-in customer's card holds no stored value to spend or to be refunded to.
    if (card == QLatin1String(salesrecords::WalkInCard) && a.stored.sign() != 0)
        throw AppError(QStringLiteral("该会员为系统默认的无卡客户,不能储值！"));
    const QList<MemberRow> members = membersOf(card);
    const bool oneMember = members.size() == 1;

    // The member's stored value, from the stored balance: what this bill paid from it before
    // an edit comes back, what it pays now goes (a refund to the card comes in).
    // The balance as it stood plus what moved, to every decimal either holds.
    const double storedNow = signedAmount(a.stored);
    if (oneMember) {
        const ExactAmount storedBefore = ExactAmount::fromDouble(old.stored);
        const ExactAmount storedPaid = bill.returnBill ? -a.stored : a.stored;
        const double balance = ExactAmount::moved(members.first().balance, (storedBefore - storedPaid).toDouble());
        // Only a bill that takes more from the card than before can overdraw it.
        if (storedPaid > storedBefore && balance < 0)
            throw AppError(QStringLiteral("该客户的储值卡金额不够支付本次消费"));
        db::exec(QStringLiteral("UPDATE HYXX SET PeoHYczje = ? WHERE PeoHYId = ?"), {balance, members.first().id});
    } else if (storedNow != 0 || old.stored != 0) {
        throw AppError(QStringLiteral("未找到该会员，不能使用储值卡结帐！"));
    }

    // The header. 已付金额 and the method columns follow what was actually paid or refunded.
    const double billPoints = sign * double(bill.points.billPoints);
    const QVariantList methods = {signedAmount(a.cash),           signedAmount(a.stored),         signedAmount(a.bank),
                                  signedAmount(a.customerScanWx), signedAmount(a.customerScanAli), signedAmount(a.merchantScanWx),
                                  signedAmount(a.merchantScanAli)};
    QVariantList copies = {methods[0], methods[2], methods[3], methods[4], methods[5], methods[6]};
    // An edit moves each copy by the change of its method column, so what a repayment added
    // to the copy since the sale stays counted once.
    if (old.found)
        for (int i = 0; i < copies.size(); ++i)
            copies[i] = ExactAmount::moved(
                old.copies[i], (ExactAmount::fromDouble(copies[i].toDouble()) - ExactAmount::fromDouble(old.methods[i])).toDouble());
    QVariantList values = {card,
                           number,
                           date,
                           signedAmount(total),
                           signedAmount(payment.paid),
                           signedAmount(total - payment.paid),
                           billPoints,
                           sign * double(bill.points.amountPoints),
                           sign * bill.points.ordinaryAmount.toDouble(),
                           sign * double(bill.points.piecePoints),
                           bill.returnBill,
                           payment.tendered.toDouble(),
                           payment.change.toDouble(),
                           bill.handler.trimmed(),
                           payment.memo.trimmed()};
    values << methods << copies;
    const QString columns = QStringLiteral(
        "客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 消费积分, 金额积分, 普通金额, 按件积分, fagth, 付款金额, 找零金额, 出库人, 备注, "
        "现金结帐, 储值卡结帐, 银行卡结帐, 微信结帐, 支付宝结帐, 商家扫码微信, 商家扫码支付宝, "
        "现金结帐1, 银行卡结帐1, 微信结帐1, 支付宝结帐1, 商家扫码微信1, 商家扫码支付宝1");
    if (old.found) {
        QStringList sets;
        for (const QString &c : columns.split(QStringLiteral(", ")))
            sets << c + QStringLiteral(" = ?");
        values << old.id;
        db::exec(QStringLiteral("UPDATE ypckfb SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"), values);
    } else {
        values << 0.0;
        db::exec(QStringLiteral("INSERT INTO ypckfb (") + columns + QStringLiteral(", jsrjf) VALUES (") +
                     QStringLiteral("?, ").repeated(values.size() - 1) + QStringLiteral("?)"),
                 values);
    }

    // Every line of the bill issued, with the bill date.
    db::exec(QStringLiteral("UPDATE ypck SET 是否出库 = 1, 出库日期 = ? WHERE 单据号 = ?"), {date, number});

    // The member's last purchase date and points.
    const double oldPoints = old.points;
    double pointsAfter = 0;
    if (oneMember) {
        const MemberRow &m = members.first();
        QVariant last = m.lastPurchase;
        if (bill.edit) {
            if (dayOf(last) == old.date && old.date.isValid())
                last = db::scalar(QStringLiteral("SELECT max(日期) FROM ypckfb WHERE 客户 = ?"), {card});
        } else if (!dayOf(last).isValid() || bill.date > dayOf(last)) {
            last = date;
        }
        pointsAfter =
            ExactAmount::moved(m.points, (ExactAmount::fromDouble(billPoints) - ExactAmount::fromDouble(oldPoints)).toDouble());
        db::exec(QStringLiteral("UPDATE HYXX SET Peolastxfrq = ?, PeoHYjf = ? WHERE PeoHYId = ?"), {last, pointsAfter, m.id});
    } else if (!members.isEmpty()) {
        pointsAfter = members.first().points;
    }

    // The journal, the level and the introducer.
    points::Posting posting;
    posting.kind = bill.edit ? points::PostingKind::Edited : points::PostingKind::Settled;
    posting.card = card;
    posting.pointsAfter = pointsAfter;
    posting.billPoints = billPoints;
    posting.oldBillPoints = oldPoints;
    posting.operatorName = bill.handler.trimmed();
    posting.billNumber = number;
    posting.oldIntroducerPoints = bill.edit ? old.introducer : 0;
    points::PostMemberPoints(posting, points::PointsRules::read());

    Outcome out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYjf, PeoHYczje FROM HYXX WHERE PeoHYcode = ?"), {card});
    if (q.next())
        out = {q.value(0).toDouble(), q.value(1).toDouble()};
    // A saved edit needs its copy of the bill as it was no more.
    if (bill.edit)
        billedits::drop(number);
    // The scan order this bill's money came by is recorded with it, once.
    if (payment.scan)
        orderjournal::markRecorded(tx, payment.scan->orderNumber);
    tx.commit();
    return out;
}

namespace {

// What the form and the dialog showed of the bill just settled, for its fixed receipt. The
// amount is the form's paid box as typed, unless the bill booked another amount (the dialog's
// amount due changed, or the amount a merchant scan took): then the dialog's.
receipts::CheckoutShown receiptShown(const Bill &bill, const checkoutpay::PaymentResult &payment)
{
    receipts::CheckoutShown shown;
    shown.card = bill.card;
    shown.discount = bill.discount;
    shown.memberName = bill.memberName;
    shown.level = bill.level;
    shown.billPoints = QString::number(bill.points.billPoints);
    const std::optional<ExactAmount> typed = paidOf(bill);
    shown.amount = payment.method != checkoutpay::Method::MerchantScan && typed && *typed == payment.paid ? bill.paidText
                   : !payment.shown.due.isEmpty()                                                         ? payment.shown.due
                                                                                                          : payment.paid.toText();
    shown.method = payment.method;
    if (payment.method == checkoutpay::Method::MerchantScan)
        shown.wallet = payment.scan ? payment.scan->wallet
                                    : (payment.amounts.merchantScanAli.sign() != 0 ? QStringLiteral("zfb") : QStringLiteral("wx"));
    shown.tendered = payment.shown.tendered;
    shown.change = payment.shown.change;
    shown.storedPart = payment.shown.storedPart;
    shown.cashPart = payment.shown.cashPart;
    shown.combinedChange = payment.shown.combinedChange;
    return shown;
}

}

void printAndOpenDrawer(const Bill &bill, const checkoutpay::PaymentResult &payment, QWidget *parent)
{
    if (bill.edit)
        return;
    const IniFile ini;
    if (ini.readBool(Sys, QStringLiteral("topdj5"), false)) {
        billprint::BillPrint print;
        print.billNumber = bill.billNumber.trimmed();
        print.kind = billprint::BillPrintKind::Settled;
        print.operatorName = bill.operatorName;
        print.shown = receiptShown(bill, payment);
        guard::run([&] { billprint::PrintBill(print, billprint::printCopies(ini), parent); });
    }
    if (ini.readBool(Sys, QStringLiteral("topdj7"), false)) {
        inputpause::wait(DrawerDelayMs);
        guard::run([&] { cashdrawer::OpenCashDrawer(cashdrawer::Owner::Checkout, parent); });
    }
}

// ---- the session ------------------------------------------------------------------------------

void Session::reset()
{
    m_kept.reset();
    m_keptBill.clear();
}

QString Session::keptAfterFailureText(const checkoutpay::PaymentResult &p)
{
    const QString amount = p.scan ? p.scan->amount.toText() : p.paid.toText();
    const QString order = p.scan ? p.scan->orderNumber : QString();
    return QStringLiteral("数据处理失败！本单未保存。\n") + QStringLiteral("本单已通过商家扫码") + kindWord(p) + amount +
           QStringLiteral("元，订单号：") + order + QStringLiteral("。\n") +
           QStringLiteral("这笔款项已保留，再次保存本单时直接使用，无需重新扫码。");
}

QString Session::leaveWithKeptText(const checkoutpay::PaymentResult &p)
{
    const QString amount = p.scan ? p.scan->amount.toText() : p.paid.toText();
    const QString order = p.scan ? p.scan->orderNumber : QString();
    return QStringLiteral("本单已通过商家扫码") + kindWord(p) + amount + QStringLiteral("元（订单号：") + order +
           QStringLiteral("），但本单尚未保存。\n离开后本单不保存，这笔款项需按订单号另行处理。\n确定要离开吗？");
}

bool Session::settle(const Bill &bill, QWidget *parent)
{
    const QString number = bill.billNumber.trimmed();
    if (m_kept && m_keptBill != number)
        reset();

    checkoutpay::PaymentResult payment;
    if (m_kept) {
        // The money has moved already: only a bill without lines is refused.
        if (lineCount(number) == 0) {
            const QString text = noLinesText(bill);
            if (!text.isEmpty())
                ui::showMessage(text, QString(), parent);
            return false;
        }
        payment = *m_kept;
    } else {
        if (const std::optional<QString> refused = refusal(bill)) {
            if (!refused->isEmpty())
                ui::showMessage(*refused, QString(), parent);
            return false;
        }
        if (!customerdisplay::ShowOnDisplay(QString::fromLatin1(customerdisplay::TotalLamp), bill.totalText.trimmed(), parent))
            return false;
        const std::optional<checkoutpay::PaymentResult> paid = TFrmhyfukuan::instance().Pay(paymentRequest(bill));
        if (!paid)
            return false;
        payment = *paid;
    }

    try {
        m_outcome = write(bill, payment);
    } catch (const AppError &e) {
        std::fprintf(stderr, "settlement of %s: %s\n", qPrintable(number), e.what());
        if (payment.scan) {
            m_kept = payment;
            m_keptBill = number;
            ui::showMessage(keptAfterFailureText(payment), QString(), parent);
        } else if (dynamic_cast<const DbError *>(&e)) {
            datafailure::report(e, parent);
        } else {
            ui::showMessage(e.text(), QString(), parent);
        }
        return false;
    }
    reset();
    printAndOpenDrawer(bill, payment, parent);
    return true;
}

bool Session::mayLeave(QWidget *parent)
{
    if (!m_kept)
        return true;
    if (!ui::ask(leaveWithKeptText(*m_kept), QString(), parent))
        return false;
    std::fprintf(stderr, "bill %s left unsaved after a confirmed scan payment, order %s\n", qPrintable(m_keptBill),
                 qPrintable(m_kept->scan ? m_kept->scan->orderNumber : QString()));
    reset();
    return true;
}

// ---- the offset of a refund against the member's debt ------------------------------------------

DebtOffset ApplyDebtDeduction(const QString &totalText, double debt)
{
    DebtOffset o;
    o.total = totalText.trimmed().isEmpty() ? QStringLiteral("0") : totalText;
    const ExactAmount total = ExactAmount::fromText(o.total).value_or(ExactAmount());
    const ExactAmount owed = ExactAmount::fromDouble(debt);
    o.whole = owed.sign() <= 0;
    if (o.whole) {
        o.refund = total;
        o.paid = o.total;
    } else {
        o.refund = total > owed ? total - owed : ExactAmount();
        o.paid = o.refund.toText();
    }
    o.debt = (total - o.refund).toText();
    return o;
}

QString debtLabel(double debt) { return QStringLiteral("该会员欠款:") + Numbers::plainText(debt); }

}
