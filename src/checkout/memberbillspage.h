// The bill tab "会员消费" of the member consumption window: the shown member's bills for a
// period (newest first, sums in the footer) and under them the goods lines of the bill
// chosen; the period menu with the default period; deleting bills; reprints and batch
// prints of bills. The window builds it into its first page through registerBillsPage().
#pragma once
#include <QVariant>
#include <QWidget>
#include <memory>

namespace Ui {
class MemberBillsPage;
}
class QAction;
namespace billwatch {
class BillWatch;
}
class TFrmhyxfmain;

class MemberBillsPage : public QWidget {
    Q_OBJECT
public:
    MemberBillsPage(TFrmhyxfmain &window, QWidget *parent = nullptr);
    ~MemberBillsPage() override;

    // The page of the window (built when the window was made).
    static MemberBillsPage *of(const TFrmhyxfmain &window);
    // Gives another grid of the window the bill list's pop-up menu; its items act on the bill
    // list's current bill, whichever grid the menu opened on.
    void shareBillMenu(QWidget *grid) const;

    const Ui::MemberBillsPage &form() const { return *ui; }
    // The period menu's entries (qbxsjl … qnxsjl, then xsmrfw) and the bill list's and the
    // print button's commands.
    QList<QAction *> periodActions() const { return m_periods; }

    // A column of the current bill row (ID, 单据号, 日期, 积分, 金额积分, 普通金额, 按件积分,
    // 总金额, 已付, 欠款, 出库人, 备注, fagth …); invalid when no bill is current.
    QVariant currentBill(const QString &field) const;

    // ---- handlers ----------------------------------------------------------------------
    // Shows the default period [Sys] XSCHJL (the tab's show handler).
    void spSkinTabSheet1Show();
    // A period entry of the menu: 0 all … 5 last year, 6 the default-period dialog.
    void periodClick(int item);
    // The bills of the shown member for the period; see memberbills::Period.
    void LoadMemberBills(const QString &year, const QString &period);
    // The lines of the current bill; SelectedBillId, the edit and delete buttons follow.
    void DBGridEh1CellClick();
    // After bills were written: the list as the tab's show handler would load it, with the
    // written bills brought in when the list shows the default period in its own order,
    // else loaded; the first bill current and its lines listed.
    void billsWritten(const billwatch::BillWatch &watch);
    void xsmrfwClick();
    void BtndelxfClick();
    void MenuItem3Click(); // reprint of the current bill in the configured style
    void N3Click();        // batch print of the shown member's bills
    void N4Click();        // batch print of every member's bills

private:
    void checkPeriod(int item);
    void clearLists();
    QAction *addAction(QWidget *owner, const char *name, const QString &text);

    std::unique_ptr<Ui::MemberBillsPage> ui;
    TFrmhyxfmain &m_window;
    QList<QAction *> m_periods;
    int m_checked = -1; // the period entry marked in the menu
    QString m_linesOf;  // the bill whose lines are listed
    bool m_titleSorted = false; // the bills were sorted by a title click since they were loaded
    void showFooters();
    // The order the operator sorted the lines in by a title click (-1: as read), which a
    // reprint follows.
    int m_lineSort = -1;
    bool m_lineSortDescending = false;
};

namespace checkout {
// Builds the bill tab into every consumption window made afterwards. Call once at start.
void registerBillsPage();
}
