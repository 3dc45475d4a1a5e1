// Today's reminders window: birthdays, events and lapsed customers on three tabs, shown at
// start, from the reminder menu, and by the main window's timer when an event falls due.
#pragma once
#include "messaging/reminders.h"

#include <QDialog>
#include <memory>

class QStandardItemModel;

namespace Ui {
class TFrmTX;
}

class TFrmTX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTX(QWidget *parent = nullptr);
    ~TFrmTX() override;

    const Ui::TFrmTX &form() const { return *ui; }

    // The list the three tabs share.
    QStandardItemModel *list() const { return m_list; }

    // Puts the reminders that fell due into the list, for showDue().
    void loadDue(const QList<reminders::Reminder> &due);
    // The openings, each shown modally.
    void showDue();     // the due reminders just loaded, birthdays hidden
    void showAtStart(); // at the main window's start
    void showToday();   // the reminder menu's "今日提醒"

    void tssjtxShow();
    void tssrtxShow();
    void SBOKClick();

    void done(int result) override;

private:
    void setTabShown(QWidget *tab, bool shown);
    void showReminders(const QList<reminders::Reminder> &rows);
    void present();

    std::unique_ptr<Ui::TFrmTX> ui;
    QStandardItemModel *m_list;
    bool m_loading = false;
};

namespace messaging {
// Puts the reminder windows into the main window's reach (called once at start).
void registerWindows();
}
