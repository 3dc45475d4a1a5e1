// The supplier repayment dialog "还供货商款": the operator ticks purchase lines of a supplier
// and pays an amount that is spread over them, each line paid logged in the repayment log.
#pragma once
#include "platform/money.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class FrmcgHK;
}

class TFrmcgHK : public QDialog {
    Q_OBJECT
public:
    explicit TFrmcgHK(QWidget *parent = nullptr);
    ~TFrmcgHK() override;

    // ---- set by the opener -------------------------------------------------------------
    bool SupplierMode = true;
    QString OperatorName;
    bool LockHandler = false;

    // While true a tick adds the line's debt to the amount and an untick takes it off.
    bool AutoAmount = true;

    // The controls: the supplier (hykh) and note (edbz) searches, the lines (DBqkhk), the
    // amount (hkje), date (HKRQ), handler (SZJSR) and note (BZ) of the repayment.
    const Ui::FrmcgHK &form() const { return *ui; }

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    // A supplier typed (`chosen` false) or chosen from the list (`chosen` true).
    void hykhChange(bool chosen = false);
    void btmhcxkhClick();
    void btmhcxClick();
    // A click on a line; `onTick` when it fell on the tick column.
    void DBqkhkCellClick(int row, bool onTick);
    void btnqbhqClick();
    void btnbcClick();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Match { Exact, Partial };
    void loadLines(const QString &where, const QVariantList &values);
    void afterLoad(Match match);
    void setTick(int row, bool ticked);
    bool ticked(int row) const;
    QString supplierText() const;
    void clearAmount();
    // Shows an amount the dialog works out (the sum of the ticked debts) in the amount box.
    void showAmount(const ExactAmount &amount);
    // The amount the box stands for: the one the dialog showed while the box still shows it,
    // else the typed amount (none when it is no money amount).
    std::optional<ExactAmount> boxAmount() const;

    std::unique_ptr<Ui::FrmcgHK> ui;
    Match m_match = Match::Exact;
    // Set once a repayment is booked, until the dialog is shown again: the supplier box then
    // reloads nothing and says nothing.
    bool m_repaid = false;
};
