// The keys of a focused command button: Enter presses it, as Space does, in every window.
// A form keeps a button out of this by giving it the dynamic property `takesEnter` set to
// false (`autoDefault` and `default` false only keep Enter in a field from pressing a
// button). Held keys repeat nothing: an auto-repeated Enter never presses a button twice.
#pragma once

class QAbstractButton;
class QApplication;

namespace buttonkeys {

// The name of the dynamic property a form sets to false on a button Enter must not press.
inline constexpr const char *TakesEnter = "takesEnter";

// Whether Enter presses this button when it has the focus: a push or tool button that the
// form did not mark.
bool takesEnter(const QAbstractButton *button);

// Puts the rule in place for the whole application (the application object does it).
void install(QApplication &app);

}
