// The shop information dialog "打印信息设置": the shop's name, phone and address that head
// every printed document ([Sys] top1, top2, top3 of filename.ini).
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmGSSZ;
}

class TFrmGSSZ : public QDialog {
    Q_OBJECT
public:
    // The global instance FrmGSSZ, created on first use and kept.
    static TFrmGSSZ &instance();
    static void resetInstance();

    explicit TFrmGSSZ(QWidget *parent = nullptr);
    ~TFrmGSSZ() override;

    const Ui::TFrmGSSZ &form() const { return *ui; }

    // The three keys into the edits (runs when the dialog is shown).
    void FormShow();
    // "确定": writes the keys that changed (all when filename.ini is new), closes.
    void btn1Click();
    // "取消": closes without writing.
    void spSkinButton11Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFrmGSSZ> ui;
};

// The dialog as the program names it.
inline TFrmGSSZ &FrmGSSZ() { return TFrmGSSZ::instance(); }
