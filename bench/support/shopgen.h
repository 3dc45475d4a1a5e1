// A large, made-up shop history for the benchmarks: goods, suppliers, members, purchase lines,
// sales bills with their lines, goods given for points. The database is made by the program's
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
    int salesLines = 1000000;
    int gifts = 20000;
    int members = 5000;
    int suppliers = 200;
};

struct Shop {
    QString folder;       // the program folder
    QString databasePath; // dbOffice.db in it
    QVector<stock::GoodsKey> goods; // the generated catalogue, in the order entered
    QStringList memberCards;
    QStringList suppliers;
    double seconds = 0;   // time taken to build it
    bool scaled = false;  // built smaller or larger than asked through SHOPGEN_SCALE
};

// Builds the shop in `folder` (made when missing; it must not hold a database yet) and
// points the program folder at it. The shared connection is left open on the new file.
// Sizes can be scaled down with the environment variable SHOPGEN_SCALE (e.g. 0.1).
Shop generate(const QString &folder, Sizes sizes = {}, quint32 seed = 20261212);

}
