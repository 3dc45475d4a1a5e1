// Small helpers for building windows: controls carry their names as objectName, and
// command buttons never act as a dialog's default button (Enter in a field belongs to the field).
#pragma once
#include <QPushButton>
#include <QString>

// Gives the control its name and hands it back, so it can be made and named in one line.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// A named push button that Enter in the window's fields does not press (a focused one still
// takes Enter, see widgets/buttonkeys.h).
inline QPushButton *commandButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
