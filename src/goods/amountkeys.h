// The keys an amount field takes: digits and the stop, with the full-width stops and digits
// typed through an input method taken as "." and "0"…"9"; Backspace, Delete, Enter and the editing keys pass,
// every other character is dropped (a minus cannot be typed), and so is a second stop.
#pragma once
#include <QObject>

class QLineEdit;

class AmountKeys : public QObject {
    Q_OBJECT
public:
    // Filters the typed keys of each edit; the filter belongs to the first edit.
    static void install(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
