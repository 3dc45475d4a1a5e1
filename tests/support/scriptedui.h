// A stand-in for the UI services: records every message, question and dialog shown, and
// answers them from what the test put in place beforehand. A handler put in place for a
// window that never opened fails the test, and so does a modal window no handler expected.
#pragma once
#include "widgets/uiservices.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QString>
#include <functional>
#include <map>
#include <source_location>
#include <type_traits>

struct Shown {
    QString kind; // "message", "question", "dialog", "open", "save", "printer"
    QString caption;
    QString text;
    QString icon; // "error" for a message with the error icon; empty otherwise
};

// What a test does with a modal window while it is shown: works its widgets and returns its
// result. Put in place with `=`, the window must open before the handler is replaced, removed
// or the test ends, or the test fails naming the window; put in place with maybe(), the test
// may or may not see it.
class DialogHandler {
public:
    using Work = std::function<int(QDialog &)>;
    // Any callable taking the dialog, with the place in the test that put it in place.
    struct Placed {
        template <class F>
            requires std::is_invocable_r_v<int, F &, QDialog &>
        Placed(F work, std::source_location where = std::source_location::current()) : work(std::move(work)), where(where)
        {
        }
        Work work;
        std::source_location where;
    };

    explicit DialogHandler(QString window = QString()) : m_window(std::move(window)) {}

    // Must run.
    DialogHandler &operator=(Placed handler);
    // May or may not run.
    void maybe(Placed handler);

    explicit operator bool() const { return bool(m_work); }
    int runs() const { return m_runs; }
    // Runs the handler on `dialog` (counted as run before it starts).
    int run(QDialog &dialog);
    // Forgets the handler; fails the test when it had to run and has not.
    void forget();

private:
    // Puts `handler` in place of the one before, which is checked first.
    void place(Placed handler, bool required);
    void checkRan() const;

    QString m_window; // empty for the handler of every other window
    Work m_work;
    bool m_required = false;
    int m_runs = 0;
    std::source_location m_where;
};

// The handlers by the window's objectName: `dialogs[name] = handler` puts one in place.
class DialogHandlers {
public:
    DialogHandler &operator[](const QString &window);
    bool contains(const QString &window) const;
    // The handler for the window, or nullptr.
    DialogHandler *find(const QString &window);
    // Forgets the window's handler (failing when it had to run and has not).
    void remove(const QString &window);
    // Forgets every handler the same way.
    void clear();

private:
    std::map<QString, DialogHandler> m_byWindow;
};

class ScriptedUi : public ui::Services {
public:
    ScriptedUi();
    // Fails the test for each handler that had to run and has not.
    ~ScriptedUi() override;

    // Answers for the next questions, in order (an unanswered question says No).
    QQueue<bool> answers;
    // Answers for file choosers, in order (an unanswered one is cancelled).
    QQueue<QString> files;
    bool printerAccepted = true;
    // What to do with a modal dialog, by its objectName: the handler works the dialog's
    // widgets and returns its result.
    DialogHandlers dialogs;
    // What to do with a modal dialog that has no handler of its own.
    DialogHandler otherDialogs;
    // A modal dialog with no handler at all is rejected and fails the test: one the test
    // expects and rejects is put in place with reject() (must be shown) or mayReject().
    void reject(const QString &window, std::source_location where = std::source_location::current());
    void mayReject(const QString &window, std::source_location where = std::source_location::current());

    QList<Shown> shown;
    QStringList texts() const;
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    QString lastText() const;
    // The icons of the messages shown, in order ("" for plain ones).
    QStringList icons() const;
    // The objectNames of the modal dialogs shown, in order.
    QStringList dialogsShown() const;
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
