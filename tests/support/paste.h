// A paste as the operator makes it: the text goes to the clipboard and Ctrl+V into the box,
// past any key filter of the field. What a line edit holds is replaced (selected first); a
// refusal's message, which follows the paste, is shown before this returns.
#pragma once
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

inline void pasteInto(QWidget *box, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        box = combo->lineEdit();
    QApplication::clipboard()->setText(text);
    box->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->selectAll();
    QTest::keySequence(box, QKeySequence::Paste);
    QCoreApplication::processEvents();
}
