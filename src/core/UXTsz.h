// The system settings dialog "系统设置": whether the program starts with the desktop session
// ([Sys] RBKJZDYXSOFT of filename.ini and the session's autostart entry).
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmXTSZ;
}

class TFrmXTSZ : public QDialog {
    Q_OBJECT
public:
    // The global instance FrmXTSZ, created on first use and kept.
    static TFrmXTSZ &instance();

    explicit TFrmXTSZ(QWidget *parent = nullptr);
    ~TFrmXTSZ() override;

    const Ui::TFrmXTSZ &form() const { return *ui; }

    // The stored choice into the radio buttons (runs when the dialog is shown).
    void FormShow();
    // "确定": stores the choice, writes or removes the autostart entry, closes.
    void BtsureClick();
    // "取消": closes without changes.
    void BtcloseClick();

    // The chosen item: 0 "开机自动运行软件", 1 "开机不运行软件".
    int chosenItem() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFrmXTSZ> ui;
};

inline TFrmXTSZ &FrmXTSZ() { return TFrmXTSZ::instance(); }
