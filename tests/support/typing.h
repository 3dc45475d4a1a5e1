// Typing as the keyboard or an input method does it: character by character, each as the key
// event that carries it, so that a box's key filter, its completion and its edit signals see
// every character (Chinese and full-width ones too, which QTest's key clicks do not take).
#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>

inline void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// Types text over a box's whole text, as the operator does: the focus in the box, Ctrl+A,
// Delete, then the text.
inline void retypeText(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
}
