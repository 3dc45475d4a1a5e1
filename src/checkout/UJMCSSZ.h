// The dialog "界面默认显示记录设置": which period a list opens on — the member bill list of
// the consumption window ([Sys] XSCHJL) or the purchase list ([Sys] CGJHJL).
//
//     TFrmJMCSSZ &d = TFrmJMCSSZ::instance();
//     d.ListKind = 0;                       // 0 XSCHJL, 1 CGJHJL
//     if (ui::runModal(d) == QDialog::Accepted) …   // the key holds the chosen entry
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmJMCSSZ;
}

class TFrmJMCSSZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmJMCSSZ(QWidget *parent = nullptr);
    ~TFrmJMCSSZ() override;

    // The one dialog, made on first use.
    static TFrmJMCSSZ &instance();

    const Ui::TFrmJMCSSZ &form() const { return *ui; }

    // Set by the opener: 0 the member bill list, 1 the purchase list.
    int ListKind = 0;
    // The settings key of ListKind.
    QString settingsKey() const;

    void FormShow();
    void BtnSureClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int checkedEntry() const;

    std::unique_ptr<Ui::TFrmJMCSSZ> ui;
};
