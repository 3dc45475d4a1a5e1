#include "support/scriptedui.h"

ScriptedUi::ScriptedUi() { ui::setServices(this); }

ScriptedUi::~ScriptedUi() { ui::setServices(nullptr); }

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
    return answers.isEmpty() ? false : answers.dequeue();
}

int ScriptedUi::runModal(QDialog &dialog)
{
    shown.append({QStringLiteral("dialog"), dialog.windowTitle(), dialog.objectName()});
    const auto handler = dialogs.contains(dialog.objectName()) ? dialogs.value(dialog.objectName()) : otherDialogs;
    if (!handler)
        return QDialog::Rejected;
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    const int result = handler(dialog);
    dialog.hide();
    return result;
}

QString ScriptedUi::openFile(QWidget *, const QString &caption, const QString &, const QString &)
{
    shown.append({QStringLiteral("open"), caption, QString()});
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
