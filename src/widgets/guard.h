// The guard around every handler: an error raised inside is shown with its text and the
// program goes on, as the counter staff expect of the old program.
#pragma once
#include <QApplication>
#include <QString>
#include <exception>
#include <type_traits>
#include <utility>

namespace guard {
// Shows the text of the error in flight (call from a catch block), under `caption`, or the
// program's name when none is given.
void reportCurrentError(const QString &caption = QString());

// Runs fn; an error raised in it is shown and swallowed.
template <typename F>
void run(F &&fn, const QString &caption = QString())
{
    try {
        std::forward<F>(fn)();
    } catch (...) {
        reportCurrentError(caption);
    }
}
}

// Wraps a handler for connect(): connect(button, &QPushButton::clicked, this, guarded([this] { … })).
// guardedAs shows the handler's errors under a caption of the window's own.
template <typename F>
auto guardedAs(const QString &caption, F fn)
{
    return [fn = std::move(fn), caption](auto &&...args) mutable {
        guard::run(
            [&] {
                if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                    fn(std::forward<decltype(args)>(args)...);
                else
                    fn(); // a handler that does not need the signal's arguments
            },
            caption);
    };
}

template <typename F>
auto guarded(F fn)
{
    return guardedAs(QString(), std::move(fn));
}

// The application whose event delivery runs inside the guard, for the handlers that are
// virtual functions (key presses, close and show events).
class GuardedApplication : public QApplication {
public:
    // Also puts in place the keys every window shares (a focused button takes Enter).
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
