#include "members/recharge.h"

#include "platform/numbers.h"
#include "platform/database.h"
#include "platform/errors.h"

#include <QSqlQuery>

std::optional<Money> recharge::amountOf(const QString &typed)
{
    const std::optional<double> value = Numbers::parseAmount(typed);
    if (!value)
        return std::nullopt;
    return Money::fromDouble(*value);
}

namespace {
bool holdsSum(double balance, Money amount) { return Money::holds(balance) && Money::holds(balance + amount.toDouble()); }
}

bool recharge::fits(const QString &card, Money amount)
{
    const QVariant balance = db::scalar(QStringLiteral("SELECT IFNULL(PeoHYczje, 0) FROM HYXX WHERE PeoHYcode = ?"), {card});
    return holdsSum(balance.isValid() ? balance.toDouble() : 0, amount);
}

Money recharge::write(const Record &r)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = ?"), {r.card});
    if (!q.next())
        throw AppError(QStringLiteral("未找到会员卡号为“") + r.card + QStringLiteral("”的会员！"));
    if (!holdsSum(q.value(0).toDouble(), r.amount))
        throw AppError(QStringLiteral("数据处理失败！"));
    const Money balance = Money::fromDouble(q.value(0).toDouble()) + r.amount;
    db::exec(QStringLiteral("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 经手人, 付款方式, 备注) VALUES (?, ?, ?, ?, ?, ?)"),
             {r.date.toString(QStringLiteral("yyyy-MM-dd")), r.card, r.amount.toDouble(), r.handler, r.word, r.note});
    db::exec(QStringLiteral("UPDATE HYXX SET PeoHYczje = ? WHERE PeoHYcode = ?"), {balance.toDouble(), r.card});
    return balance;
}

recharge::Saved recharge::save(const Record &r, const std::function<void(const Saved &)> &more)
{
    db::Transaction tx;
    Saved saved{r, write(r)};
    if (more)
        more(saved);
    tx.commit();
    return saved;
}
