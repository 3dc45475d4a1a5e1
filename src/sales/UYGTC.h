// The staff commission "员工提成": each handler's commission for a period, a rate applied to
// the handler's sales amount, profit or sold quantity.
#pragma once
#include "widgets/periodfilter.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmYGTC;
}

// The form's time choice: "按日提成" … "所有时间提成".
class CommissionPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit CommissionPeriodFilter(QWidget *parent = nullptr);
};

class TFrmYGTC : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYGTC(QWidget *parent = nullptr);
    ~TFrmYGTC() override;

    const Ui::TFrmYGTC &form() const { return *ui; }

    // Set by the opener: the operator may not export to Excel.
    bool NoExcelExport = false;

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void BtsureClick();
    void EXCYGlrClick();
    void BTPrintYGLRClick();
    int base() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(const QString &caption);

    std::unique_ptr<Ui::TFrmYGTC> ui;
};
