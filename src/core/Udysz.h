// The print and device settings dialog "打印设置": print style and copies, the receipt
// printer, the shop's name, phone and address, the cash drawer, the customer display and
// the weighing-scale barcode layout, kept in [Sys] of filename.ini.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmDysz;
}

class TFrmDysz : public QDialog {
    Q_OBJECT
public:
    // The global instance FrmDysz, created on first use and kept.
    static TFrmDysz &instance();
    static void resetInstance();

    explicit TFrmDysz(QWidget *parent = nullptr);
    ~TFrmDysz() override;

    // The controls. The radio groups rbjk (interface) and rbkd (receipt width) number their
    // items from 0 in rbjkItems and rbkdItems, as the settings keep them.
    const Ui::TFrmDysz &form() const { return *ui; }

    // The settings into the controls (runs when the dialog is shown).
    void FormShow();
    // Style item 0 shows the receipt printer panel, items 1 and 2 the shop panel.
    void comdyfsClick();
    // Refills the port list for the chosen interface, first port selected.
    void rbjkClick();
    // "保存（Enter）": writes the keys that changed (all when filename.ini is new), closes.
    void SBOKClick();
    // "取消（Esc）": closes without writing.
    void SBCANCELClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillPorts(int interfaceIndex);

    std::unique_ptr<Ui::TFrmDysz> ui;
};

// The dialog as the program names it.
inline TFrmDysz &FrmDysz() { return TFrmDysz::instance(); }
