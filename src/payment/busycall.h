// A call to a payment provider made from a window: it runs on a worker thread while the main
// thread keeps painting and running its timers, and every key, mouse and close event that
// arrives meanwhile is dropped, so no second Enter and no close can slip in while the
// provider has the request.
#pragma once
#include <functional>
#include <optional>

namespace busycall {

// Runs `work` so; its exception, if any, is raised again here. Off the main thread (or
// without an application) it simply runs `work`.
void run(const std::function<void()> &work);
// True while such a call runs on the main thread (nothing that waits for the operator may
// open meanwhile: the operator's input is dropped).
bool active();

template <class T>
T value(const std::function<T()> &work)
{
    std::optional<T> out;
    run([&] { out.emplace(work()); });
    return std::move(*out);
}

}
