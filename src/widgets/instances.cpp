/*
 * Holds one window per type in a registry local to this file. keep() enters a new window and
 * find() looks it up; the map's guarded pointers turn null when a window is deleted elsewhere, so
 * the next get() makes a fresh one. reset() deletes the windows newest first and also runs when
 * the application is about to quit.
 */
#include "widgets/instances.h"

#include "widgets/textlimit.h"

#include <QCoreApplication>
#include <QPointer>
#include <map>
#include <vector>

namespace {

struct Registry {
    std::map<std::type_index, QPointer<QWidget>> windows;
    std::vector<std::type_index> order; // newest last, destroyed first
};

Registry &registry()
{
    static Registry r;
    return r;
}

}

QWidget *instances::detail::find(std::type_index type)
{
    auto it = registry().windows.find(type);
    return it == registry().windows.end() ? nullptr : it->second.data();
}

void instances::detail::keep(std::type_index type, QWidget *window)
{
    Registry &r = registry();
    static QCoreApplication *watched = nullptr;
    if (watched != QCoreApplication::instance() && QCoreApplication::instance()) {
        // The windows must go while the application still exists.
        watched = QCoreApplication::instance();
        QObject::connect(watched, &QCoreApplication::aboutToQuit, watched, [] { instances::reset(); });
    }
    r.windows[type] = window;
    // A type dropped and made again stands here twice. reset() deletes its window at the later
    // entry and finds a null pointer at the earlier one.
    r.order.push_back(type);
    // The form's length limits count characters, never halves of one.
    textlimit::limitLineEdits(window);
}

void instances::reset()
{
    Registry &r = registry();
    for (auto it = r.order.rbegin(); it != r.order.rend(); ++it) {
        auto found = r.windows.find(*it);
        if (found != r.windows.end() && found->second)
            delete found->second.data();
    }
    r.windows.clear();
    r.order.clear();
}
