// A stand-in for the UI services: records every message, question and dialog shown, and
// answers them from what the test put in place beforehand.
#pragma once
#include "widgets/uiservices.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QString>
#include <functional>

struct Shown {
    QString kind; // "message", "question", "dialog", "open", "save", "printer"
    QString caption;
    QString text;
    QString icon; // "error" for a message with the error icon; empty otherwise
};

class ScriptedUi : public ui::Services {
public:
    ScriptedUi();
    ~ScriptedUi() override;

    // Answers for the next questions, in order (an unanswered question says No).
    QQueue<bool> answers;
    // Answers for file choosers, in order (an unanswered one is cancelled).
    QQueue<QString> files;
    bool printerAccepted = true;
    // What to do with a modal dialog, by its objectName: the handler works the dialog's
    // widgets and returns its result. A dialog without handler is rejected.
    QMap<QString, std::function<int(QDialog &)>> dialogs;
    // What to do with a modal dialog that has no handler of its own (rejected when empty).
    std::function<int(QDialog &)> otherDialogs;

    QList<Shown> shown;
    QStringList texts() const;
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    QString lastText() const;
    // The icons of the messages shown, in order ("" for plain ones).
    QStringList icons() const;
    void clear() { shown.clear(); }

    void message(QWidget *parent, const QString &text, const QString &caption) override;
    void errorMessage(QWidget *parent, const QString &text, const QString &caption) override;
    bool question(QWidget *parent, const QString &text, const QString &caption) override;
    int runModal(QDialog &dialog) override;
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    bool choosePrinter(QWidget *parent, QPrinter &printer) override;

private:
    // A field of every message shown, in order.
    QStringList ofMessages(QString Shown::*field) const;
};
