// The rules every goods-writing window shares: the identity of a goods item and its
// uniqueness, the proposal of the next internal code, and the categories goods belong to
// by name, with renames carried into every record that names the goods.
#pragma once
#include <QString>
#include <memory>
#include <optional>

namespace goodsrules {

// A goods item is identified everywhere by these four texts.
struct GoodsKey {
    QString category; // 商品大类
    QString name;     // 商品名称
    QString spec;     // 商品规格
    QString code;     // 商品编码

    bool operator==(const GoodsKey &) const = default;
};

// ---- uniqueness of the goods key -----------------------------------------------------
// Each count leaves out the row `exceptId` (the row being edited), so one is already too many.

// Rows with exactly this key.
int countSameKey(const GoodsKey &key, std::optional<qint64> exceptId = std::nullopt);
// Rows with this goods code that belong to another category or name.
int countCodeHeldElsewhere(const QString &code, const QString &category, const QString &name,
                           std::optional<qint64> exceptId = std::nullopt);
// Rows with this internal code that belong to another category or name.
int countInternalCodeHeldElsewhere(const QString &internalCode, const QString &category, const QString &name,
                                   std::optional<qint64> exceptId = std::nullopt);

// The same two checks of codes held elsewhere, prepared once for many new goods (an import).
class NewGoodsCheck {
public:
    NewGoodsCheck();
    ~NewGoodsCheck();
    NewGoodsCheck(const NewGoodsCheck &) = delete;
    NewGoodsCheck &operator=(const NewGoodsCheck &) = delete;
    int codeHeldElsewhere(const QString &code, const QString &category, const QString &name);
    int internalCodeHeldElsewhere(const QString &internalCode, const QString &category, const QString &name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- internal codes ------------------------------------------------------------------

// The next internal code of `digits` digits (4 or 5): the largest internal code made of
// exactly that many digits, plus one, with leading zeros ("0001"/"00001" when there is
// none). Empty when the sequence is used up ("9999"/"99999" taken), so no duplicate is
// ever proposed.
QString NextInternalCode(int digits);

// ---- categories ----------------------------------------------------------------------

inline constexpr const char *RootCategoryName = "所有类别";
inline constexpr const char *NewCategoryName = "新类别";
// The longest category name the table keeps.
inline constexpr int CategoryNameLength = 30;
// The longest note of a goods item the table keeps (spxx.备注).
inline constexpr int NoteLength = 50;

// The ID of the root "所有类别" (the first row without parent), created when missing.
qint64 rootCategoryId();
// Whether a category row of this name exists.
bool categoryExists(const QString &name);
// Adds a category of this name under the root unless one exists. Returns whether it added.
bool ensureCategory(const QString &name);
// Adds a category row and returns its ID.
qint64 addCategory(qint64 parentId, const QString &name);

// Renames the category row and every goods record that names the old category, in one
// transaction. Throws DbError when the database refuses (nothing is changed then).
void renameCategory(qint64 id, const QString &oldName, const QString &newName);

// Whether any goods item is registered under the category name.
bool categoryHasGoods(const QString &name);
// Whether the category row has sub-categories.
bool categoryHasChildren(qint64 id);

// ---- carrying a goods key ------------------------------------------------------------

// Moves every purchase, sales, batch, points-gift and gift record of the goods `from` onto
// the key `to`. Call it after the goods row itself has changed, inside the same
// transaction. Nothing moves when the keys are equal, or when another goods row still
// holds the old key (its records stay with it); `movedRowId` is the goods row that moved.
void carryGoodsKey(const GoodsKey &from, const GoodsKey &to, qint64 movedRowId);

}
