/*
 * Keeps the registered openers, page builders and reminder check in one process-wide Hooks object.
 * Registering a name again replaces its entry, and looking up an unknown name gives an empty
 * function, which runAction turns into false.
 */
#include "core/mainhooks.h"

#include <QHash>

namespace {
struct Hooks {
    QHash<QString, mainhooks::Action> actions;
    QHash<QString, mainhooks::PageBuilder> pages;
    mainhooks::DueCheck due;
};
Hooks &hooks()
{
    // Made on first use, so a registration that runs during static initialisation finds it ready.
    static Hooks h;
    return h;
}
}

void mainhooks::setAction(const QString &handler, Action action) { hooks().actions.insert(handler, std::move(action)); }

// An entry holding an empty function counts as absent.
bool mainhooks::hasAction(const QString &handler) { return bool(hooks().actions.value(handler)); }

QStringList mainhooks::actionNames()
{
    QStringList names = hooks().actions.keys();
    names.sort();
    return names;
}

bool mainhooks::runAction(const QString &handler, TFrm_shopmanage &main)
{
    const Action action = hooks().actions.value(handler); // a copy: the handler may register others
    if (!action)
        return false;
    action(main);
    return true;
}

void mainhooks::setPageBuilder(const QString &page, PageBuilder builder) { hooks().pages.insert(page, std::move(builder)); }

mainhooks::PageBuilder mainhooks::pageBuilder(const QString &page) { return hooks().pages.value(page); }

void mainhooks::setDueCheck(DueCheck check) { hooks().due = std::move(check); }

const mainhooks::DueCheck &mainhooks::dueCheck() { return hooks().due; }

void mainhooks::reset()
{
    hooks().actions.clear();
    hooks().pages.clear();
    hooks().due = nullptr;
}
