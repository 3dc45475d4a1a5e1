// Goods entry at the checkout: the weighing-scale bar code split into goods code and
// quantity, the catalogue lookups by goods code, spec and internal code, and the price rule
// (list price × discount).
#pragma once
#include <QList>
#include <QString>
#include <optional>

class IniFile;

namespace checkoutgoods {

// The layout of a scale bar code, [Sys] of filename.ini. Positions count characters from 1.
struct ScaleLayout {
    bool enabled = false;        // RBDZC
    QString flag = "SP";         // DZCBZW: the text a scale bar code starts with
    QString flagPosition = "1";  // DZCBZWbeg: where the flag must stand
    int codeBegin = 3;           // DZCspbmbeg
    int codeEnd = 8;             // DZCspbmend
    int weightBegin = 9;         // DZCzljebeg
    int weightEnd = 13;          // DZCzljeend
    int decimals = 2;            // DZCzljexsw: decimals at the end of the weight part

    // The settings, each missing or unreadable key taking the value of `defaults`.
    static ScaleLayout read(const IniFile &ini, const ScaleLayout &defaults);
};

struct ScaleReading {
    QString code;                    // the goods code (the text itself unless a scale bar code)
    std::optional<QString> quantity; // the weight or count the bar code carries, as written
    bool badQuantity = false;        // a quantity part that is no number
};

// Splits a scale bar code: with the shipped layout "SP00012300150" gives the goods code
// "000123" and the quantity "001.50". The flag matches without regard to case. Without the
// scale on, or for a text that does not start with the flag (an empty flag marks nothing),
// the code is the text unchanged.
ScaleReading ParseScaleBarcode(const QString &text, const ScaleLayout &layout);

// A goods row as the entry boxes take it.
struct GoodsRow {
    QString category;
    QString name;
    QString spec;
    QString code;
    QString salePrice;  // 销售单价 as text (empty when not set)
    bool fixedPrice = false; // 折扣率 1: sold at its price, no member discount
    // 销售单价 beyond what a money box takes (an older file may hold one): the entry boxes
    // never take it, and the goods are not sold at it.
    bool priceBeyond = false;
};

// Why goods whose stored retail price is beyond what a money box takes are not sold at it,
// and where that price is mended.
QString storedPriceRefusal(const GoodsRow &row);

// Every row of this goods code, in the order entered.
QList<GoodsRow> goodsByCode(const QString &code);
// The first row of this code and spec.
std::optional<GoodsRow> goodsByCodeAndSpec(const QString &code, const QString &spec);
// The first row whose internal code is this and whose spec is `spec`.
std::optional<GoodsRow> goodsByInternalCode(const QString &internalCode, const QString &spec);

// The price rule: discounted price = list price × discount, as plain text, unrounded;
// or the refusal of a list price or discount that is no number.
struct Price {
    QString discounted;
    QString refusal;
    bool listPriceWrong = false;
};
Price discountedPrice(const QString &listPrice, const QString &discount);

}
