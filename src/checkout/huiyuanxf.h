// The member consumption window "会员消费": the cashier's place. A member (or the walk-in
// card "000", shown at every opening) is loaded by card, picker or as a new member; its panel
// shows level, discount, points, stored value, status and totals; from here start the sale
// and the return, a recharge, a repayment and the member windows. Opened maximised.
//
// Opener (the main window's "会员消费"):
//
//     TFrmhyxfmain &w = TFrmhyxfmain::instance();
//     w.OperatorName = …; w.LockHandler = …; …              // the rights it needs
//     w.form().poskh->clear();
//     w.showModal();
//
// Other files reach it as follows.
// - The checkout form (sale F8, return F9): setCheckoutOpener(). The window has refused a
//   missing member and a member "不可用", and the card password was typed, before the opener
//   runs. What the form is primed with: the member panel's labels (form(): Lhykh, lhyxm,
//   lhydj, lblhyzk as the discount text, Lhyjf, Lknje, lhyzt, lljxf, Lgddh, lyddh, ldzyj,
//   LDWXX, llxdz, lblbz), NoNegativeStock, MemberDebt (for a return, read just before),
//   and the opener fields below. The opener returns the form's modal result; the window then
//   reads the member's level, points and balance again (after OK) and its totals.
// - Tabs of their own files: the pages spSkinTabSheet1..6 of form().pageconxf are in place
//   (spSkinTabSheet1 with its bill commands above the empty area billsArea, the others with
//   an empty layout, spSkinTabSheet3 holding the memo). A file fills its page through
//   setPageBuilder("spSkinTabSheet2", [](TFrmhyxfmain &w, QWidget &page) { … }), registered
//   before the window is made; the builder registers the page's show handler with
//   setTabShowHandler(&page, handler). runTabShow(page) runs it where the window's own steps
//   call for that page (spSkinTabSheet1 after every change of bills or member). Grids on
//   those pages pass their F-keys to the window with watchHotKeys().
// - The debt records (F5) and the repayment (F11): setDebtRecordsOpener(),
//   setRepaymentOpener(); until set, those keys give only their refusals.
// - Recharge completion: FinishRecharge(), also on an instance never shown (member
//   management's new member with a first stored value).
#pragma once
#include "members/recharge.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

namespace Ui {
class TFrmhyxfmain;
}
class IniFile;
class QAbstractButton;
class QLabel;
namespace memberpanel {
struct Member;
struct Totals;
}
namespace billwatch {
class BillWatch;
}

class TFrmhyxfmain : public QDialog {
    Q_OBJECT
public:
    explicit TFrmhyxfmain(QWidget *parent = nullptr);
    ~TFrmhyxfmain() override;

    // The one consumption window, made on first use (also by the callers of its operations).
    static TFrmhyxfmain &instance();

    const Ui::TFrmhyxfmain &form() const { return *ui; }
    // Shows the window maximised and modally; its modal result.
    int showModal();

    // ---- set by the opener before each showing -----------------------------------------
    QString OperatorName;
    bool AutoOffsetDebt = false;
    bool HidePurchasePrice = false;
    bool NoEditDelete = false;
    bool OwnRecordsOnly = false;
    bool FixedSalePrice = false;
    bool LockHandler = false;
    bool CanEditGoods = false;
    bool CanMemberSettings = false;
    bool CanManageMembers = false;
    bool LockSaleDate = false;
    bool CanStatistics = false;

    // ---- state -------------------------------------------------------------------------
    bool NoNegativeStock = false; // cjyhpwd.fkc, read at every showing
    double MemberDebt = 0;        // the shown member's debt
    QString SelectedBillId;       // the bill row last clicked in the bill list
    // filename.ini, opened at every showing and whenever an operation needs it.
    IniFile &iniFile();

    // The card of the member shown (empty: none).
    QString shownCard() const;

    // ---- operations other windows use --------------------------------------------------
    // Fills the panel with the member of this card; an unknown card empties it.
    void ShowMemberPanel(const QString &card);
    // A new member; the card typed (unless "000" or the member shown) is its card. Shows the
    // new member in the panel. True when a member was added.
    bool AddMember();
    // After a recharge was saved (record and balance committed by the recharge dialog):
    // shows the new balance when the recorded card is the one shown, tells the operator,
    // prints the receipt of the recorded card and opens the drawer as the settings say.
    void FinishRecharge(const recharge::Saved &saved);
    // After the checkout form closed (ok: with OK) or a bill was deleted: the member's level,
    // points and stored value read again (ok only), and its totals.
    void RefreshMemberTotals(bool checkoutOk);
    // After an operation wrote bills (a sale, a return, a bill edit or delete, a repayment):
    // the panel's totals change by the bills written, the member's row is read again when
    // `memberRow`, and the bill list brings the written bills in (see setBillsWrittenHandler);
    // the member's history is not summed and the list not run again.
    void billsWritten(const billwatch::BillWatch &watch, bool memberRow);
    // The bill tab's way of bringing written bills in (without one: its show handler runs).
    void setBillsWrittenHandler(std::function<void(const billwatch::BillWatch &)> handler);

    // ---- keys and tabs -----------------------------------------------------------------
    // F1..F12 click their buttons (a disabled one does nothing), Esc closes. True when the
    // key was one of them.
    bool HandleHotKey(int key);
    void watchHotKeys(QWidget *widget);
    void setTabShowHandler(QWidget *page, std::function<void()> handler);
    void runTabShow(QWidget *page);

    // ---- windows of other files --------------------------------------------------------
    enum class SaleKind { Sale, Return };
    using PageBuilder = std::function<void(TFrmhyxfmain &, QWidget &page)>;
    static void setPageBuilder(const QString &page, PageBuilder builder);
    using CheckoutOpener = std::function<int(TFrmhyxfmain &, SaleKind)>;
    static void setCheckoutOpener(CheckoutOpener opener);
    static void setDebtRecordsOpener(std::function<void(TFrmhyxfmain &)> opener);
    static void setRepaymentOpener(std::function<int(TFrmhyxfmain &)> opener);

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void poskhEnter();
    void btnhyglClick();
    void BTNHYSZClick();
    void BTNCXXFClick();
    void BTNCXCZClick();
    void BTNQKHKCXClick();
    void BtnFndhyClick();
    void btnaddhyClick();
    void btnaddxfClick();
    void BtnhythClick();
    // The bill chosen in the bill list (SelectedBillId) opened in the checkout form for edit.
    void BtneditxfClick();
    void btnczkczClick();
    void btnhyhkClick();
    void BtnDYYJSZClick();
    void spSkinButton2Click();
    void spSkinTabSheet3Show();
    void btnsavememoClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();
    void buildPages();
    void clearPanel();
    void showMember(const memberpanel::Member &member);
    // The steps after a member was chosen by card or picker.
    void memberChosen();
    // The bill tab, and the gift tab when it is the one in front.
    void billsChanged();
    bool refuseWithoutMember(const QString &text);
    bool refuseUnusable();
    bool cardPasswordTyped();
    // Where the recharge receipts and the cash drawer after a recharge belong.
    void printRechargeReceipts(const QString &card, const QString &amount);
    static void loadPicture(QLabel *label, const QString &file);

    std::unique_ptr<Ui::TFrmhyxfmain> ui;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<memberpanel::Totals> m_totals; // the shown member's, as the panel shows them
    std::function<void(const billwatch::BillWatch &)> m_billsWritten;
    void showTotals();
    void readMemberRow();
    QHash<QWidget *, std::function<void()>> m_tabShow;
};
