// How members earn points, kept in section [hyjf] of filename.ini in the program folder:
// points by the amount spent, the bonus of an introducer for each member it brings, and the
// introducer's share of the points its members earn.
#pragma once
#include <QString>

namespace pointsrules {

struct Rules {
    bool byAmount = true;         // ckmxfjf: members earn points by the amount they spend
    QString yuanPerPoint = "2";   // edmxfjf: yuan spent per point
    bool introducerBonus = false; // ckjsrjf: an introducer earns a bonus per member added
    QString bonus;                // edjsrjf: the bonus in points
    bool introducerShare = false; // ckhyjsr: an introducer earns from its members' points
    QString sharePer;             // edhyjsr: points a member earns per point for its introducer; 0 none
};

// The stored rules; a key that is missing keeps the value of `defaults`.
Rules load(const Rules &defaults = Rules());

// Checks the typed numbers and puts them in their stored form (a plain number; an empty
// bonus or share becomes "0"). Returns the message of the first field that is wrong, or an
// empty text. The yuan per point is checked only while points by amount are on. Typed
// numbers take at most Numbers::MoneyDecimals; the bonus and the share, still as `shown`
// (the rules as the window loaded them), keep a stored number with more, which they book
// exactly. The yuan per point never does: the checkout reckons it in ten-thousandths.
QString check(Rules &rules, const Rules &shown = Rules());

// Writes all six keys.
void save(const Rules &rules);

// The rules as numbers, for the windows that apply them (0 where a text is not a number).
double yuanPerPoint(const Rules &rules);
double bonusPoints(const Rules &rules);
double sharePer(const Rules &rules);

}
