// The points journal (JFZC): a row for every change of a member's points, with the points
// after it. Written in the caller's transaction, by every save that moves points.
#pragma once
#include <QString>

namespace pointsjournal {

// A row dated today (the program's clock); the points after it in plain digits, which read
// back as the same number.
void write(const QString &card, const QString &event, double pointsAfter, const QString &operatorName);

}
