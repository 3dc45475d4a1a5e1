// The gift exchange dialog "积分换赠品": the cashier chooses the gift a member takes for
// points (typed by its code or chosen in the gift list), the quantity, the handler, the date
// and a note. The dialog writes nothing: its opener checks and deducts the member's points
// and records the exchange.
//
// Opener (the member consumption window's gift exchange tab):
//
//     TFrmZP::Preset p;
//     p.operatorName = OperatorName; p.canEditGoods = CanEditGoods;
//     p.existing = recorded;                     // for a change of a recorded exchange
//     if (const auto x = TFrmZP::open(p))
//         book(x->code, x->spec, x->quantity * x->points, …);
//
// The public fields and the controls (form()) are the same contract field by field: set
// OperatorName and CanEditGoods, clear com_number (or fill it and the other controls for a
// recorded exchange), run it modally and read exchange() after OK. OK is refused without a
// code, for a code and spec that are not a registered gift and for a quantity that is not a
// number above 0, so an exchange read back always names a gift.
#pragma once
#include <QDate>
#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFrmZP;
}

class TFrmZP : public QDialog {
    Q_OBJECT
public:
    explicit TFrmZP(QWidget *parent = nullptr);
    ~TFrmZP() override;

    // The one dialog, made on first use.
    static TFrmZP &instance();

    struct Exchange {
        QString code;     // 赠品编码, the 商品编码 of the goods given
        QString category; // 商品大类
        QString name;     // 商品名称
        QString spec;     // 商品规格
        double quantity = 0;
        double points = 0; // per piece
        QDate date;
        QString handler;
        QString note;
    };
    struct Preset {
        QString operatorName;
        bool canEditGoods = false;
        // A recorded exchange to change; none for a new one (the quantity, date and note of
        // the last use stay).
        std::optional<Exchange> existing;
    };
    // Prepares the dialog as its opener does and shows it modally; the exchange chosen, or
    // nothing when it was cancelled.
    static std::optional<Exchange> open(const Preset &preset);

    const Ui::TFrmZP &form() const { return *ui; }

    // ---- set by the opener -------------------------------------------------------------
    bool CanEditGoods = false;
    QString OperatorName;

    // The exchange the controls hold (trimmed texts); nothing while they do not name a
    // registered gift with a quantity above 0.
    std::optional<Exchange> exchange() const;

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void com_numberChange();
    void Com_modelChange();
    void BTNFINDHYClick();
    void BTNADDHYClick();
    void SBOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(bool pickMode);
    // Why the controls hold no exchange, or an empty text; the control to correct.
    QString refusal(QWidget **focus) const;

    std::unique_ptr<Ui::TFrmZP> ui;
    std::optional<QString> m_handler; // the recorded handler of an exchange being changed
};
