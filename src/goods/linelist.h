// What the lists of the purchase page and of the sales page share: the main window they
// follow, the grid with its default widths, the search panel's goods boxes and the years its
// time choice offers, the operator's own-records filter and staff box, the deleting of the
// chosen lines and the export of the list.
#pragma once
#include "widgets/sqlcondition.h"

#include <QList>
#include <QWidget>

class AppError;
class GoodsFilterGroup;
class ListGrid;
class PeriodFilter;
class StaffCombo;
class TFrm_shopmanage;

class LineList : public QWidget {
    Q_OBJECT
public:
    // The main window whose mode, operator and rights the list follows; set once by the page
    // before the list is used.
    void attach(TFrm_shopmanage &main);

    ListGrid *grid() const { return m_grid; }

    // Deletes the lines the operator selected, or else the line clicked last (`clickedId`),
    // after asking; the ids deleted (none when nothing was deleted).
    QList<qint64> deleteChosen(const QString &clickedId);

    // After a line was added or rewritten: the line comes into the list where the list's
    // statement puts it, count and footer follow; the statement is not run again. The row,
    // -1 when the list does not show it.
    virtual int showSaved(qint64 id) = 0;
    virtual void hideSearch() = 0;

protected:
    explicit LineList(QWidget *parent);

    // The list's controls and what differs between the two lists.
    struct Controls {
        ListGrid *grid = nullptr;
        GoodsFilterGroup *goods = nullptr;
        PeriodFilter *time = nullptr;
        QString table, dateColumn; // the lines and their date: a whole-year search offers their years
        QString handlerColumn;     // who entered a line (the own-records filter)
        QList<int> lastWidths;     // the default widths from position 13 on
    };
    // Called once by the list after its form is set up.
    void setUp(const Controls &controls);

    TFrm_shopmanage &main() const;
    bool attached() const { return m_main != nullptr; }
    // With the own-records restriction: only the operator's own lines.
    SqlCondition ownRecords() const;
    // The search panel's staff box: every staff name, or the operator's own name only under
    // the own-records restriction.
    void fillStaffFilter(StaffCombo *box) const;
    // The list to a workbook, for an operator who may export.
    void exportGrid(const QString &caption) const;

    // The text that refuses deleting the line of a row (empty: it may be deleted).
    virtual QString refusal(int row) const;
    // Deletes the lines in one transaction; AppError when nothing was deleted.
    virtual void removeLines(const QList<qint64> &ids) = 0;
    // What the operator is told when deleting failed.
    virtual QString failure(const AppError &error) const;

private:
    TFrm_shopmanage *m_main = nullptr;
    ListGrid *m_grid = nullptr;
    QString m_handlerColumn;
};
