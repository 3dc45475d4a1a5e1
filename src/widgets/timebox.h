// A box for a time of day, "hh:mm:ss", typed over its mask as a masked edit takes it: a click
// puts the cursor on a digit; each digit typed replaces the one under the cursor and moves on,
// past the colons; text selected and typed over is blanked first (Ctrl+A and 1 leave
// "1 :  :  " for the rest to be typed). Only digits are taken, and a key that would make the
// text no time of day (hours above 23, minutes or seconds above 59) is refused, except that
// a tens digit the field can begin with sets the units under it to 0 when they no longer fit
// (2 typed over 06 gives 20, so that 2 and 3 give 23).
#pragma once
#include <QLineEdit>
#include <QTime>

class TimeBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TimeBox(QWidget *parent = nullptr);

    // The time shown; invalid while any digit is blank.
    QTime time() const;
    // Shows the time whole (hh:mm:ss); an invalid time shows 00:00:00.
    void setTime(const QTime &time);
};
