// The party dialog "新添供货商"/"新添往来单位"/"新添客户": registers one new supplier, other
// partner or customer while a record is being entered, and hands its short name back.
#pragma once
#include "goods/partners.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class FrmWLDW;
}

class TFrmWLDW : public QDialog {
    Q_OBJECT
public:
    explicit TFrmWLDW(QWidget *parent = nullptr);
    ~TFrmWLDW() override;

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

    // The controls: the partner's fields (partner), "保存(Enter)" (spSkinButton7) and
    // "退出(Esc)" (spSkinButton1).
    const Ui::FrmWLDW &form() const { return *ui; }

    // The caption an opener gives the dialog for a kind.
    static QString captionFor(int type);

    void FormShow();
    void spSkinButton7Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::FrmWLDW> ui;
};
