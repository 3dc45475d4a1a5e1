// The stored-value recharge dialog "会员储值卡充值": one recharge of a member card (card,
// amount, payment method, handler, date, note). OK saves, in one transaction, the hycz row
// and the balance of the card the dialog shows at that moment (stored balance + amount).
//
// Openers (the new-member operation, the checkout's recharge button):
//
//     TFrmhyczkxf::Preset p;
//     p.card = card; p.amount = "100";            // name and balance: shown by the lookup
//     p.operatorName = OperatorName; p.lockHandler = LockHandler;
//     if (TFrmhyczkxf::open(p) == QDialog::Accepted)
//         tell(*TFrmhyczkxf::instance().saved()); // the card, amount and balance saved
//
// A new member's first recharge sets `newMember` (the card is fixed and need not be stored
// yet) and a `save` that writes the member together with the recharge.
//
// The merchant-scan method takes the money through the scan-to-pay dialog first. A payment
// it confirmed is never taken twice: when the row then fails to save, the dialog keeps the
// payment, says that the money was taken, and saves it on the next OK without scanning.
#pragma once
#include "members/recharge.h"

#include <QDialog>
#include <functional>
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
        // The card box and "查找会员" are disabled, and the card need not be stored yet.
        bool newMember = false;
        // The whole save, in one transaction; empty: recharge::save.
        std::function<recharge::Saved(const recharge::Record &)> save;
    };
    // Sets the dialog up as an opener does and shows it modally; the modal result.
    static int open(const Preset &preset);

    const Ui::TFrmhyczkxf &form() const { return *ui; }

    // ---- set by the opener before showing ----------------------------------------------
    bool LockHandler = false;
    QString OperatorName;

    // The amount box as typed (after OK: the amount saved).
    QString amountText() const;
    // After OK: what was saved; nothing before.
    const std::optional<recharge::Saved> &saved() const { return m_saved; }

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
    std::optional<QString> takePayment(Money amount);
    void loadHistory(bool withHandler);
    void holdPayment(bool held);

    struct TakenPayment {
        QString card;
        Money amount;
        QString word;
        QString scanOrder; // the merchant-scan order that paid it
    };
    std::optional<TakenPayment> m_taken; // a scan payment confirmed and not yet saved
    std::optional<recharge::Saved> m_saved;
    bool m_newMember = false;
    std::function<recharge::Saved(const recharge::Record &)> m_save;
    std::unique_ptr<Ui::TFrmhyczkxf> ui;
};
