// The wait box "提醒" shown while a long report is worked out.
#pragma once
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFrmKCDD;
}

class TFrmKCDD : public QDialog {
    Q_OBJECT
public:
    explicit TFrmKCDD(QWidget *parent = nullptr);
    ~TFrmKCDD() override;

    const Ui::TFrmKCDD &form() const { return *ui; }

    // Shows the box (modeless, centred on the main window), lets it paint, runs `work` and
    // hides the box again, also when `work` throws.
    static void around(const std::function<void()> &work);

private:
    std::unique_ptr<Ui::TFrmKCDD> ui;
};
