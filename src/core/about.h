// The about box "关于": the program's name and the shop's web address from [Sys] SiteUrl.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmabout;
}

class TFrmabout : public QDialog {
    Q_OBJECT
public:
    // The global instance Frmabout, made by the main window and kept.
    static TFrmabout &instance();

    explicit TFrmabout(QWidget *parent = nullptr);
    ~TFrmabout() override;

    const Ui::TFrmabout &form() const { return *ui; }

    // The name label (the main window puts the program's title there) and the version label,
    // which stays hidden.
    void setProgramName(const QString &name);
    void setVersion(const QString &version);

    // The picture and the web address (runs when the box is shown).
    void FormShow();
    // A click on the web address opens it in the browser.
    void LabwzClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFrmabout> ui;
    QString m_address;
};

inline TFrmabout &Frmabout() { return TFrmabout::instance(); }
