// A pause on the main thread that keeps the windows painted but takes no input: the wait
// before the cash drawer opens. Keys, clicks and closes that come meanwhile are dropped, so
// a stray key cannot act on what follows; paints, timers and other events go on.
#pragma once

class QEvent;

namespace inputpause {

// Waits the given milliseconds (on the injectable clock: with a frozen clock or a test's
// pause, the windows' pending events are handled before and after the time passes).
void wait(int milliseconds);

// True while a pause runs.
bool active();

// Whether the event is the operator's input: a key, a click, a wheel turn, a touch, a pen, a
// context menu or the title bar's close button.
bool isInput(const QEvent *event);

}
