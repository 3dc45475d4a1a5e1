// The dialog "打开界面默认显示的付款方式": which method the payment dialog chooses when it
// opens ([Sys] FKFS), and the way to the merchant scan-to-pay settings.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmSZFKFS;
}
class QButtonGroup;

class TFrmSZFKFS : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSZFKFS(QWidget *parent = nullptr);
    ~TFrmSZFKFS() override;

    // The one dialog, made on first use.
    static TFrmSZFKFS &instance();

    const Ui::TFrmSZFKFS &form() const { return *ui; }

    // The chosen entry of GPFKFS (0 cash … 5 bank card).
    int itemIndex() const;

    void FormShow();
    // "确定": stores the choice when it changed, closes.
    void btnSUREClick();
    // "扫码收款配置": the merchant scan-to-pay settings.
    void btn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFrmSZFKFS> ui;
    QButtonGroup *m_items = nullptr;
};
