// The slips of purchase bills: the purchase and purchase-return slip of one bill, with the
// supplier's debts, and the purchase prices hidden from an operator barred from them.
#pragma once
#include <QString>

namespace report {
class Report;
}

namespace purchaseslip {

// Puts "-" into every object of a purchase slip or a purchase list report (CGDJ.chm,
// CGTHDJ.chm, cgbb.chm, cgthbb.chm) that would show a purchase price or amount.
void hidePurchasePrices(report::Report &report);

// The slip of a committed batch bill in the preview: its lines read by the bill number (so a
// bill outside the list's period prints whole), the supplier's earlier debt (his lines of
// other bills or of none) and accumulated debt, the header of the checkout bills.
struct BillSlip {
    QString bill;
    bool returns = false;
    QString supplier;
    QString operatorName;
    bool hidePurchasePrices = false;
};
// False when nothing was shown (a missing template is told by the host).
bool PrintBillSlip(const BillSlip &slip);

}
