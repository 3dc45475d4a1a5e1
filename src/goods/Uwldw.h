// The party dialog "新添供货商"/"新添往来单位"/"新添客户": registers one new supplier, other
// partner or customer while a record is being entered, and hands its short name back.
#pragma once
#include "goods/partners.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StaffCombo;

// The partner's fields in their three groups, shared by the party dialog and the main
// window's people page.
class PartnerForm : public QWidget {
    Q_OBJECT
public:
    explicit PartnerForm(QWidget *parent = nullptr);

    QGroupBox *GroupRequired, *GroupPrinted, *GroupOther;
    QLabel *spSkinLabel41; // short name
    QLabel *spSkinLabel46; // contact person
    QLabel *spSkinLabel47; // company
    QLineEdit *EdPeoName, *EdPeoContPeoname, *EdPeoCompanyname, *EdPeoTel, *EdPeomobil, *EdPeoEmail, *EdPeofax,
        *EdPeowww, *EdPeopostcode, *EdPeoQQ;
    QPlainTextEdit *MemoPeoAddr, *MemoPeoMemo;
    QComboBox *edpeosex, *edpeojob;
    StaffCombo *edPeoywy;

    // The line edits and memos (not the combo boxes).
    QList<QWidget *> textControls() const;
    // Every input control.
    QList<QWidget *> inputControls() const;
    void clearTexts();
    void clearChoices();
    // The fields as typed (member flag false: the form has no tick).
    partners::Partner partner() const;
    // Shows a partner's fields (trimmed).
    void showPartner(const partners::Partner &partner);
    // The three captions that name the kind of partner.
    void setWord(const QString &nameLabel, const QString &word);
};

class TFrmWLDW : public QDialog {
    Q_OBJECT
public:
    explicit TFrmWLDW(QWidget *parent = nullptr);

    // The one party dialog, made on first use.
    static TFrmWLDW &instance();

    // Opener contract: a new partner of `type` (partners::Supplier, Counterpart or
    // Customer) registered by `operatorName`; the caption names the kind. Returns the new
    // partner's short name, or nothing when the dialog was left without saving.
    static std::optional<QString> addPartner(int type, const QString &operatorName);

    // Set by the opener before showing.
    int PartyType = partners::Supplier;
    QString PartyTypeName = partners::typeWord(partners::Supplier);
    QString OperatorName;

    PartnerForm *form;
    QPushButton *spSkinButton7; // "保存(Enter)"
    QPushButton *spSkinButton1; // "退出(Esc)"

    // The caption an opener gives the dialog for a kind.
    static QString captionFor(int type);

    void FormShow();
    void spSkinButton7Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
