#include "members/registration_members.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "members/UHYGL.h"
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
}
