// The list of the purchase page: the purchase lines of a period from the period menu, or of a
// search by time, goods, supplier, purchaser, note and debt in the search panel above it;
// purchases (with or without the returns) in purchase mode, returns in return mode, each mode
// with its own saved column layout.
#pragma once
#include "goods/linelist.h"
#include "goods/purchasing.h"

#include <QVariantList>
#include <memory>

namespace Ui {
class PurchaseList;
}

class PurchaseList : public LineList {
    Q_OBJECT
public:
    explicit PurchaseList(QWidget *parent = nullptr);
    ~PurchaseList() override;

    const Ui::PurchaseList &form() const { return *ui; }

    // The list's last load: statement, values and caption.
    QString PurchaseListSql;
    QVariantList PurchaseListValues;
    QString PurchaseListCaption;

    // The search panel's captions and choices for purchase or return mode.
    void setMode(bool returns);
    void clearGoodsFilter();
    void hideSearch() override;

    // year "0" for all time or "yyyy"; month "0" for the whole year, "m" or "m-d".
    void LoadPurchaseList(const QString &year, const QString &month);
    // Loads the list for an item of the period menu (0 all … 5 last year).
    void loadPeriod(int item);
    // Runs the list's last statement again (after a whole bill was committed).
    void reloadList();
    // After a line was added or rewritten: the line comes into the list where the list's
    // statement puts it (or leaves it when the statement no longer gives it), count and
    // footer follow, and the list is laid out as after a save. The statement is not run
    // again. Returns the line's row, -1 when the list does not show it.
    int showSaved(qint64 id) override;
    // Puts the cursor on the row and shows it (nothing for -1).
    void selectRow(int row);
    void Button_findClick();
    void But_find1Click();
    void btnsavecgcolumnClick();
    void INITCOLUMNClick();
    void MenuItem23Click();

Q_SIGNALS:
    // The list holds other lines now (a period load or a search): no line is chosen.
    void periodLoaded();
    void searched();

protected:
    void removeLines(const QList<qint64> &ids) override;

private:
    bool returnMode() const;
    purchasing::ListKind listKind() const;
    void layOutList(bool withRows);
    // The layout after an add or an edit: the mode's layout, the signed 合计 in a return list,
    // sums under quantity, 合计, paid and debt.
    void layOutSaved();
    QString layoutFile() const;
    void loadList(const QString &sql, const QVariantList &values, const QString &caption);

    std::unique_ptr<Ui::PurchaseList> ui;
};
