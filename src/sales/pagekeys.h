#pragma once

#include "widgets/guard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

// The report pages answer F2-F10 and Esc wherever the focus is inside them; what a key does may
// depend on whether the focus is in the page's find panel.
namespace pagekeys {

// Hands an unmodified F2-F10 or Esc press to `handle(key, inPanel)`; true when it took the key.
template<typename Handle>
bool take(QObject *watched, QEvent *event, const QWidget *panel, Handle &&handle)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const int k = key->key();
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (!((k >= Qt::Key_F2 && k <= Qt::Key_F10) || k == Qt::Key_Escape))
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    const bool inPanel = w && panel && (w == panel || panel->isAncestorOf(w));
    bool handled = false;
    guard::run([&] { handled = handle(k, inPanel); });
    return handled;
}

}
