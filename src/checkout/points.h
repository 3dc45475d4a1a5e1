// Points: what a bill earns while it is entered, line by line; how a settled, deleted or
// edited bill is posted to the points journal, the member's level and the introducer; and
// the level a points total belongs to. The walk-in customer earns no points: the checkout
// does not count lines for it.
#pragma once
#include "platform/money.h"

#include <QString>
#include <optional>

class IniFile;

namespace points {

// The points rules of section [hyjf], kept by the member settings.
struct PointsRules {
    bool amountPoints = true;         // ckmxfjf: ordinary goods earn amount points
    QString yuanPerPoint = "2";       // edmxfjf: yuan of ordinary amount per point (the checkout's EdperJF)
    bool introducerShare = false;     // ckhyjsr: the introducer earns a share of the member's bills
    QString introducerDivisor = "0";  // edhyjsr: the bill's points are divided by this for the introducer

    static PointsRules read(const IniFile &ini);
    // From the program's settings file.
    static PointsRules read();
};

// The running points of the bill being entered (the checkout's labels). All positive while
// the bill is entered, also for a return; settlement stores them negated for a return.
struct BillPoints {
    Money ordinaryAmount;      // LXFJE: the absolute line totals of ordinary goods
    qint64 amountPoints = 0;   // LXFJEJF: Trunc(ordinary amount / yuan per point)
    qint64 piecePoints = 0;    // LAJJF: per special-goods line Trunc(|quantity| × 每件积分)
    qint64 billPoints = 0;     // labjf: amount points + per-piece points
};

// A line as the points see it: the goods by code and spec, its quantity and total as stored
// (both negative on a return line).
struct PointsLine {
    QString code;
    QString spec;
    double quantity = 0;
    double total = 0;
};

// The goods' points per piece (spxx.每件积分 of the goods with this code and spec); none for
// ordinary goods and for goods not in the catalogue.
std::optional<double> pointsPerPiece(const QString &code, const QString &spec);
// Why a line of `quantity` of these goods is not entered for a member: the goods' stored points
// per piece lie beyond what a points box takes (an older file may hold such a number; the
// message names the goods and where the number is mended), or the line's points would. None
// for ordinary goods and for points within the rule.
std::optional<QString> piecePointsRefusal(const QString &code, const QString &spec, double quantity);
// The points a special-goods line earns: Trunc(|quantity| × points per piece), the product
// formed exactly on the digits of both, so that the rule checks the figure that is booked.
qint64 linePiecePoints(double quantity, double perPiece);

// After a line was added to a sale (returnBill false) or a return.
void AddLinePoints(BillPoints &bill, const PointsLine &added, bool returnBill, const PointsRules &rules);
// After a line was edited: the line before and after the edit.
void ReplaceLinePoints(BillPoints &bill, const PointsLine &before, const PointsLine &after, const PointsRules &rules);
// For each line deleted.
void RemoveLinePoints(BillPoints &bill, const PointsLine &removed, const PointsRules &rules);

// What is posted.
enum class PostingKind { Settled = 1, Deleted = 2, Edited = 3 };
struct Posting {
    PostingKind kind = PostingKind::Settled;
    QString card;
    double pointsAfter = 0;          // the member's PeoHYjf after the caller changed it
    double billPoints = 0;           // signed: negative for a return bill; a deleted bill's 消费积分
    double oldBillPoints = 0;        // the bill's points before an edit, 0 otherwise
    QString operatorName;
    QString billNumber;
    double oldIntroducerPoints = 0;  // the bill's ypckfb.jsrjf before an edit or deletion, 0 for a new bill
};

// Journals the member's change, sets the member's automatic level and gives the introducer
// its share (or takes it back), in one transaction of its own inside the caller's.
// The introducer's step runs when the bill's points or the points the introducer had from
// the bill are not 0, so a bill whose points went to 0, or a deleted bill, takes the
// introducer's share back. The caller re-reads the member afterwards.
void PostMemberPoints(const Posting &posting, const PointsRules &rules);

// Which order the level table is walked in: the member's (by ID) or the introducer's (by
// price multiplier, smallest first).
enum class LevelOrder { Member, Introducer };
// The level of a points total: the first level whose inclusive range holds the points;
// when none does, for points of 0 or more the level with the deepest discount among those
// lying wholly below them, for negative points the level with the smallest discount other
// than "无卡客户". None when the table gives nothing: the member keeps the level he has.
std::optional<QString> LevelForPoints(double points, LevelOrder order = LevelOrder::Member);

}
