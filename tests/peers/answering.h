// UI services for the helper processes of the crash tests: no message is shown, every question
// is answered no, and every dialog is shown, worked by `work` and keeps the result its own
// buttons gave it.
#pragma once
#include "widgets/uiservices.h"

#include <QDialog>
#include <functional>

class Answering : public ui::Services {
public:
    std::function<void(QDialog &)> work;
    void message(QWidget *, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    int runModal(QDialog &dialog) override
    {
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        work(dialog);
        dialog.hide();
        return dialog.result();
    }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
};
