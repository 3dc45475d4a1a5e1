// UI services for the benchmarks that answer every message and window at once, as an operator
// who closes each straight away: no question is said yes to, no dialog is accepted.
#pragma once
#include "widgets/uiservices.h"

#include <QDialog>

class QuietUi : public ui::Services {
public:
    void message(QWidget *, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    int runModal(QDialog &) override { return QDialog::Rejected; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
};
