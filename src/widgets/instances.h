// The one global instance of each window class: created on first use, kept hidden between
// uses, destroyed when the program ends. Tests start from a clean slate with reset().
#pragma once
#include <QWidget>
#include <typeindex>

namespace instances {

namespace detail {
QWidget *find(std::type_index type);
void keep(std::type_index type, QWidget *window);
}

// The instance of T, made on first use with its default constructor.
template <class T>
T &get()
{
    if (QWidget *w = detail::find(typeid(T)))
        return *static_cast<T *>(w);
    auto *made = new T();
    detail::keep(typeid(T), made);
    return *made;
}

// The instance of T if it has been made, else nullptr.
template <class T>
T *existing()
{
    return static_cast<T *>(detail::find(typeid(T)));
}

// Destroys the instance of T, if any (tests; a window made afresh for each use).
template <class T>
void drop()
{
    delete detail::find(typeid(T));
}

// Destroys every instance (tests; the program's end does the same).
void reset();

}
