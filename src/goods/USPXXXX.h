// The goods editor "商品管理": registers a new goods item, or several specifications of one
// new goods item at once, and edits one registered goods row.
#pragma once
#include <QDialog>
#include <QStringList>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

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
    // Fills the controls from a goods row; false when the row does not exist.
    bool fillFromRow(qint64 id);
    // Edit mode for one goods row. Returns the modal result (Rejected when the row is gone).
    int openForEdit(qint64 id, bool hidePurchasePrice);
    // The opener's preparation for adding: one spec chosen, both choices offered.
    void prepareAdd();
    // The opener's preparation for editing: one spec, no choice offered.
    void prepareEdit();

    // ---- controls ------------------------------------------------------------------
    QLineEdit *Com_number;
    QComboBox *Com_productClass;
    QLineEdit *Com_product;
    QGroupBox *RGGG;
    QRadioButton *RGGGOne;  // "该商品编码仅有一种规格"
    QRadioButton *RGGGMany; // "该商品编码下有很多规格"
    QWidget *PLGG;
    QLineEdit *Com_model;
    QWidget *PLDZGG;
    QLineEdit *EDNewGG;
    QListWidget *LBGG;
    QPushButton *btnadd;
    QPushButton *BtnEdit;
    QPushButton *BtnDel;
    QGroupBox *YYPlgg;
    QListWidget *YYLbgg;
    QLabel *Label_cgdj;
    QLineEdit *Edcgdj;
    QLineEdit *Edxsdj;
    QLineEdit *Com_numbernbbm;
    QComboBox *Com_Ghs;
    QPlainTextEdit *memo_rk;
    QCheckBox *RBLXBC;
    QPushButton *SBSAVE;
    QPushButton *sbexit;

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
    bool filterPriceKey(QLineEdit *edit, QEvent *event);
    void refuse(const QString &text, QWidget *focus = nullptr);

    QButtonGroup *m_specChoice;
    QLabel *m_xsdjLabel;
    QString m_lastSaveText;
};
