// Today's reminders window: birthdays, events and lapsed customers on three tabs, shown at
// start, from the reminder menus, and by the main window's timer when an event falls due.
#pragma once
#include "messaging/reminders.h"

#include <QDialog>
#include <memory>

class ListGrid;

namespace Ui {
class TFrmTX;
}

class TFrmTX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTX(QWidget *parent = nullptr);
    ~TFrmTX() override;

    const Ui::TFrmTX &form() const { return *ui; }

    // Puts the reminders that fell due into the events list, for showDue().
    void loadDue(const QList<reminders::Reminder> &due);
    // The openings, each shown modally.
    void showDue();     // the due reminders just loaded, birthdays hidden
    void showAtStart(); // at the main window's start: the lapsed customers
    void showToday();   // "今日提醒": the birthdays first
    void showLapsed();  // "会员流失提醒": the lapsed customers alone

    // The tabs' lists.
    void tssrtxShow();
    void tssjtxShow();
    void tslstxShow();
    // Reloads the lapsed customers for the month box; false (list emptied, message shown)
    // when the box holds no whole number of months.
    bool loadLapsed();

    void SBOKClick();
    void exportClick();
    void printClick();
    void BTdxqfClick();

    // The grid of the tab shown.
    ListGrid &shownGrid() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTabs(bool birthdays, bool events, bool lapsed, QWidget *current);
    void present();

    std::unique_ptr<Ui::TFrmTX> ui;
    bool m_loading = false;
};

namespace messaging {
// Puts the reminder and SMS windows into the main window's reach (called once at start).
void registerWindows();
}
