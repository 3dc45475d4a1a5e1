// The list of the sales page: the sales lines of all time (or a period), or of a search by
// time, goods, customer, shipper, note and open debt in the search panel above it; sales (with
// or without the returns) in sale mode, returns in return mode, each mode with its own saved
// column layout.
#pragma once
#include "goods/linelist.h"
#include "sales/saleslines.h"

#include <QVariantList>
#include <memory>

namespace Ui {
class SalesList;
}

class SalesList : public LineList {
    Q_OBJECT
public:
    explicit SalesList(QWidget *parent = nullptr);
    ~SalesList() override;

    const Ui::SalesList &form() const { return *ui; }

    // The list's last load: statement, values and caption.
    QString SalesListSql;
    QVariantList SalesListValues;
    QString SalesListCaption;

    // The search panel's captions and choices for sale or return mode.
    void setMode(bool returns);
    void hideSearch() override;

    // year "0" for all time or "yyyy"; month "0" for the whole year, "m" or "m-d".
    void LoadSalesList(const QString &year, const QString &month);
    // After a line was added or rewritten: the line comes into the list where the list's
    // statement puts it, count and footer follow; the statement is not run again. The row,
    // -1 when the list does not show it.
    int showSaved(qint64 id) override;
    void cButton_findClick();
    void But_findClick();
    void exportList();

Q_SIGNALS:
    // The list holds other lines now (a load or a search): no line is chosen.
    void listLoaded();
    void cancelled();

protected:
    // A line of a checkout bill is deleted with its bill only.
    QString refusal(int row) const override;
    void removeLines(const QList<qint64> &ids) override;
    QString failure(const AppError &error) const override;

private:
    bool returnMode() const;
    saleslines::ListKind kind() const;
    QString layoutFile() const;
    void layOut(bool withRows);
    void loadList(const QString &sql, const QVariantList &values, const QString &caption);

    std::unique_ptr<Ui::SalesList> ui;
    bool m_laying = false;
    class QTimer *m_saveWidths = nullptr;
};
