// The reminder and SMS windows put within the main window's reach.
#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "members/UHYGL.h"
#include "messaging/UQFDX.h"
#include "messaging/Usjtx.h"
#include "messaging/Utx.h"
#include "widgets/instances.h"

void messaging::registerWindows()
{
    // The check only fills the list and reports whether there is something to show; the window
    // itself opens through the FrmTXDue action. Both must reach the same TFrmTX instance, or
    // showDue() would find no rows.
    mainhooks::setDueCheck([](const QDateTime &after, const QDateTime &upTo) {
        const QList<reminders::Reminder> due = reminders::dueBetween(after, upTo);
        // Leaves before the window is fetched, so a check that finds nothing keeps the rows
        // already listed.
        if (due.isEmpty())
            return false;
        instances::get<TFrmTX>().loadDue(due);
        return true;
    });
    // Today's reminders: the main window stops its timer while these are open.
    mainhooks::setAction(QStringLiteral("FrmTXDue"), [](TFrm_shopmanage &) { instances::get<TFrmTX>().showDue(); });
    mainhooks::setAction(QStringLiteral("FrmTXStart"), [](TFrm_shopmanage &) { instances::get<TFrmTX>().showAtStart(); });
    mainhooks::setAction(QStringLiteral("NJRTXClick"), [](TFrm_shopmanage &) { instances::get<TFrmTX>().showToday(); });
    mainhooks::setAction(QStringLiteral("NHYLSTXClick"), [](TFrm_shopmanage &) { instances::get<TFrmTX>().showLapsed(); });
    // NoEditDelete is read when the action runs, so the editor follows the right in force at that
    // moment.
    mainhooks::setAction(QStringLiteral("NSJTXClick"), [](TFrm_shopmanage &main) { TFrmsjtx::open(main.NoEditDelete); });
    const mainhooks::Action massSms = [](TFrm_shopmanage &main) { TFrmQFDX::open(&main); };
    mainhooks::setAction(QStringLiteral("NQFDXClick"), massSms);
    mainhooks::setAction(QStringLiteral("BTdxqfClick"), massSms);
    TFrmHYGL::setMassSms([](QWidget *parent) { TFrmQFDX::open(parent); });
}
