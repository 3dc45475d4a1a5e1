/*
 * Builds the statements behind a member's bill list and deletes bills together with their effects.
 * A menu entry becomes two period texts in periodOf; billList turns those into a date range, a
 * caption and the values to bind. deleteBills works from header IDs alone: inside one transaction
 * it reads each header, corrects the member, posts the points and removes the bill, and after the
 * last bill it settles the last purchase dates.
 */
#include "checkout/memberbills.h"

#include "checkout/billedits.h"
#include "checkout/points.h"
#include "core/cardtotals.h"
#include "members/memberops.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "widgets/periodfilter.h"

#include <QHash>
#include <QSqlQuery>

namespace memberbills {
namespace {

// The page addresses these columns by position: 0 is hidden, 3 to 13 are summed, 9 to 12 get
// grouped titles and 16 onwards is hidden. Adding or moving a column means changing those numbers
// too. The text ends in its WHERE clause so that a date condition can follow.
const QString BillColumns = QStringLiteral(
    "SELECT ID, 单据号, 日期, 消费积分 AS 积分, 总金额, 已付金额 AS 已付, 欠款金额 AS 欠款, 现金结帐 AS 现金, 储值卡结帐 AS 储值卡, "
    "微信结帐 AS 客户扫码微信, 支付宝结帐 AS 客户扫码支付宝, 商家扫码微信, 商家扫码支付宝, 银行卡结帐 AS 银行, 出库人, 备注, "
    "金额积分, 普通金额, 按件积分, fagth, 现金结帐1, 银行卡结帐1, 付款金额, 找零金额 FROM ypckfb WHERE 客户 = ?");
// The columns of the footer sums 积分 … 银行 above, in their order.
const QStringList SummedColumns{QStringLiteral("消费积分"), QStringLiteral("总金额"),     QStringLiteral("已付金额"),
                                QStringLiteral("欠款金额"), QStringLiteral("现金结帐"),   QStringLiteral("储值卡结帐"),
                                QStringLiteral("微信结帐"), QStringLiteral("支付宝结帐"), QStringLiteral("商家扫码微信"),
                                QStringLiteral("商家扫码支付宝"), QStringLiteral("银行卡结帐")};

// Accepts blanks around the digits: " 07 " gives 7, while "7a" and an empty text throw. Ranges are
// not judged here; billList checks the dates built from the numbers.
int number(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw AppError(QStringLiteral("日期范围有误：") + text);
    return n;
}

// The day a stored date stands for ("2026-12-12" or "2026-12-12 09:30:00").
QString dayOf(const QVariant &date) { return date.toString().trimmed().left(10); }

}

int defaultPeriodItem(int stored) { return stored >= 0 && stored < PeriodCount ? stored : All; }

// On 2026-01-05, Today gives "2026" and "1-5", LastMonth "2025" and "12", LastYear "2025" and "0".
Period periodOf(int item, const QDate &today)
{
    const QString year = QString::number(today.year());
    switch (item) {
    case Today:
        return {year, QString::number(today.month()) + QLatin1Char('-') + QString::number(today.day())};
    case ThisMonth:
        return {year, QString::number(today.month())};
    case ThisYear:
        return {year, QStringLiteral("0")};
    case LastMonth:
        if (today.month() == 1)
            return {QString::number(today.year() - 1), QStringLiteral("12")};
        return {year, QString::number(today.month() - 1)};
    case LastYear:
        return {QString::number(today.year() - 1), QStringLiteral("0")};
    // All and ChooseDefault both end here and get the default "0", "0", which billList reads as
    // all bills.
    default:
        return {};
    }
}

BillList billList(const QString &card, const Period &p, const QDate &today)
{
    const QString trimmed = card.trimmed();
    BillList out;
    period::DateRange range;
    // Tested first, so the period text does not matter for year "0". The range stays unset, which
    // is why the validity check further down leaves this case out.
    if (p.year.trimmed() == QLatin1String("0")) {
        out.caption = QStringLiteral("会员") + card + QStringLiteral("消费全部记录");
        // The kept totals cover the whole card, so they fit only the list without a date limit;
        // the other branches leave totals empty.
        const cardtotals::Statement kept = cardtotals::of(trimmed, SummedColumns);
        out.totals.sql = kept.sql;
        out.totals.values = kept.values;
        out.totals.atOnce = true;
    } else if (p.period.trimmed() == QLatin1String("0")) {
        range = period::DateRange::year(number(p.year));
        out.caption = QStringLiteral("会员:") + card + QLatin1Char(' ') + p.year + QStringLiteral("年消费记录");
    } else if (!p.period.contains(QLatin1Char('-'))) {
        range = period::DateRange::month(number(p.year), number(p.period));
        out.caption = QStringLiteral("会员:") + card + QLatin1Char(' ') + p.year + QStringLiteral("年") + p.period.trimmed() +
                      QStringLiteral("月消费记录");
    } else {
        // The second part is everything after the first dash, so "3-15" gives month 3 and day 15,
        // while "3-15-2" fails in number() on "15-2".
        const QDate day(number(p.year), number(p.period.section(QLatin1Char('-'), 0, 0)), number(p.period.section(QLatin1Char('-'), 1)));
        if (!day.isValid())
            throw AppError(QStringLiteral("日期范围有误：") + p.period);
        range = period::DateRange::day(day);
        out.caption = QStringLiteral("会员:") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("消费记录");
    }
    if (p.year.trimmed() != QLatin1String("0") && (!range.first.isValid() || !range.end.isValid()))
        throw AppError(QStringLiteral("日期范围有误：") + p.year + QLatin1Char(' ') + p.period);
    const SqlCondition within = range.condition(QStringLiteral("日期"));
    out.sql = BillColumns + within.andClause() + QStringLiteral(" ORDER BY ID DESC, 单据号 DESC");
    // The card comes first because its placeholder stands in BillColumns, ahead of those of the
    // date condition.
    out.values = QVariantList{trimmed} + within.values;
    return out;
}

QString lineListSql()
{
    // The page hides column 0 and sums columns 8 and 9, 数量 and 合计, so their places must hold.
    return QStringLiteral("SELECT id, 商品大类, 商品名称, 商品规格, 商品编码, 出库单价 AS 单价, 折扣率, abs(折后单价) AS 折后单价, "
                          "abs(出库数量) AS 数量, abs(合计) AS 合计 FROM ypck WHERE 单据号 = ? AND 是否出库 = 1 ORDER BY id DESC");
}

void deleteBills(const QStringList &ids, const QString &operatorName)
{
    // Read once, so that every bill of the run is posted under the same rules.
    const points::PointsRules rules = points::PointsRules::read();
    db::Transaction tx;
    // Members whose last purchase date fell on the day of a deleted bill.
    QHash<QString, bool> lastDateToCheck;
    for (const QString &id : ids) {
        QSqlQuery h = db::exec(QStringLiteral("SELECT 客户, 单据号, 日期, ifnull(消费积分,0), ifnull(储值卡结帐,0), ifnull(jsrjf,0) "
                                              "FROM ypckfb WHERE ID = ?"),
                               {id});
        if (!h.next())
            continue; // gone already (deleted elsewhere since the list was read)
        const QString card = h.value(0).toString().trimmed();
        const QString number = h.value(1).toString().trimmed();
        const QVariant date = h.value(2);
        const double billPoints = h.value(3).toDouble();
        const double stored = h.value(4).toDouble();
        const double introducerPoints = h.value(5).toDouble();

        QSqlQuery m = db::exec(QStringLiteral("SELECT PeoHYId, ifnull(PeoHYjf,0), ifnull(PeoHYczje,0), Peolastxfrq FROM HYXX WHERE PeoHYcode = ?"),
                               {card});
        QList<QVariantList> members;
        while (m.next())
            members << QVariantList{m.value(0), m.value(1), m.value(2), m.value(3)};
        // With no member row or several for the card, nobody's points, balance or date is touched,
        // but the bill is still deleted.
        if (members.size() == 1) {
            const QVariantList &member = members.first();
            if (!member[3].isNull() && dayOf(member[3]) == dayOf(date))
                lastDateToCheck.insert(card, true);
        }
        // The walk-in customer holds no points and no stored value: whatever an old bill of
        // its card booked, deleting it gives nothing back.
        if (members.size() == 1 && card != memberops::walkInCard()) {
            const QVariantList &member = members.first();
            // Points and stored value as they stood, less what the bill gave, plus what it took.
            const double pointsAfter = ExactAmount::moved(member[1].toDouble(), -billPoints);
            // A member with 120 points and 50 stored, whose bill gave 20 points and took 30, ends
            // with 100 points and 80 stored.
            const double balance = ExactAmount::moved(member[2].toDouble(), stored);
            db::exec(QStringLiteral("UPDATE HYXX SET PeoHYjf = ?, PeoHYczje = ? WHERE PeoHYId = ?"),
                     {pointsAfter, balance, member[0]});
            points::Posting posting;
            posting.kind = points::PostingKind::Deleted;
            posting.card = card;
            posting.pointsAfter = pointsAfter;
            posting.billPoints = billPoints;
            posting.operatorName = operatorName;
            posting.billNumber = number;
            posting.oldIntroducerPoints = introducerPoints;
            points::PostMemberPoints(posting, rules);
        }
        // Lines hang on the bill number and the header on its ID, so the number has to be read
        // before the header goes.
        db::exec(QStringLiteral("DELETE FROM ypck WHERE 单据号 = ?"), {number});
        billedits::drop(number);
        db::exec(QStringLiteral("DELETE FROM ypckfb WHERE ID = ?"), {id});
    }
    // Runs after all deletions: when two bills of one day go together, the first must not leave
    // the date of the second as the newest. The hash holds each card once.
    for (auto it = lastDateToCheck.cbegin(); it != lastDateToCheck.cend(); ++it) {
        const QVariant newest = db::scalar(QStringLiteral("SELECT max(日期) FROM ypckfb WHERE 客户 = ?"), {it.key()});
        // max() over no bills gives null, and the empty QVariant then stores NULL as the date.
        db::exec(QStringLiteral("UPDATE HYXX SET Peolastxfrq = ? WHERE PeoHYcode = ?"),
                 {newest.isValid() && !newest.isNull() ? newest : QVariant(), it.key()});
    }
    tx.commit();
}

}
