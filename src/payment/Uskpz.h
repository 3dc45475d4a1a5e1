// The merchant scan-to-pay settings "商家扫码收款配置": the shop's identifiers with the two
// payment providers and the arrival voice prompt, kept in [Sys] of filename.ini and read by
// the scan-to-pay dialog each time it is shown.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmskpz;
}

class Tfrmskpz : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmskpz(QWidget *parent = nullptr);
    ~Tfrmskpz() override;

    // The one dialog, made on first use.
    static Tfrmskpz &instance();
    const Ui::Tfrmskpz &form() const { return *ui; }

    void FormShow();
    // "确定": writes what changed (everything on a first start) and closes.
    void btn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::Tfrmskpz> ui;
};
