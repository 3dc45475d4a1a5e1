// The main window: the operator's working window after the login.
#pragma once
#include <QMainWindow>

class TFrm_shopmanage : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrm_shopmanage(const QString &loginId, QWidget *parent = nullptr);

    QString LoginId;
    QString OperatorName;

Q_SIGNALS:
    // The window was closed by the operator: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
