// A large, made-up shop history for the benchmarks: ten years of goods, suppliers, members,
// purchase lines, sales bills with their lines (about 40% of them to the walk-in card "000",
// one member with about 2,000 bills of his own, some bills left in debt), goods given for
// points, the points journal, stored-value recharges and member repayments, paid by every
// method. The database is made by the program's
// own schema code and filled in one transaction; the same seed gives the same shop.
#pragma once
#include "goods/stock.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace shopgen {

struct Sizes {
    int goods = 10000;
    int purchaseLines = 200000;
    int salesLines = 1000000; // about 300,000 bills
    int gifts = 20000;
    int members = 50000;
    int suppliers = 200;
    // Negative: in proportion to the members (4, 2 and 0.6 per member: 200,000, 100,000 and
    // 30,000 for 50,000 members).
    int journal = -1; // points journal rows
    int recharges = -1;
    int repayments = -1;
    // The same shop `factor` times over in members and everything they did (the goods,
    // suppliers and the ten years stay): the growth figures' shop.
    Sizes times(int factor) const
    {
        Sizes s = *this;
        for (int *n : {&s.purchaseLines, &s.salesLines, &s.gifts, &s.members, &s.journal, &s.recharges, &s.repayments})
            if (*n > 0)
                *n *= factor;
        return s;
    }
};

struct Shop {
    QString folder;       // the program folder
    QString databasePath; // dbOffice.db in it
    QVector<stock::GoodsKey> goods; // the generated catalogue, in the order entered
    QStringList memberCards;
    QString busyCard; // the member with about 2,000 bills
    QStringList suppliers;
    double seconds = 0;   // time taken to build it
    bool scaled = false;  // built smaller or larger than asked through SHOPGEN_SCALE
    bool fromCache = false; // copied from the shops kept in SHOPGEN_CACHE (`seconds`: the copy)
};

// Builds the shop in `folder` (made when missing; it must not hold a database yet) and
// points the program folder at it. The shared connection is left open on the new file.
// Sizes can be scaled down with the environment variable SHOPGEN_SCALE (e.g. 0.1), and
// multiplied for the growth figures with SHOPGEN_TIMES (e.g. 4, see Sizes::times). With
// SHOPGEN_CACHE naming a folder, a shop once generated is kept there and copied from there the
// next time the same sizes, seed and tables are asked for (a few seconds instead of minutes).
Shop generate(const QString &folder, Sizes sizes = {}, quint32 seed = 20261212);

}
