// The checkout form "增加消费" / "会员退货": the goods lines of one bill for one member, each
// stored at once as a pending line with its stock check, points and customer display output,
// and changed or deleted in place; the goods come by code, internal code, scale bar code,
// the goods picker or as new goods.
//
// Opener (the member consumption window's sale F8 and return F9, checkout::openCheckout):
//
//     TFrmhyxfglxx &f = TFrmhyxfglxx::instance();
//     f.SalesMode = 1; f.EditMode = false; f.NoNegativeStock = …; f.OperatorName = …; …
//     f.form().Lhykh->setText(card); …        // member labels, date, captions, totals, points
//     f.showModal();                          // QDialog::Accepted once the bill is settled
//
// What settlement reads: billNumber(), SalesMode, EditMode, the lines (lineGrid(), or the
// rows of ypck with this bill number), the totals EDZJE, Edhjje, edqkje, the points labels
// labjf, LXFJEJF, LXFJE, LAJJF (billPoints()), the snapshot taken at show (snapshot()),
// OldBillPoints, OriginalBillDate, MemberDebt, AutoOffsetDebt and iniFile().
#pragma once
#include "checkout/checkoutgoods.h"
#include "checkout/checkoutlines.h"
#include "checkout/points.h"
#include "checkout/settlement.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFrmhyxfglxx;
}
class IniFile;
class ListGrid;
class QLineEdit;

class TFrmhyxfglxx : public QDialog {
    Q_OBJECT
public:
    explicit TFrmhyxfglxx(QWidget *parent = nullptr);
    ~TFrmhyxfglxx() override;

    // The one checkout form, made on first use and kept between uses.
    static TFrmhyxfglxx &instance();

    const Ui::TFrmhyxfglxx &form() const { return *ui; }
    // Shows the form centred and modally; its modal result.
    int showModal();

    // ---- set by the opener before each showing -------------------------------------------
    int SalesMode = 1;             // 1 sale, 2 return
    bool EditMode = false;         // the edit of the stored bill whose number is in posdjh
    bool NoNegativeStock = false;  // refuse a sale line beyond stock
    bool HidePurchasePrice = false;
    bool FixedSalePrice = false;   // the price boxes are read-only
    bool LockHandler = false;      // the handler box is disabled
    bool CanEditGoods = false;     // new goods may be registered
    QString OperatorName;
    double MemberDebt = 0;         // returns: the member's outstanding debt
    bool AutoOffsetDebt = false;   // returns: offset the debt against the refund

    // ---- state of the bill ---------------------------------------------------------------
    QString CurrentCode;        // goods code being entered (a scale bar code's goods part)
    QString LastSpec;           // spec last shown; filters an internal-code lookup
    QString StockText;          // the last stock figure as text
    QString SavedDiscount;      // the member multiplier kept while a fixed-price item is shown
    QDate OriginalBillDate;     // edit: the bill's date as primed
    double OldBillPoints = 0;   // the stored header's 消费积分 at show (0 for a new bill)
    QString OldLineCode;        // the line last edited or deleted
    double OldLineQty = 0;
    double OldLineTotal = 0;

    checkoutlines::Mode mode() const;
    QString billNumber() const;
    const checkoutlines::Snapshot &snapshot() const { return m_snapshot; }
    const points::BillPoints &billPoints() const { return m_points; }
    const points::PointsRules &pointsRules() const { return m_rules; }
    IniFile &iniFile();
    ListGrid &lineGrid() const;

    // ---- handlers ------------------------------------------------------------------------
    void FormShow();
    void ADDJLClick();
    void EDITJLClick();
    void DELJLClick();
    void DBGridEh2CellClick(int row);
    void EDZJEChange();
    void EdhjjeChange();
    // Settlement of the bill (the settle button, F5).
    void SBSureClick();
    void But_cancelClick();
    // Returns: the refund offset against the member's debt, or the whole total refunded.
    void cgdkqkClick();
    void ApplyDebtDeduction(double debt);
    // The paid box takes the total box's amount: the whole bill is paid or refunded.
    void paidIsTotal();
    // The settlement of this showing (a scan payment kept after a failed save).
    settlement::Session &settlementSession() { return m_settlement; }
    // Leaving without settling puts the bill's lines back as they were at show.
    void FormClose();
    // F2, F3, F5, F6 and Esc click their buttons (a disabled one does nothing); F7 and F8 run
    // the delete and edit handlers whatever their buttons' state.
    bool HandleHotKey(int key);

    // Goods entry.
    void poscodeChange();
    void POSCODEKeyPress();
    void poscodeClick(int index);
    void Com_modelChange();
    void Com_modelClick();
    void priceChanged(bool listPrice);
    void But_FCodeClick();
    void BtnaddxsspClick();

    // The goods code and quantity of the code box's text (scale bar codes); false when the
    // quantity part is no number (the step that called it ends).
    bool ParseScaleBarcode();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void connectHandlers();
    void connectEntry();
    bool filterNumberKey(QLineEdit *edit, QEvent *event);
    void refuse(const QString &text);
    // Tells that the lines stay as they are while a confirmed scan payment waits for the bill's save.
    bool refusedForKeptPayment();
    // Refuses a line of goods whose stored price is beyond the rule while no price is typed.
    bool refuseStoredPrice();
    // Why a line is not entered for a member: its goods' stored points per piece, or the line's
    // points, beyond the rule (points::piecePointsRefusal); none for the walk-in customer.
    std::optional<QString> refusedPiecePoints(const checkoutlines::Entry &e) const;
    checkoutlines::Entry entry() const;
    void showTotals();
    void showPoints();
    void showStock(const std::optional<double> &figure, bool keepText = false);
    void resetEntry(bool pictures);
    bool walkIn() const;
    void applyFixedPrice(bool fixedPrice);
    // The list price box takes the goods row's price (none beyond what a money box takes).
    void showListPrice(const checkoutgoods::GoodsRow &row);
    void setPriceBoxesReadOnly(bool readOnly);
    void setCode(const QString &code);
    void selectSpec(const QString &spec);
    void newGoods(bool fromMenu);
    void setPictures(bool idle, bool found, bool added);
    // One change of the bill's lines, all or nothing; in an edit the first change stores the
    // bill as it was at show with it (see billedits.h).
    void changeLines(const std::function<void()> &change);
    checkoutgoods::ScaleLayout scaleLayout();

    std::unique_ptr<Ui::TFrmhyxfglxx> ui;
    std::unique_ptr<IniFile> m_ini;
    checkoutlines::Snapshot m_snapshot;
    bool m_snapshotStored = false; // this showing's edit has stored its copy
    points::BillPoints m_points;
    points::PointsRules m_rules;
    bool m_settingCode = false;
    settlement::Session m_settlement;
    // Read at show: the scale bar code layout and whether lines go to the customer display
    // (the print settings cannot change while the form is open).
    checkoutgoods::ScaleLayout m_scale;
    bool m_displayOn = false;
    int m_stockColour = -1; // the stock label's colour: -1 as designed, 0 red, 1 black
};
