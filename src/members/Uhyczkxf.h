// The stored-value recharge dialog "会员储值卡充值": one recharge of a member card (card,
// amount, payment method, handler, date, note). OK appends exactly one hycz row; the member's
// balance is the opener's to book afterwards, from amountText().
//
// Openers (the new-member operation, the checkout's recharge button):
//
//     TFrmhyczkxf::Preset p;
//     p.card = card; p.amount = "100";            // name and balance: shown by the lookup
//     p.operatorName = OperatorName; p.lockHandler = LockHandler;
//     if (TFrmhyczkxf::open(p) == QDialog::Accepted)
//         FinishRecharge(card, kind);              // books TFrmhyczkxf::instance().amountText()
//
// The merchant-scan method takes the money through the scan-to-pay dialog first. A payment
// it confirmed is never taken twice: when the row then fails to save, the dialog keeps the
// payment, says that the money was taken, and saves it on the next OK without scanning.
#pragma once
#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFrmhyczkxf;
}

class TFrmhyczkxf : public QDialog {
    Q_OBJECT
public:
    explicit TFrmhyczkxf(QWidget *parent = nullptr);
    ~TFrmhyczkxf() override;

    // The one recharge dialog, made on first use.
    static TFrmhyczkxf &instance();

    struct Preset {
        QString card;    // Lhykh; setting it looks the member up
        QString name;    // lhyxm; empty keeps the lookup's "会员姓名：…"
        QString balance; // Lknje; empty keeps the lookup's balance
        QString amount;  // Edczje
        QString operatorName;
        bool lockHandler = false;
    };
    // Sets the dialog up as an opener does and shows it modally; the modal result.
    static int open(const Preset &preset);

    const Ui::TFrmhyczkxf &form() const { return *ui; }

    // ---- set by the opener before showing ----------------------------------------------
    bool LockHandler = false;
    QString OperatorName;

    // The recharged amount as the opener books it (after OK: the amount stored).
    QString amountText() const;

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void LhykhChange();
    void btnfinxfhyClick();
    void SBSureClick();

    // Leaving without OK; with a scan payment taken but not saved the operator is asked.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The payment word of the method chosen; for the merchant scan, the money is taken
    // first (nothing when the scan-to-pay dialog did not confirm a payment).
    std::optional<QString> takePayment(double amount);
    void loadHistory(bool withHandler);
    void holdPayment(bool held);

    struct TakenPayment {
        QString card;
        double amount = 0;
        QString word;
        QString scanOrder; // the merchant-scan order that paid it
    };
    std::optional<TakenPayment> m_taken; // a scan payment confirmed and not yet saved
    std::unique_ptr<Ui::TFrmhyczkxf> ui;
};
