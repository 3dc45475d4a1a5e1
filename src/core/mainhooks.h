// How the main window reaches the windows and pages of the subsystems above the core: each
// subsystem registers its openers here when the program starts (src/app), so the core never
// includes them. A toolbar button, menu entry or page button whose opener is not registered
// is shown disabled.
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TFrm_shopmanage;

namespace mainhooks {

// An opener or handler, registered under the name of the main window's handler it stands
// for: "SBHYXfClick", "SBSPglClick", "N1Click", "spSkinTabSheet1Show" (a page's show
// handler), "FrmTXStart" (today's reminders at start), "FrmTXDue" (the due reminders the
// last check found), "NJRTXClick", "FormCreate" (run once as the window is made) …
using Action = std::function<void(TFrm_shopmanage &)>;
void setAction(const QString &handler, Action action);
bool hasAction(const QString &handler);
// The names of every registered handler, sorted.
QStringList actionNames();
// Runs the registered handler; false when there is none.
bool runAction(const QString &handler, TFrm_shopmanage &main);

// Fills one page of the main window ("spSkinTabSheet1" …) with its controls when the
// window is created.
using PageBuilder = std::function<void(TFrm_shopmanage &, QWidget &page)>;
void setPageBuilder(const QString &page, PageBuilder builder);
PageBuilder pageBuilder(const QString &page);

// Looks for reminders due in the seconds after `after` up to and including `upTo`; true
// when any are, with today's reminders window loaded to show them ("FrmTXDue").
using DueCheck = std::function<bool(const QDateTime &after, const QDateTime &upTo)>;
void setDueCheck(DueCheck check);
const DueCheck &dueCheck();

// Forgets everything registered (tests).
void reset();

}
