// "数据盘点新建账套": the new accounting period, run by the super user after the password.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmxjzt;
}

class TFrmxjzt : public QDialog {
    Q_OBJECT
public:
    explicit TFrmxjzt(QWidget *parent = nullptr);
    ~TFrmxjzt() override;

    const Ui::TFrmxjzt &form() const { return *ui; }

    // Set by the opener: the operator is the super user (nobody else may run it).
    bool SuperUser = false;
    // The copy written before the history was replaced (empty until then).
    QString BackupFile;

    void Button_inClick();

private:
    std::unique_ptr<Ui::TFrmxjzt> ui;
};
