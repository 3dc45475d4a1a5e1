#include "members/registration_members.h"

#include "core/UDREXECEL.h"
#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "members/UHYGL.h"
#include "members/Uqkhk.h"
#include "widgets/uiservices.h"

namespace {

// Member management with the operator's rights; false when the operator may not manage members.
bool openMemberManagement(TFrm_shopmanage &main)
{
    if (!main.CanManageMembers) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), &main);
        return false;
    }
    TFrmHYGL::ManagementOptions o;
    o.canMemberSettings = main.CanMemberSettings;
    o.noEditDelete = main.NoEditDelete;
    o.ownRecordsOnly = main.OwnRecordsOnly;
    o.operatorName = main.OperatorName;
    o.lockHandler = main.LockHandler;
    TFrmHYGL::openManagement(o);
    return true;
}

}

void members::registerMemberWindows()
{
    // The member list's "导入EXCEL": members under the list's own titles; the walk-in card
    // "000" is no sample and is never imported over.
    TFrmHYGL::setMemberImport([](QWidget *) {
        TFrmDREXECEL &importer = FrmDREXECEL();
        importer.setTarget(QStringLiteral(
                               "select top 1 PeoHYId as peoHYid, PeoHYcode as 会员卡号, PeoHYname as 会员姓名, PeoTel as 联系电话, "
                               "Peomobil as 手机, PeoHYdj as 会员等级, PeoHYjf as 会员积分, PeoHYczje as 储值金额, Peosex as 性别, "
                               "PeoAddr as 通讯地址, PeoHYmm as 会员密码, PeoHYqrmm as 确认密码, PeoHYISSJ as 自动升级, "
                               "PeoHYJSR as 介绍人, PeoHYJRRQ as 加入日期, PeoHYiscsrq as 是否生日提醒, PeoHYcsrq as 出生日期, "
                               "PeoHYzt as 会员状态, PeoHYissx as 是否失效, PeoHYsxrq as 失效日期, PeoCompanyname as 单位信息, "
                               "PeoEmail as 电子邮箱, Peozjlx as 证件类型, Peozjhm as 证件号码, Peofax as 传真, Peopostcode as 邮编, "
                               "Peojob as 职务, PeoQQ as QQMSN, Peowww as 网址, Peoywy as 业务员, PeoMemo as 备注 "
                               "from HYXX where PeoHYcode <> '000'"),
                           QStringLiteral("会员管理"), false, true, false, false, 0);
        return ui::runModal(importer) == QDialog::Accepted;
    });

    mainhooks::setAction(QStringLiteral("SBHYGLClick"), [](TFrm_shopmanage &main) {
        if (openMemberManagement(main))
            main.setActivePage(main.TabJMDH);
    });
    mainhooks::setAction(QStringLiteral("SBKhglClick"), [](TFrm_shopmanage &main) { openMemberManagement(main); });

    // The member consumption query alone: "会员消费记录查询" for everyone, "销售记录汇总" for
    // the operators who may see statistics.
    mainhooks::setAction(QStringLiteral("MHYXFCXClick"), [](TFrm_shopmanage &main) {
        TFrmHYGL::openConsumption(main.OwnRecordsOnly, QString(), main.OperatorName);
    });
    mainhooks::setAction(QStringLiteral("NxsjlhzClick"), [](TFrm_shopmanage &main) {
        if (!main.CanStatistics) {
            ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), &main);
            return;
        }
        TFrmHYGL::openConsumption(main.OwnRecordsOnly, QString(), main.OperatorName);
    });
    // The debts and repayments of all members, without the buttons of one member.
    mainhooks::setAction(QStringLiteral("KHQKTJClick"), [](TFrm_shopmanage &main) {
        main.setNavigationCaption(QStringLiteral("界面导航--轻松查看会员欠款还款"));
        if (!main.CanStatistics) {
            ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), &main);
            return;
        }
        TFrmqkhk::openForAll(main.OperatorName, main.LockHandler, main.NoEditDelete);
    });
}
