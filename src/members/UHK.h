// The member repayment dialog "会员还款": the operator ticks open bills of one member and
// repays an amount that is spread over them in list order: "收销售余款" collects what the
// member still owes on sale bills, "付退货余款" pays out what the shop still owes the member
// on return bills. One log row per bill paid, all under one repayment number.
//
// Openers (the member debt records window, the member consumption window's F11):
//
//     if (TFrmHK::open(card, OperatorName, LockHandler) == QDialog::Accepted)
//         reload();                                  // a repayment was written
//     QString card = TFrmHK::instance().card();      // the member it was written for
//
// The same contract field by field: setCard(card), RepayMode = "1" (a new repayment number
// on showing), OperatorName, LockHandler, then ui::runModal.
//
// The merchant scan takes the money through the scan-to-pay dialog before anything is
// written; it is offered for collecting only. A payment it confirmed is never taken twice:
// when the repayment then fails to save, the dialog keeps the payment, says that the money
// was taken, and saves it on the next "还款" without scanning.
#pragma once
#include "members/memberrepayment.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFrmHK;
}

class TFrmHK : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHK(QWidget *parent = nullptr);
    ~TFrmHK() override;

    // The one dialog, made on first use.
    static TFrmHK &instance();

    // Sets the dialog up as its openers do and shows it modally; the modal result.
    static int open(const QString &card, const QString &operatorName, bool lockHandler);

    const Ui::TFrmHK &form() const { return *ui; }

    // ---- set by the opener before showing ----------------------------------------------
    // The member card (hyKH); setting it loads the member and the bills.
    void setCard(const QString &card);
    QString card() const;
    // "1": a new repayment number is made when the dialog shows.
    QString RepayMode;
    QString OperatorName;
    bool LockHandler = false;

    // While true a tick adds the bill's debt to the amount and an untick takes it off.
    bool AutoAmount = true;

    memberrepayment::Side side() const;

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void hyKHChange();
    void EDHDLXChange();
    void btnfinxfhyClick();
    // A click on a bill; `onTick` when it fell on the tick column.
    void DBqkhkCellClick(int row, bool onTick);
    void btnqbhqClick();
    void btnbcClick();
    void FormClose();

    // Leaving without a repayment; with a scan payment taken but not saved the operator is asked.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The bills of the member and side with their ticks cleared, or as they stand.
    void loadBills();
    void showBills();
    void clearAmount();
    bool ticked(int row) const;
    void setTick(int row, bool on);
    // The payment word of the method chosen; for the merchant scan the money is taken first
    // (nothing when the scan-to-pay dialog did not confirm a payment).
    std::optional<QString> takePayment(const ExactAmount &amount);
    void holdPayment(bool held);

    // Shows an amount the dialog works out (the sum of the ticked debts) in the amount box.
    void showAmount(const ExactAmount &amount);
    // The amount the box stands for: the one the dialog showed while the box still shows it,
    // else the typed amount (none when it is no money amount).
    std::optional<ExactAmount> boxAmount() const;

    struct TakenPayment {
        ExactAmount amount;
        QString word;
        QString scanOrder; // the merchant-scan order that paid it
    };
    std::optional<TakenPayment> m_taken; // a scan payment confirmed and not yet saved
    std::unique_ptr<Ui::TFrmHK> ui;
};
