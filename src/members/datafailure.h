// A statement the database refused, told to the operator in the shop's words: the
// database's own text goes to standard error only.
#pragma once
#include "platform/errors.h"
#include "widgets/guard.h"

#include <QString>
#include <type_traits>
#include <utility>

class QWidget;

namespace datafailure {

// Shows `text` (by default "数据处理失败！") and writes the database's detail to stderr.
void report(const AppError &error, QWidget *parent = nullptr, const QString &text = QString());

// Runs `step`; a database error is reported and gives false.
template <typename F>
bool run(F &&step, QWidget *parent = nullptr)
{
    try {
        step();
        return true;
    } catch (const DbError &e) {
        report(e, parent);
        return false;
    }
}

// A handler for connect() that runs inside the program's guard and tells a database error
// in the shop's words: connect(button, &QPushButton::clicked, this, datafailure::guarded(this, [this] { … })).
template <typename F>
auto guarded(QWidget *parent, F fn)
{
    return [parent, fn = std::move(fn)](auto &&...args) mutable {
        guard::run([&] {
            try {
                if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                    fn(std::forward<decltype(args)>(args)...);
                else
                    fn(); // a handler that does not need the signal's arguments
            } catch (const DbError &e) {
                report(e, parent);
            }
        });
    };
}

// Runs `fn` at once as guarded() would (show and key handlers).
template <typename F>
void runGuarded(QWidget *parent, F fn)
{
    guarded(parent, std::move(fn))();
}

}
