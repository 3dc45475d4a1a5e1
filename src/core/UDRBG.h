// The import reports "导入报告": one row per workbook import, newest first, the chosen one in
// full below; reports can be printed and deleted.
#pragma once
#include <QDialog>
#include <QPrinter>
#include <memory>

namespace Ui {
class TFrmDRBG;
}

class TFrmDRBG : public QDialog {
    Q_OBJECT
public:
    static TFrmDRBG &instance();
    // Shows the window modally: with the list and the delete button, or with the newest
    // report alone (right after an import).
    static int open(bool withList);

    explicit TFrmDRBG(QWidget *parent = nullptr);
    ~TFrmDRBG() override;

    const Ui::TFrmDRBG &form() const { return *ui; }
    // Where "打印" prints (the default printer unless a test points it at a file).
    QPrinter &printer() { return m_printer; }

    void FormShow();
    void DgDRBBCellClick(int row);
    void BtdelClick();
    void btxfprintClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Prints the text on the printer, on as many pages as it takes; false when it failed.
    bool printText(const QString &text, const QFont &font);

    std::unique_ptr<Ui::TFrmDRBG> ui;
    QPrinter m_printer;
    QVariant m_id; // of the row last shown
};

inline TFrmDRBG &FrmDRBG() { return TFrmDRBG::instance(); }
