// Whether the Tab key reaches every control of a window: each named control that takes
// focus by Tab must stand on the focus chain that starts at the window. A tab order set in
// a form can cut controls off the chain (the form compiler's tab order around a tab
// widget and its own pages' controls does, on the Qt of Debian 12).
#pragma once
#include <QSet>
#include <QStringList>
#include <QWidget>

// The names of the window's controls that Tab never reaches (empty when all are reached).
inline QStringList offTabChain(QWidget &window)
{
    QSet<QWidget *> chain;
    for (QWidget *w = window.nextInFocusChain(); w && w != &window && !chain.contains(w); w = w->nextInFocusChain())
        chain.insert(w);
    QStringList off;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if ((w->focusPolicy() & Qt::TabFocus) && !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !chain.contains(w))
            off << name;
    }
    return off;
}
