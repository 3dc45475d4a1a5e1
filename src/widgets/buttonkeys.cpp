#include "widgets/buttonkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

bool isCommandButton(const QAbstractButton *button)
{
    return qobject_cast<const QPushButton *>(button) || qobject_cast<const QToolButton *>(button);
}

// Seen before the window's own key handlers, so every window behaves alike. A key reaches a
// button only when the button has the focus.
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !buttonkeys::takesEnter(button))
            return false;
        if (key->isAutoRepeat())
            return true; // a held key presses once
        if (button->isEnabled() && button->isVisible())
            button->click();
        return true;
    }
};

}

bool buttonkeys::takesEnter(const QAbstractButton *button)
{
    if (!button || !isCommandButton(button))
        return false;
    const QVariant mark = button->property(TakesEnter);
    return !mark.isValid() || mark.toBool();
}

void buttonkeys::install(QApplication &app) { app.installEventFilter(new EnterPresses(&app)); }
