#include "core/rights.h"

#include "platform/database.h"

#include <QSqlRecord>

QString rights::superUser() { return QStringLiteral("超级用户"); }

bool rights::isSuperUser(const QString &loginText) { return loginText.trimmed() == superUser(); }

const std::vector<rights::Right> &rights::all()
{
    using R = OperatorRights;
    static const std::vector<Right> list = {
        {"rkright", &R::CanPurchase, "采购进货/退货", true, nullptr},
        {"ckright", &R::CanSell, "会员消费/退货", true, nullptr},
        {"kcright", &R::CanViewStock, "库存查看", true, nullptr},
        {"splrright", &R::CanViewProfit, "商品利润", true, nullptr},
        {"SZright", &R::CanIncomeExpense, "其他收支", true, nullptr},
        {"yhright", &R::CanManageStaff, "员工管理", true, nullptr},
        {"khglright", &R::CanManageMembers, "会员/供货商/往来管理", true, nullptr},
        {"hyszright", &R::CanMemberSettings, "会员设置", true, nullptr},
        {"statright", &R::CanStatistics, "销售统计", true, nullptr},
        {"Sjbfright", &R::CanBackup, "数据备份", true, nullptr},
        {"Sjhyright", &R::CanRestore, "数据还原", true, nullptr},
        {"Zxsjright", &R::CanUpgrade, "在线升级", true, nullptr},
        {"spglright", &R::CanEditGoods, "商品管理", true, nullptr},
        {"Noysxsjgright", &R::FixedSalePrice, "不允许该员工销售时任意修改商品的销售价格（按预设的销售价格出货）", false, "checkysxsjg"},
        {"ggyhright", &R::LockHandler, "不允许该员工任意更改进货人（采购进货）和出货人（销售出货）的名称", false, "Checkggyh"},
        {"ggrqright", &R::LockSaleDate, "不允许该员工任意更改出货日期进行销售（只允许销售当天的货物）", false, "Checkggrq"},
        {"Noeditright", &R::NoEditDelete, "不允许删除修改已录入的采购记录,会员消费记录,收支记录（只允许增加记录）", false, "ChectEdit"},
        {"NoHKright", &R::NoRepayment, "不允许执行“还供货商款”和“客户还款”操作", false, "CheckHK"},
        {"cgdjright", &R::HidePurchasePrice, "不允许该员工看到采购单价（采购进货界面）", false, "Checkcgdj"},
        {"Nockqtyhright", &R::OwnRecordsOnly, "不允许统计其他员工录入的记录（仅可以统计自己录入的记录）", false, "Checkckqtyh"},
        {"DRexcelright", &R::NoExcelImport, "不允许导入EXCEL", false, "checkDRexcel"},
        {"DCexcelright", &R::NoExcelExport, "不允许导出EXCEL", false, "checkDCexcel"},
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
    for (const Right &r : all())
        flags.*r.flag = r.granting;
    return flags;
}

OperatorRights rights::fromRecord(const QSqlRecord &row)
{
    OperatorRights flags;
    for (const Right &r : all()) {
        const int at = row.indexOf(QLatin1String(r.column)); // names compare without case
        flags.*r.flag = at >= 0 && !row.isNull(at) && row.value(at).toBool();
    }
    return flags;
}

OperatorRights rights::load(const QString &loginId)
{
    const QString id = loginId.trimmed();
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM userinfo WHERE userId = ?"), {id});
    if (q.next())
        return fromRecord(q.record());
    return id == superUser() ? superUserRights() : OperatorRights{};
}
