// The operations that change member rows: a new member with its first points, an optional
// first stored value and the introducer's bonus; the edit of a member (a new card number
// carries the member's records along); the deletion of members. They run the member editor
// and write HYXX and the points journal JFZC; the windows that call them show the result.
//
// Callers:
//
//     memberops::AddPresets p;                   // what the editor shows first
//     p.points = "0";                            // member management; empty at the checkout
//     if (auto card = memberops::AddMember(p, this)) listAgain();
//
//     if (memberops::EditMember(memberId, this)) listAgain();     // "会员修改成功！" shown
//     memberops::deleteMembers(cards);                          // never the walk-in "000"
//
// The add is one save: the member row, its first journal row and the introducer's bonus,
// with the first recharge (record and balance) when the member starts with stored value;
// then the recharge dialog's OK writes it all. A cancelled recharge leaves the member at 0.
// After the commit the recharge completion tells and prints (the checkout registers its own
// with setRechargeCompletion(), which also opens the drawer).
#pragma once
#include "members/recharge.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class TFrmHYXX;

namespace memberops {

// The walk-in customer's card: seeded, never edited or deleted.
QString walkInCard();

// Whether some card is held by two member rows (a join with the members then doubles that
// card's rows, so counts cannot leave the members out).
bool someCardHeldTwice();

// What the editor shows when an add starts.
struct AddPresets {
    QString card;          // the card field
    QString level;         // the level selected; empty: the editor's usual choice
    QString points;        // the points field: "0" from member management, empty at the checkout
    bool clearSex = false; // the checkout starts without a sex; member management keeps the editor's
};

// Runs after the member was written and its stored value booked, before "会员增加成功！":
// the checkout shows the new member in its panel.
using AddedStep = std::function<void(const QString &card)>;

// The whole add. Returns the new card, or nothing when the editor was cancelled or the
// member could not be written ("数据处理失败！" told, nothing written).
std::optional<QString> AddMember(const AddPresets &presets, QWidget *parent, const AddedStep &added = {});

// Edits the member row `memberId` (PeoHYId) in the editor. Returns true when it was saved
// ("会员修改成功！" told). A changed card number moves every record of the card with the
// member row in one transaction. The introducer never changes in an edit.
bool EditMember(qint64 memberId, QWidget *parent);

// Deletes the members with these cards in one statement; "000" is never deleted. Their
// bills, recharges, journal rows and the members they introduced keep the card. Returns the
// number of rows deleted.
int deleteMembers(const QStringList &cards);

// The introducer's bonus for a new member, in the caller's transaction: [hyjf] edjsrjf points
// (an empty or wrong setting counts 0), a journal row, and the level that holds the new
// points when the introducer's level follows its points. Nothing when `introducer` (trimmed)
// names no member or several, or is the walk-in card. Returns whether the bonus was given.
bool writeReferralBonus(const QString &introducer, const QString &newCard, const QString &operatorName);

// ---- stored value -------------------------------------------------------------------------

// What follows a saved recharge (the record and the balance are committed by then): the
// operator is told "充值成功！", and the checkout prints the receipt and opens the drawer.
struct RechargeCompletion {
    std::function<void(const recharge::Saved &saved)> finish;
};
void setRechargeCompletion(RechargeCompletion completion);
// The completion in use: the registered one, or the members' own "充值成功！".
const RechargeCompletion &rechargeCompletion();

// ---- the editor's fields --------------------------------------------------------------------

// Puts the editor's fields back to those of a new member (the sex list left unchosen).
void resetEditor(TFrmHYXX &editor);

}
