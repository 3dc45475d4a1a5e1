// The member editor "会员信息": one member card typed in (add) or changed (edit), its input
// checked in a fixed order and its card number checked against the members. It writes no
// member row: the member operations fill it, show it, and after OK read its controls and
// write HYXX.
//
// Opener contract (the member operations of member management and the checkout):
//
//     TFrmHYXX &e = TFrmHYXX::instance();
//     e.EditMode = 0 or 1;  e.OldCard = <stored card> (edit);  e.PresetLevel = <level or "">;
//     e.form().jsrkh->setEnabled(add); e.form().But_FCode->setEnabled(add);
//     … put the member's values or the add defaults into e.form()'s controls …
//     if (e.showModal() == QDialog::Accepted) {
//         db::Transaction tx;
//         if (e.cardChanged()) cardrename::renameCard(e.OldCard, e.card());
//         … write HYXX from the controls …
//         tx.commit();
//     }
//
// OK means every check passed; for an edit with a changed card number the new card is free,
// and the caller moves the card's records with the member row in one transaction, so a
// failed save leaves no record naming a card no member has.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmHYXX;
}

class TFrmHYXX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHYXX(QWidget *parent = nullptr);
    ~TFrmHYXX() override;

    // The one member editor, made on first use.
    static TFrmHYXX &instance();

    const Ui::TFrmHYXX &form() const { return *ui; }

    // ---- set by the opener before each showing -----------------------------------------
    int EditMode = 0;     // 0 add, 1 edit
    QString OldCard;      // edit: the card as stored when the editor was opened
    QString OldStoredValue; // edit: the stored value as shown when the editor was opened
    QString OldPoints;      // edit: the points as shown when the editor was opened
    QString PresetLevel;  // the level selected at showing; empty selects the second entry
    QString OperatorName; // the operator's display name
    bool LockHandler = false;

    // Shows the editor modally; QDialog::Accepted when the save check passed.
    int showModal();

    // ---- read back after OK ------------------------------------------------------------
    QString card() const;            // the trimmed card number
    bool cardChanged() const;        // an edit that gives the member another card number
    QString introducerName() const;  // empty when the introducer card names no member

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void PeoHYdjChange();
    void PeoHYdjClick();
    void PeoHYISSjClick();
    void jsrkhChange();
    void But_FCodeClick();
    void btnsaveClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the focus along the Enter chain from `from`; false when `from` is not in it.
    bool focusNext(QObject *from);
    std::unique_ptr<Ui::TFrmHYXX> ui;
};
