/*
 * Counts the points of a bill while its lines are entered, and posts the finished bill to the
 * journal, the member's level and the introducer. A line goes one of two ways: goods with a stored
 * 每件积分 earn piece points, other goods add to the ordinary amount, from which the amount points are
 * recounted. Both ways look the goods up in spxx at the moment of the call. PostMemberPoints()
 * expects the member's points to be changed already and changes only the introducer's itself. The
 * share it books is stored with the bill, so that a later edit or deletion can be settled against
 * it.
 */
#include "checkout/points.h"

#include "members/pointsjournal.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/settings.h"

#include <cmath>
#include <limits>

namespace {

const QString Hyjf = QStringLiteral("hyjf");

// Trunc of a quotient of stored numbers, taken on its value rounded to 6 decimals so that
// 0.87 / 0.03 counts 29 and not 28.
qint64 truncated(double value) { return qint64(std::trunc(Numbers::roundTo(value, 6))); }

// The yuan per amount point, when it can divide: a number above 0.
std::optional<Money> yuanPerPoint(const points::PointsRules &rules)
{
    const auto v = Numbers::parseStored(rules.yuanPerPoint.trimmed()); // "1E-5" as an older version wrote it too
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    // The test is made on the units and not on the parsed number, because the units are the
    // divisor in recountAmountPoints().
    const Money m = Money::fromDouble(*v);
    if (m.units() <= 0)
        return std::nullopt;
    return m;
}

// Amount points follow the whole ordinary amount; a yuan per point that cannot divide
// leaves them as they were.
void recountAmountPoints(points::BillPoints &bill, const points::PointsRules &rules)
{
    // Recounted from the whole amount because fractions carry over between lines: at 2 yuan per
    // point, two lines of 3 yuan give 6 / 2 = 3 points, where counting line by line would give 1 +
    // 1 = 2.
    if (const auto per = yuanPerPoint(rules))
        bill.amountPoints = bill.ordinaryAmount.units() / per->units();
}

void total(points::BillPoints &bill) { bill.billPoints = bill.amountPoints + bill.piecePoints; }

// Undoes what a line earned, by the goods' present points per piece. `billPoints` is left stale
// here, so the callers run total() afterwards.
void takeOut(points::BillPoints &bill, const points::PointsLine &line, const points::PointsRules &rules)
{
    if (const auto per = points::pointsPerPiece(line.code, line.spec))
        bill.piecePoints -= points::linePiecePoints(line.quantity, *per);
    else if (rules.amountPoints) {
        // A return line's total is stored negative while the bill's ordinary amount runs positive,
        // hence the absolute value.
        bill.ordinaryAmount -= Money::fromDouble(std::fabs(line.total));
        recountAmountPoints(bill, rules);
    }
}

// Points in the journal's texts, as digits that read back as a number.
QString num(double v) { return Numbers::plainText(v); }

struct MemberRow {
    qint64 id = 0;
    double points = 0;
    bool autoLevel = false;
    QString introducer;
};

// The member rows of a card (the card is the key the program relies on).
QList<MemberRow> membersOf(const QString &card)
{
    // Ordered by ID, so that the first row is the same one on each call should several share the
    // card.
    QList<MemberRow> rows;
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYId, ifnull(PeoHYjf,0), ifnull(PeoHYISSJ,0), ifnull(PeoHYJSR,'') "
                                          "FROM HYXX WHERE PeoHYcode = ? ORDER BY PeoHYId"),
                           {card});
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toBool(), q.value(3).toString().trimmed()});
    return rows;
}

void setLevel(qint64 memberId, double pointsNow, points::LevelOrder order)
{
    // When the table yields no level, nothing is written and the member keeps the present one.
    if (const auto level = points::LevelForPoints(pointsNow, order))
        db::exec(QStringLiteral("UPDATE HYXX SET PeoHYdj = ? WHERE PeoHYId = ?"), {*level, memberId});
}

// Moves the introducer's points by `delta`, journals it and sets its automatic level.
void moveIntroducer(const MemberRow &introducer, const QString &introducerCard, double delta, const QString &event,
                    const QString &operatorName)
{
    // The new balance is worked out once, so the stored points, the journal row and the level all
    // rest on the same figure.
    const double now = ExactAmount::moved(introducer.points, delta);
    db::exec(QStringLiteral("UPDATE HYXX SET PeoHYjf = ? WHERE PeoHYId = ?"), {now, introducer.id});
    pointsjournal::write(introducerCard, event, now, operatorName);
    if (introducer.autoLevel)
        setLevel(introducer.id, now, points::LevelOrder::Introducer);
}

void setBillShare(const QString &billNumber, double share)
{
    // The share kept here is what a later edit or deletion passes in as `oldIntroducerPoints`.
    db::exec(QStringLiteral("UPDATE ypckfb SET jsrjf = ? WHERE 单据号 = ?"), {share, billNumber});
}

}

points::PointsRules points::PointsRules::read(const IniFile &ini)
{
    PointsRules r;
    r.amountPoints = ini.readBool(Hyjf, QStringLiteral("ckmxfjf"), true);
    // The two numbers stay text as stored; they are parsed where they are used, and an unusable
    // one then switches off its own calculation.
    r.yuanPerPoint = ini.readString(Hyjf, QStringLiteral("edmxfjf"), QStringLiteral("2"));
    r.introducerShare = ini.readBool(Hyjf, QStringLiteral("ckhyjsr"), false);
    r.introducerDivisor = ini.readString(Hyjf, QStringLiteral("edhyjsr"), QStringLiteral("0"));
    return r;
}

points::PointsRules points::PointsRules::read() { return read(IniFile()); }

std::optional<double> points::pointsPerPiece(const QString &code, const QString &spec)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT 每件积分 FROM spxx WHERE 商品编码 = ? AND ifnull(商品规格,'') = ? "
                                          "ORDER BY ID LIMIT 1"),
                           {code.trimmed(), spec.trimmed()});
    // NULL or blank marks ordinary goods. A stored 0 does not: such goods are special goods
    // earning 0 points, and their lines stay out of the ordinary amount.
    if (!q.next() || q.value(0).isNull() || q.value(0).toString().trimmed().isEmpty())
        return std::nullopt;
    return q.value(0).toDouble();
}

qint64 points::linePiecePoints(double quantity, double perPiece)
{
    // Exact because doubles can fall just short of a whole number: 100 × 0.29 comes out as 28.999…
    // in doubles and would truncate to 28, while the exact product gives 29. The sign is dropped,
    // so a return line counts like a sale line.
    const ExactAmount product = (ExactAmount::fromDouble(quantity) * ExactAmount::fromDouble(perPiece)).abs();
    // Far beyond any points box (an older file's number): as large as the type counts.
    if (const std::optional<std::int64_t> whole = product.truncated().unitsAt(0))
        return *whole;
    return std::numeric_limits<qint64>::max();
}

std::optional<QString> points::piecePointsRefusal(const QString &code, const QString &spec, double quantity)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT 每件积分, ifnull(商品名称,''), ifnull(商品规格,'') FROM spxx "
                                          "WHERE 商品编码 = ? AND ifnull(商品规格,'') = ? ORDER BY ID LIMIT 1"),
                           {code.trimmed(), spec.trimmed()});
    // Must agree with pointsPerPiece() on which goods are ordinary, or a line could be refused for
    // points it would never earn.
    if (!q.next() || q.value(0).isNull() || q.value(0).toString().trimmed().isEmpty())
        return std::nullopt;
    const double per = q.value(0).toDouble();
    const QString goods = QStringLiteral("商品“") + q.value(1).toString().trimmed() +
                          (q.value(2).toString().trimmed().isEmpty() ? QString() : QStringLiteral("（") + q.value(2).toString().trimmed() + QStringLiteral("）")) +
                          QStringLiteral("”");
    // The points per piece are tested before the product, so that the message blames the goods'
    // setting and not the quantity.
    if (!Numbers::isMoney(per))
        return goods + QStringLiteral("的每件积分") + Numbers::plainText(per) + QStringLiteral("超过") + Numbers::largestMoneyText() +
               QStringLiteral("，不能按此积分销售，请先在“会员设置”的“会员积分设置”中修改该商品的每件积分！");
    if (!Numbers::isMoney(double(linePiecePoints(quantity, per))))
        return goods + QStringLiteral("每件积分") + Numbers::plainText(per) + QStringLiteral("，本行积分将超过") + Numbers::largestMoneyText() +
               QStringLiteral("，请减少数量！");
    return std::nullopt;
}

void points::AddLinePoints(BillPoints &bill, const PointsLine &added, bool returnBill, const PointsRules &rules)
{
    if (const auto per = pointsPerPiece(added.code, added.spec))
        bill.piecePoints += linePiecePoints(added.quantity, *per);
    else if (rules.amountPoints) {
        // On a return the stored total is negative; negating it keeps the ordinary amount
        // positive, so a line of -30 adds 30.
        const Money t = Money::fromDouble(added.total);
        bill.ordinaryAmount += returnBill ? -t : t;
        recountAmountPoints(bill, rules);
    }
    total(bill);
}

void points::ReplaceLinePoints(BillPoints &bill, const PointsLine &before, const PointsLine &after, const PointsRules &rules)
{
    // The old line is taken out by its own goods before the new one is put in, since an edit may
    // turn ordinary goods into special goods or back. At 2 yuan per point, changing a line from 30
    // to 50 in a bill of 100 goes 100, 70, 120 and ends at 60 amount points.
    takeOut(bill, before, rules);
    if (const auto per = pointsPerPiece(after.code, after.spec))
        bill.piecePoints += linePiecePoints(after.quantity, *per);
    else if (rules.amountPoints) {
        bill.ordinaryAmount += Money::fromDouble(std::fabs(after.total));
        recountAmountPoints(bill, rules);
    }
    total(bill);
}

void points::RemoveLinePoints(BillPoints &bill, const PointsLine &removed, const PointsRules &rules)
{
    takeOut(bill, removed, rules);
    total(bill);
}

void points::PostMemberPoints(const Posting &p, const PointsRules &rules)
{
    // Journal, level and introducer belong together, so each way out of this method has to commit.
    db::Transaction tx;
    const double bill = p.billPoints;

    // 1. The member's journal row.
    QString event;
    // The text stays empty when the bill moved no points, and then no journal row is written.
    switch (p.kind) {
    case PostingKind::Settled:
        if (bill > 0)
            event = QStringLiteral("会员消费，增加积分") + num(bill);
        else if (bill < 0)
            event = QStringLiteral("会员退货，减少积分") + num(std::fabs(bill));
        break;
    case PostingKind::Deleted:
        if (bill != 0)
            event = QStringLiteral("删除消费单，减少积分") + num(bill);
        break;
    case PostingKind::Edited:
        // An edit is journalled by its difference: 12 points before and 15 after are written as 3.
        if (bill - p.oldBillPoints != 0)
            event = QStringLiteral("修改消费单，修改前单据积分为") + num(p.oldBillPoints) + QStringLiteral("修改后积分为") + num(bill) +
                    QStringLiteral("修改前后积分差为") + num(bill - p.oldBillPoints);
        break;
    }
    if (!event.isEmpty())
        pointsjournal::write(p.card, event, p.pointsAfter, p.operatorName);

    // 2. The member's automatic level.
    const QList<MemberRow> members = membersOf(p.card);
    // A card without a member row still keeps the journal row written above, hence the commit
    // before leaving.
    if (members.isEmpty()) {
        tx.commit();
        return;
    }
    const MemberRow &member = members.first();
    // The level follows `pointsAfter`, the same balance the journal row shows.
    if (member.autoLevel)
        setLevel(member.id, p.pointsAfter, LevelOrder::Member);

    // 3. The introducer's share.
    const double old = p.oldIntroducerPoints;
    // The walk-in customer's card collects no introducer's share.
    if ((bill != 0 || old != 0) && !member.introducer.isEmpty() && member.introducer.trimmed() != QLatin1String("000")) {
        const QList<MemberRow> introducers = membersOf(member.introducer);
        // Points move only when the introducer's card leads to exactly one member; with none or
        // several there is no telling whose they are.
        if (introducers.size() == 1) {
            const MemberRow &in = introducers.first();
            const QString &inCard = member.introducer;
            const auto divisor = Numbers::parseStored(rules.introducerDivisor.trimmed());
            const bool sharing = rules.introducerShare && divisor && *divisor != 0 && std::isfinite(*divisor);
            const QString takenBack = QStringLiteral("删除会员") + p.card + QStringLiteral("的消费单，做为介绍人减少积分") + num(old);
            const QString corrected = QStringLiteral("修改会员") + p.card + QStringLiteral("的消费单，修改前后做为介绍人积分差");

            // A deletion takes back the share stored with the bill, whatever the rules say now,
            // since they may have changed after it was booked.
            if (p.kind == PostingKind::Deleted) {
                if (old != 0)
                    moveIntroducer(in, inCard, -old, takenBack, p.operatorName);
            } else if (sharing) {
                // Truncation is toward zero for returns as well: with a divisor of 10, a bill of
                // 25 gives 2 and a return of -25 gives -2.
                const double n = double(truncated(bill / *divisor));
                if (p.kind == PostingKind::Settled) {
                    if (bill != 0) {
                        const QString e = bill > 0 ? QStringLiteral("会员") + p.card + QStringLiteral("消费，做为介绍人增加积分") + num(n)
                                                   : QStringLiteral("会员") + p.card + QStringLiteral("退货，做为介绍人积分减少积分") +
                                                         num(std::fabs(n));
                        moveIntroducer(in, inCard, n, e, p.operatorName);
                        setBillShare(p.billNumber, n);
                    }
                } else if (n - old != 0) {
                    // Only the difference is moved, but the full new share is stored: with 2
                    // booked before and 3 now, the introducer gains 1 and the bill keeps 3, ready
                    // for the next edit.
                    moveIntroducer(in, inCard, n - old, corrected + num(n - old), p.operatorName);
                    setBillShare(p.billNumber, n);
                }
            } else if (p.kind == PostingKind::Edited && old != 0 && !rules.introducerShare) {
                // With sharing switched off, an edit takes the old share back and stores 0, so
                // that it cannot be taken back twice. When sharing is on but the divisor is
                // unusable, this branch is not entered and the booked share stays.
                moveIntroducer(in, inCard, -old, corrected + num(0 - old), p.operatorName);
                setBillShare(p.billNumber, 0);
            }
        }
    }
    tx.commit();
}

std::optional<QString> points::LevelForPoints(double points, LevelOrder order)
{
    const bool member = order == LevelOrder::Member;
    const QString within = member ? QStringLiteral("SELECT 会员等级 FROM hydjsz WHERE 积分下限 <= ? AND ? <= 积分上限 ORDER BY ID LIMIT 1")
                                  : QStringLiteral("SELECT 会员等级 FROM hydjsz WHERE 积分下限 <= ? AND ? <= 积分上限 "
                                                   "ORDER BY 折扣率, ID LIMIT 1");
    // The total is bound twice, once for each limit. Where ranges overlap, the lowest ID wins for
    // the member and the smallest multiplier for the introducer.
    QVariant level = db::scalar(within, {points, points});
    if (!level.isValid()) {
        // Reached for totals in a gap between ranges or outside them all. With 0–99 at 1 and
        // 100–199 at 0.9, a total of 250 lies above both, and 0.9 sorts first. On equal
        // multipliers the member gets the level with the higher upper limit, the introducer the
        // one with the lower ID.
        if (points >= 0)
            level = db::scalar(member ? QStringLiteral("SELECT 会员等级 FROM hydjsz WHERE 积分上限 < ? "
                                                       "ORDER BY 折扣率, 积分上限 DESC, ID LIMIT 1")
                                      : QStringLiteral("SELECT 会员等级 FROM hydjsz WHERE 积分上限 < ? ORDER BY 折扣率, ID LIMIT 1"),
                               {points});
        else
            level = db::scalar(QStringLiteral("SELECT 会员等级 FROM hydjsz WHERE 会员等级 <> '无卡客户' "
                                              "ORDER BY 折扣率 DESC, 积分上限, ID LIMIT 1"));
    }
    // Also catches a matching row whose level name is NULL, for which the fallback above is not
    // tried.
    if (!level.isValid() || level.isNull())
        return std::nullopt;
    return level.toString();
}
