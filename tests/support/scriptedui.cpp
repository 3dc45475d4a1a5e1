/*
 * Answers the program's UI calls from queues and handlers filled by the test, and logs each call
 * in shown. A modal window goes to the handler under its objectName, else to otherDialogs, else it
 * is rejected with a test failure. A handler placed with = must run before it is replaced,
 * forgotten or destroyed with ScriptedUi; one placed with maybe() need not. The object registers
 * itself as the UI services while it lives.
 */
#include "support/scriptedui.h"

#include <gtest/gtest.h>

namespace {

std::string nameOf(const QString &window) { return window.isEmpty() ? std::string("(without a name)") : window.toStdString(); }

}

DialogHandler &DialogHandler::operator=(Placed handler)
{
    place(std::move(handler), true);
    return *this;
}

void DialogHandler::maybe(Placed handler) { place(std::move(handler), false); }

void DialogHandler::place(Placed handler, bool required)
{
    // The handler being replaced is checked first, while its place and run count are still known.
    // The count then starts at 0 for the new one.
    checkRan();
    m_work = std::move(handler.work);
    m_where = handler.where;
    m_required = required;
    m_runs = 0;
}

int DialogHandler::run(QDialog &dialog)
{
    // Counted before the work starts, so a handler that replaces itself while running passes
    // checkRan() with a count of 1.
    ++m_runs;
    // A copy: the handler may put another one in place of itself while it runs.
    const Work work = m_work;
    return work(dialog);
}

void DialogHandler::forget()
{
    // Forgetting twice reports once: after the first call there is no work left, and checkRan()
    // returns early.
    checkRan();
    m_work = nullptr;
    m_required = false;
    m_runs = 0;
}

void DialogHandler::checkRan() const
{
    if (!m_work || !m_required || m_runs > 0)
        return;
    if (m_window.isEmpty())
        ADD_FAILURE_AT(m_where.file_name(), int(m_where.line()))
            << "no modal window without a handler of its own was shown: the handler for other windows put in place here never ran";
    else
        ADD_FAILURE_AT(m_where.file_name(), int(m_where.line()))
            << "the window " << m_window.toStdString() << " was never shown: its handler put in place here never ran";
}

DialogHandler &DialogHandlers::operator[](const QString &window)
{
    // Creates an empty handler that knows its window name, or returns the existing one untouched.
    // Map references stay valid when entries are added, so a running handler may install others.
    return m_byWindow.try_emplace(window, window).first->second;
}

bool DialogHandlers::contains(const QString &window) const
{
    const auto it = m_byWindow.find(window);
    // An entry alone is not enough: a lookup through [] or a forgotten handler leaves one without
    // work.
    return it != m_byWindow.end() && bool(it->second);
}

DialogHandler *DialogHandlers::find(const QString &window)
{
    const auto it = m_byWindow.find(window);
    return it != m_byWindow.end() && it->second ? &it->second : nullptr;
}

void DialogHandlers::remove(const QString &window)
{
    if (DialogHandler *h = find(window))
        h->forget();
}

void DialogHandlers::clear()
{
    for (auto &[window, handler] : m_byWindow)
        handler.forget();
}

ScriptedUi::ScriptedUi() { ui::setServices(this); }

ScriptedUi::~ScriptedUi()
{
    // Unmet handlers are reported here, before the services are withdrawn.
    dialogs.clear();
    otherDialogs.forget();
    ui::setServices(nullptr);
}

void ScriptedUi::reject(const QString &window, std::source_location where)
{
    // Passing where on makes a failure name the caller's line; the default would name this one.
    dialogs[window] = DialogHandler::Placed([](QDialog &) { return int(QDialog::Rejected); }, where);
}

void ScriptedUi::mayReject(const QString &window, std::source_location where)
{
    dialogs[window].maybe(DialogHandler::Placed([](QDialog &) { return int(QDialog::Rejected); }, where));
}

QStringList ScriptedUi::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

QStringList ScriptedUi::ofMessages(QString Shown::*field) const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("message"))
            out << s.*field;
    return out;
}

QStringList ScriptedUi::messages() const { return ofMessages(&Shown::text); }

QStringList ScriptedUi::dialogsShown() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("dialog"))
            out << s.text;
    return out;
}

QString ScriptedUi::lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

void ScriptedUi::message(QWidget *, const QString &text, const QString &caption)
{
    shown.append({QStringLiteral("message"), caption, text});
}

void ScriptedUi::errorMessage(QWidget *, const QString &text, const QString &caption)
{
    shown.append({QStringLiteral("message"), caption, text, QStringLiteral("error")});
}

QStringList ScriptedUi::icons() const { return ofMessages(&Shown::icon); }

bool ScriptedUi::question(QWidget *, const QString &text, const QString &caption)
{
    shown.append({QStringLiteral("question"), caption, text});
    // With answers true, false queued, the first question gets Yes, the second No, and later ones
    // No as well.
    return answers.isEmpty() ? false : answers.dequeue();
}

int ScriptedUi::runModal(QDialog &dialog)
{
    const QString window = dialog.objectName();
    // Logged before a handler is looked up, so dialogsShown() also lists windows rejected for want
    // of one.
    shown.append({QStringLiteral("dialog"), dialog.windowTitle(), window});
    DialogHandler *handler = dialogs.find(window);
    if (!handler && otherDialogs)
        handler = &otherDialogs;
    if (!handler) {
        ADD_FAILURE() << "the modal window " << nameOf(window) << " (" << dialog.metaObject()->className() << ", \""
                      << dialog.windowTitle().toStdString()
                      << "\") was shown with no handler for it and rejected; a test that expects it puts a handler in place "
                         "or says ui->reject(\""
                      << window.toStdString() << "\")";
        return QDialog::Rejected;
    }
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // The handler's return value decides, not the dialog's own result: calling accept() inside but
    // returning Rejected still reports Rejected. The dialog is shown without an event loop of its
    // own, so the handler drives it directly.
    const int result = handler->run(dialog);
    dialog.hide();
    return result;
}

QString ScriptedUi::openFile(QWidget *, const QString &caption, const QString &, const QString &)
{
    shown.append({QStringLiteral("open"), caption, QString()});
    // Open and save choosers draw on the same queue, so files must be queued in the order the
    // choosers appear.
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedUi::saveFile(QWidget *, const QString &caption, const QString &, const QString &)
{
    shown.append({QStringLiteral("save"), caption, QString()});
    return files.isEmpty() ? QString() : files.dequeue();
}

bool ScriptedUi::choosePrinter(QWidget *, QPrinter &)
{
    shown.append({QStringLiteral("printer"), QString(), QString()});
    return printerAccepted;
}
