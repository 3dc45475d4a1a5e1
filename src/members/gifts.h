// Gifts that members take for their points (table zpxx): a goods item of the catalogue,
// named by its category, name, spec and code as they were when it was registered, with the
// points one piece costs. A code and spec pair is registered once.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace gifts {

struct Gift {
    QString category; // 赠品大类
    QString name;     // 赠品名称
    QString spec;     // 赠品规格
    QString code;     // 赠品编码
    QString points;   // 赠品所需积分, the number's plain digits ("100", "12.5", "0.00001")
};

struct Registered {
    qint64 id = 0;
    Gift gift;
};

// The columns every gift list shows (ID first, hidden in every list) and their order there.
QString listStatement();

// The refusals of a gift save.
QString duplicateText();   // "该赠品积分设置已经登记"
QString wrongPointsText(); // "赠品所需积分输入有误,应为数字！"
// The refusal of an exchange's quantity: not above 0, or beyond the largest quantity.
QString wrongQuantityText();

// The catalogue goods behind a typed code: the rows whose 商品编码 is the text, else those
// whose 商品内部编码 is (then `code` is their 商品编码). Specs in the order the rows were
// added; category and name of the first row.
struct Goods {
    QString code;
    QString category;
    QString name;
    QStringList specs;
};
std::optional<Goods> findGoods(const QString &typed);

// The stock on hand of the goods a gift names, as the gift windows show it: rounded to two
// decimals, 0 for goods without records.
double stockShown(const Gift &gift);

// Typed points as they are stored: the plain digits of a number of 0 or more that a money
// box takes (Numbers::parseMoney: full-width digits and stops count, at most four decimals),
// never in the scientific form; nothing for anything else.
std::optional<QString> pointsText(const QString &typed);
// Stored points are read with Numbers::parseStored and shown with Numbers::shownStored: an
// older version wrote very small ones in the scientific form ("1E-5").

// The gifts registered under a code, in the order they were added.
QList<Registered> giftsWithCode(const QString &code);
std::optional<Gift> giftById(qint64 id);
// Whether a gift of this code and spec is registered, the row `exceptId` left out.
bool isRegistered(const QString &code, const QString &spec, std::optional<qint64> exceptId = std::nullopt);

// Why the gift cannot be saved as a new one, or as the change of the row `editedId` whose
// stored values are `before` (the duplicate check runs only when the code or the spec
// changed, and never counts the row itself); empty when it can. `typedPoints` is checked,
// and on success the gift's points are set from it: points left as the edit showed them
// stay as stored, whatever their decimals; stored ones beyond the rule (an older file) are
// named as such, to be mended.
QString refusal(Gift &gift, const QString &typedPoints, std::optional<qint64> editedId = std::nullopt,
                const std::optional<Gift> &before = std::nullopt);

// Why the gift list window cannot save the change of the row whose stored values are
// `before`: a gift of the new code and spec is registered already, unless it is this gift
// itself (code and spec as they were) and its points change. So an unchanged save is refused
// as registered. Points are checked and set as above.
QString listEditRefusal(Gift &gift, const QString &typedPoints, const Gift &before);
// Whether the gift keeps the code and spec it was stored with.
bool sameKey(const Gift &gift, const Gift &before);

qint64 add(const Gift &gift);
void change(qint64 id, const Gift &gift);
// Deletes the rows in one transaction; past exchanges keep their records.
void remove(const QList<qint64> &ids);

}
