// Which bills an operation wrote, and what they were before: while a BillWatch lives, every
// bill header (ypckfb row) inserted, updated or deleted on the program's connection is noted
// once, with the row as it stood before its first change (or that it was new). A change
// that is rolled back is forgotten with it, for the notes are written in the same
// transaction. The consumption window brings what a sale, a return, a bill edit or delete
// or a repayment wrote into its panel and bill list from these notes, without summing the
// member's history or running the list's statement again.
#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace billwatch {

// One bill written while watched.
struct Written {
    qint64 id = 0;
    bool existed = false; // the bill was there before (then `card`, `total`, `debt` are its old values)
    bool exists = false;  // the bill is there now (then `newCard`, `newTotal`, `newDebt`)
    QString card, newCard;
    double total = 0, debt = 0, newTotal = 0, newDebt = 0;
};

class BillWatch {
public:
    BillWatch();
    ~BillWatch();
    BillWatch(const BillWatch &) = delete;
    BillWatch &operator=(const BillWatch &) = delete;

    // The bills written since the watch began, by ID.
    QList<Written> written() const;
    // The bills as they were before, as a statement that stands for the table: prefix a
    // statement over `ypckfb` with "WITH ypckfb AS (" + before() + ") " and it reads the old
    // rows of the written bills that existed instead of the table.
    static QString before();
};

}
