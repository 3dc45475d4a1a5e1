// The print and device settings dialog "打印设置": print style and copies, the receipt
// printer, the shop's name, phone and address, the cash drawer, the customer display and
// the weighing-scale barcode layout, kept in [Sys] of filename.ini.
#pragma once
#include <QDialog>
#include <QGroupBox>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// A titled group of radio buttons with an item index, as the settings keep it.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &title, const QStringList &items, QWidget *parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index); // does not run the click handler
    QRadioButton *button(int index) const;

Q_SIGNALS:
    // The operator chose an item.
    void clicked(int index);

private:
    QButtonGroup *m_group;
};

class TFrmDysz : public QDialog {
    Q_OBJECT
public:
    // The global instance FrmDysz, created on first use and kept.
    static TFrmDysz &instance();
    static void resetInstance();

    explicit TFrmDysz(QWidget *parent = nullptr);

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

    QTabWidget *pages;
    // 打印机设置
    QComboBox *comdyfs;
    QLineEdit *eddysl;
    QCheckBox *RBCHECK, *rbzjdy;
    QWidget *PLXPSZ; // receipt printer panel
    RadioGroup *rbjk;
    QComboBox *Com_jk;
    RadioGroup *rbkd;
    QLineEdit *edtop1, *edtop2, *edtop3, *edtop4;
    QCheckBox *RBDYHYJG, *RBgz;
    QWidget *plptdy; // shop panel
    QLineEdit *edtopdj1, *edtopdj2, *edtopdj3;
    // 钱箱设置
    QCheckBox *RBqx;
    QComboBox *CBQXLJFS, *QXJK;
    QSpinBox *QXBTL;
    // 顾客显示屏设置
    QCheckBox *RBGX;
    QComboBox *GXJK;
    // 电子称设置
    QCheckBox *RBDZC;
    QLineEdit *DZCBZW;
    QSpinBox *DZCBZWbeg, *DZCBZWend, *DZCspbmbeg, *DZCspbmend, *DZCzljebeg, *DZCzljeend, *DZCzljexsw;

    QPushButton *SBOK, *SBCANCEL;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillPorts(int interfaceIndex);
};

// The dialog as the program names it.
inline TFrmDysz &FrmDysz() { return TFrmDysz::instance(); }
