// The operators' rights: one yes/no column of `userinfo` per right, the flag each becomes on
// the main window at login, and the built-in super user's defaults.
#pragma once
#include <QString>
#include <QVariant>
#include <vector>

class QSqlRecord;

// The flags of one operator. Thirteen grant something when set, nine restrict when set.
struct OperatorRights {
    bool CanPurchase = false;
    bool CanSell = false;
    bool CanViewStock = false;
    bool CanViewProfit = false;
    bool CanIncomeExpense = false;
    bool CanManageStaff = false;
    bool CanManageMembers = false;
    bool CanMemberSettings = false;
    bool CanStatistics = false;
    bool CanBackup = false;
    bool CanRestore = false;
    bool CanUpgrade = false;
    bool CanEditGoods = false;

    bool FixedSalePrice = false;
    bool LockHandler = false;
    bool LockSaleDate = false;
    bool NoEditDelete = false;
    bool NoRepayment = false;
    bool HidePurchasePrice = false;
    bool OwnRecordsOnly = false;
    bool NoExcelImport = false;
    bool NoExcelExport = false;

    bool operator==(const OperatorRights &) const = default;
};

namespace rights {

// The built-in operator who has no row in `userinfo`.
QString superUser();
// Whether a typed login name stands for the super user (blanks around it do not count).
bool isSuperUser(const QString &loginText);

struct Right {
    const char *column;       // the `userinfo` column
    bool OperatorRights::*flag;
    bool granting;            // one of the first thirteen
    const char *control;      // the staff page's check box of the right
};

// All 22 rights: the 13 granting ones in the order of the staff page's check group, then
// the 9 restricting ones.
const std::vector<Right> &all();
// The granting ones only (items 0..12 of the check group), and the restricting ones.
std::vector<Right> granting();
std::vector<Right> restricting();

// The super user's flags: every granting right, no restriction.
OperatorRights superUserRights();

// Flags from a `userinfo` row: a NULL or missing column counts as no.
OperatorRights fromRecord(const QSqlRecord &row);

// The flags of an operator as they are loaded at login: from the operator's row, or the
// super user's defaults when the trimmed login id is the super user's and has no row.
OperatorRights load(const QString &loginId);

}
