// The new accounting period: the stock on hand of every goods item becomes one opening
// purchase line dated today, valued at the catalogue purchase price, and the purchase,
// sales, bill and gift history is deleted. A copy of the database is written beside it first;
// the replacement is one transaction, so a failure or a cut leaves the history as it was.
#pragma once
#include "goods/stock.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace newperiod {

// One goods item's opening stock: its stock on hand rounded to 4 decimals (never 0) and its
// catalogue purchase price (empty when it has none).
struct OpeningLine {
    stock::GoodsKey key;
    QVariant price;
    double quantity = 0;
};

// The goods that were bought or sold and have stock (negative stock included), in the order
// of their goods key.
std::vector<OpeningLine> openingStock();

// The copy of the database written before the history goes: its file name in the program
// folder for this moment.
QString backupName(const QDateTime &moment);
// Writes the copy; throws AppError naming the reason when it cannot.
QString writeBackup();

// Deletes the purchase, sales, bill and gift history and writes one opening purchase line per
// goods item, in one transaction. `progress` is called with the number of lines written.
void replaceHistory(const std::vector<OpeningLine> &lines, const QDate &today, const std::function<void(int)> &progress = {});

}
