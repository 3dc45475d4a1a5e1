#include "members/registration_members.h"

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
