// Controls the purchase page's forms place by promotion: the supplier box, which may bring
// every supplier back before its list opens, and the search panel's time choice under the
// names of this page; and the refilling of a box's list that keeps what is typed in it.
#pragma once
#include "widgets/periodfilter.h"

#include <QComboBox>
#include <functional>

class SupplierBox : public QComboBox {
    Q_OBJECT
public:
    explicit SupplierBox(QWidget *parent = nullptr);

    // Runs (inside the error guard) each time the list is about to open.
    std::function<void()> beforePopup;
    void showPopup() override;
};

class PurchasePeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit PurchasePeriodFilter(QWidget *parent = nullptr);
};

// Chooses a spec in a spec box as a goods item added or looked up brings it: a box with fewer
// than two entries takes it as its one entry. True when it was chosen already, so that the
// box's change did not run and the caller runs it.
bool chooseSpec(QComboBox *specs, const QString &spec);

// Gives the box a new list; the text in it stays and no entry is chosen.
void refillKeepingText(QComboBox *box, const QStringList &items);
