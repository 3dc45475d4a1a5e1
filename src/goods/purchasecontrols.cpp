/*
 * Opens the supplier list after an optional refill, names the period filter's parts for the
 * purchase page, and changes combo box lists without setting off their change handlers.
 */
#include "goods/purchasecontrols.h"

#include "widgets/guard.h"

#include <QSignalBlocker>

SupplierBox::SupplierBox(QWidget *parent) : QComboBox(parent) {}

void SupplierBox::showPopup()
{
    if (beforePopup)
        guard::run(beforePopup);
    QComboBox::showPopup();
}

namespace {

PeriodFilter::Names purchaseNames()
{
    PeriodFilter::Names names;
    names.kind = QStringLiteral("RB_SeltimeType1");
    names.prompt = QStringLiteral("spSkinLabel29");
    names.day = QStringLiteral("com_selday1");
    names.monthOrYear = QStringLiteral("com_seltime1");
    names.yearPanel = QStringLiteral("cgpansely");
    names.year = QStringLiteral("cgcbbcomyear");
    names.rangePanel = QStringLiteral("PnlAsjdCxJH");
    names.from = QStringLiteral("DateEditFromJH");
    names.to = QStringLiteral("DateEditToJH");
    return names;
}

}

PurchasePeriodFilter::PurchasePeriodFilter(QWidget *parent) : PeriodFilter(purchaseNames(), period::Kind::All, parent) {}

void refillKeepingText(QComboBox *box, const QStringList &items)
{
    // The text is saved first because clear() empties an editable box, and it is written back last
    // because addItems() on an empty box selects the first entry.
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

bool chooseSpec(QComboBox *specs, const QString &spec)
{
    // The single entry is left unselected, so the selection below is a real change and signals it,
    // after the blocker is gone. False also means a longer list lacks the spec.
    if (specs->count() < 2) {
        const QSignalBlocker block(specs);
        specs->clear();
        specs->addItem(spec);
        specs->setCurrentIndex(-1);
    }
    const int at = specs->findText(spec, Qt::MatchFixedString);
    if (at < 0)
        return false;
    if (at != specs->currentIndex()) {
        specs->setCurrentIndex(at);
        return false;
    }
    return true;
}
