/*
 * Turns an operator's yes/no columns in `userinfo` into an OperatorRights value, driven by one
 * static table that ties each column to a member pointer. Loading looks for the operator's row
 * first and falls back to built-in defaults only when there is none. The filtered lists and the
 * super user's flags come from the same table, so a new right needs a row there as well as its
 * field.
 */
#include "core/rights.h"

#include "platform/database.h"

#include <QSqlRecord>

QString rights::superUser() { return QStringLiteral("超级用户"); }

bool rights::isSuperUser(const QString &loginText) { return loginText.trimmed() == superUser(); }

const std::vector<rights::Right> &rights::all()
{
    using R = OperatorRights;
    // Granting rows stay first and in check group order, since granting() keeps this order and its
    // positions serve as group indexes.
    static const std::vector<Right> list = {
        {"rkright", &R::CanPurchase, true, "Group_UserRight0"},
        {"ckright", &R::CanSell, true, "Group_UserRight1"},
        {"kcright", &R::CanViewStock, true, "Group_UserRight2"},
        {"splrright", &R::CanViewProfit, true, "Group_UserRight3"},
        {"SZright", &R::CanIncomeExpense, true, "Group_UserRight4"},
        {"yhright", &R::CanManageStaff, true, "Group_UserRight5"},
        {"khglright", &R::CanManageMembers, true, "Group_UserRight6"},
        {"hyszright", &R::CanMemberSettings, true, "Group_UserRight7"},
        {"statright", &R::CanStatistics, true, "Group_UserRight8"},
        {"Sjbfright", &R::CanBackup, true, "Group_UserRight9"},
        {"Sjhyright", &R::CanRestore, true, "Group_UserRight10"},
        {"Zxsjright", &R::CanUpgrade, true, "Group_UserRight11"},
        {"spglright", &R::CanEditGoods, true, "Group_UserRight12"},
        {"Noysxsjgright", &R::FixedSalePrice, false, "checkysxsjg"},
        {"ggyhright", &R::LockHandler, false, "Checkggyh"},
        {"ggrqright", &R::LockSaleDate, false, "Checkggrq"},
        {"Noeditright", &R::NoEditDelete, false, "ChectEdit"},
        {"NoHKright", &R::NoRepayment, false, "CheckHK"},
        {"cgdjright", &R::HidePurchasePrice, false, "Checkcgdj"},
        {"Nockqtyhright", &R::OwnRecordsOnly, false, "Checkckqtyh"},
        {"DRexcelright", &R::NoExcelImport, false, "checkDRexcel"},
        {"DCexcelright", &R::NoExcelExport, false, "checkDCexcel"},
    };
    return list;
}

std::vector<rights::Right> rights::granting()
{
    std::vector<Right> out;
    for (const Right &r : all())
        if (r.granting)
            out.push_back(r);
    return out;
}

std::vector<rights::Right> rights::restricting()
{
    std::vector<Right> out;
    for (const Right &r : all())
        if (!r.granting)
            out.push_back(r);
    return out;
}

OperatorRights rights::superUserRights()
{
    OperatorRights flags;
    // The flag's kind is its default: CanSell (granting) becomes true, LockHandler (restricting)
    // becomes false.
    for (const Right &r : all())
        flags.*r.flag = r.granting;
    return flags;
}

OperatorRights rights::fromRecord(const QSqlRecord &row)
{
    OperatorRights flags;
    for (const Right &r : all()) {
        const int at = row.indexOf(QLatin1String(r.column)); // names compare without case
        // The index test comes first, so a missing column, index -1, is never read.
        flags.*r.flag = at >= 0 && !row.isNull(at) && row.value(at).toBool();
    }
    return flags;
}

OperatorRights rights::load(const QString &loginId)
{
    const QString id = loginId.trimmed();
    // userId is declared NOCASE in the schema, so letter case does not matter here.
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM userinfo WHERE userId = ?"), {id});
    if (q.next())
        return fromRecord(q.record());
    // A stored row wins even for the super user; any other unknown id gets all flags false, which
    // grants nothing but sets no restriction either.
    return id == superUser() ? superUserRights() : OperatorRights{};
}
