// The member consumption window's tab "积分来源构成": the points journal of the member shown,
// newest first, with its deletion (chosen rows, or all rows of the member), Excel export and
// print. The journal is a record only: deleting rows changes no member's points.
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class PointsJournalTab;
}
class TFrmhyxfmain;

class PointsJournalTab : public QWidget {
    Q_OBJECT
public:
    PointsJournalTab(TFrmhyxfmain &window, QWidget *parent = nullptr);
    ~PointsJournalTab() override;

    // Fills the window's page spSkinTabSheet4 (registered as its page builder).
    static void build(TFrmhyxfmain &window, QWidget &page);

    const Ui::PointsJournalTab &form() const { return *ui; }

    // The ID of the journal row last clicked; empty until a row is clicked.
    QString SelectedJournalId;

    // ---- handlers ----------------------------------------------------------------------
    void spSkinTabSheet4Show();
    void DgjfzcCellClick(int row);
    void MenuItem10Click();
    void MenuItem11Click();
    void BTNexcelJFZCClick();
    void BTNprintJFZCClick();

private:
    TFrmhyxfmain &m_window;
    std::unique_ptr<Ui::PointsJournalTab> ui;
};
