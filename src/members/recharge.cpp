/*
 * Turns typed text into an exact amount, tests it against the card's balance and books it. save()
 * opens the transaction and calls write(), which reads the balance again and repeats the fits()
 * test before it changes either table. Both report trouble by throwing, which skips the commit.
 */
#include "members/recharge.h"

#include "platform/numbers.h"
#include "platform/database.h"
#include "platform/errors.h"

#include <QSqlQuery>

std::optional<Money> recharge::amountOf(const QString &typed)
{
    const std::optional<double> value = Numbers::parseMoney(typed);
    if (!value)
        return std::nullopt;
    return Money::fromDouble(*value);
}

QString recharge::amountRefusal(const QString &typed)
{
    return Numbers::moneyRefusal(typed, QStringLiteral("充值金额输入有误,应为数字！"));
}

double recharge::storedBalance(const QString &card)
{
    return db::scalar(QStringLiteral("SELECT IFNULL(PeoHYczje, 0) FROM HYXX WHERE PeoHYcode = ?"), {card}).toDouble();
}

// The balance alone is tested first, so that one already too large is told apart from a sum that
// becomes so. The sum is formed exactly and turned into a double only for the limit test.
recharge::Fit recharge::fits(double balance, Money amount)
{
    if (!Numbers::isMoney(balance))
        return Fit::BalanceBeyond;
    return Numbers::isMoney((ExactAmount::fromDouble(balance) + amount).toDouble()) ? Fit::Fits : Fit::SumBeyond;
}

QString recharge::balanceBeyondText(double balance)
{
    return QStringLiteral("该会员的储值卡金额") + Numbers::plainText(balance) + QStringLiteral("超过") + Numbers::largestMoneyText() +
           QStringLiteral("，不能充值，请先在“会员管理”中修改该会员的储值卡金额！");
}

QString recharge::sumBeyondText()
{
    return QStringLiteral("充值后储值卡金额将超过") + Numbers::largestMoneyText() + QStringLiteral("，请重新输入充值金额！");
}

ExactAmount recharge::write(const Record &r)
{
    // Read here rather than through storedBalance(), whose 0 would hide a card without a member
    // row. A NULL balance counts as 0.
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = ?"), {r.card});
    if (!q.next())
        throw AppError(QStringLiteral("未找到会员卡号为“") + r.card + QStringLiteral("”的会员！"));
    if (fits(q.value(0).toDouble(), r.amount) != Fit::Fits)
        throw AppError(QStringLiteral("数据处理失败！"));
    const double balance = ExactAmount::moved(q.value(0).toDouble(), r.amount.toDouble());
    db::exec(QStringLiteral("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 经手人, 付款方式, 备注) VALUES (?, ?, ?, ?, ?, ?)"),
             {r.date.toString(QStringLiteral("yyyy-MM-dd")), r.card, r.amount.toDouble(), r.handler, r.word, r.note});
    db::exec(QStringLiteral("UPDATE HYXX SET PeoHYczje = ? WHERE PeoHYcode = ?"), {balance, r.card});
    return ExactAmount::fromDouble(balance);
}

recharge::Saved recharge::save(const Record &r, const std::function<void(const Saved &)> &more)
{
    db::Transaction tx;
    Saved saved{r, write(r)};
    // Runs before the commit and sees the new balance; if it throws, the recharge is not committed
    // either.
    if (more)
        more(saved);
    tx.commit();
    return saved;
}
