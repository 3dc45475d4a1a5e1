// The goods editor "商品管理": registers a new goods item, or several specifications of one
// new goods item at once, and edits one registered goods row.
#pragma once
#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

class QLineEdit;

namespace Ui {
class FrmSPXXXX;
}

class TFrmSPXXXX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSPXXXX(QWidget *parent = nullptr);
    ~TFrmSPXXXX() override;

    // The one editor of the program, created on first use.
    static TFrmSPXXXX &instance();
    // Drops the editor (tests); the next use creates a new one.
    static void resetInstance();

    // ---- set by the opener before showing, read after ----------------------------
    int EditMode = 0;             // 0 add, 1 edit
    QString NextInnerCode;        // the internal code proposed when adding
    bool HidePurchasePrice = false;
    qint64 EditRowId = 0;         // the spxx row an edit writes
    // The goods added last: set by every save in add mode, cleared on leaving without OK
    // when nothing was added during the showing.
    QString SavedCode;
    QString SavedCategory;
    QString SavedSpec;            // the first spec saved

    // ---- opening ---------------------------------------------------------------------
    // Add mode with the category preset (empty for none) and the proposed internal code.
    // Returns the modal result.
    int openForAdd(const QString &category, const QString &nextInnerCode, bool hidePurchasePrice);
    // New goods as the entry forms add them: the editor in add mode with the internal code of
    // `internalCodeDigits` digits proposed; the code and first spec of the goods saved during
    // the showing (continuous adding may end with the exit button), none when nothing was.
    struct Added {
        QString code, spec;
    };
    static std::optional<Added> addGoods(int internalCodeDigits, bool hidePurchasePrice);
    // Fills the controls from a goods row; false when the row does not exist.
    bool fillFromRow(qint64 id);
    // Edit mode for one goods row. Returns the modal result (Rejected when the row is gone).
    int openForEdit(qint64 id, bool hidePurchasePrice);
    // The opener's preparation for adding: one spec chosen, both choices offered.
    void prepareAdd();
    // The opener's preparation for editing: one spec, no choice offered.
    void prepareEdit();

    // ---- controls ------------------------------------------------------------------
    // The code (Com_number), category (Com_productClass) and name (Com_product); the
    // spec choice (RGGG: RGGGOne, RGGGMany) with the one-spec panel (PLGG: Com_model) or
    // the several-specs panel (PLDZGG: EDNewGG, LBGG, btnadd, BtnEdit, BtnDel and the
    // specs the code has already, YYPlgg: YYLbgg); the prices (Edcgdj, Edxsdj), internal
    // code (Com_numbernbbm), maker (Com_Ghs) and note (memo_rk); continuous adding (RBLXBC),
    // save (SBSAVE) and exit (sbexit).
    const Ui::FrmSPXXXX &form() const { return *ui; }
    // The code box as the purchase page reads it after an add (the form's Com_number).
    QLineEdit *Com_number = nullptr;

    // 0: one spec, 1: several; applies the choice as a click does.
    int specChoice() const;
    void setSpecChoice(int choice);
    // The specifications in the list, in order.
    QStringList specList() const;

    // ---- handlers ------------------------------------------------------------------
    void FormShow();
    void Com_numberEnter();
    void RGGGClick();
    void btnaddClick();
    void BtnEditClick();
    void BtnDelClick();
    void SBSAVEClick();
    void sbexitClick();

Q_SIGNALS:
    // A save wrote goods (the window may still be open for the next item).
    void goodsSaved();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    bool severalSpecs() const;
    bool specListed(const QString &spec) const;
    void updateSpecButtons();
    void focusNextAfter(QWidget *current);
    void fitHeight();
    void fillChoices();
    void refuse(const QString &text, QWidget *focus = nullptr);

    std::unique_ptr<Ui::FrmSPXXXX> ui;
    QString m_lastSaveText;
};
