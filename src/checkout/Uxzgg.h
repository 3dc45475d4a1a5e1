// The spec chooser "请选择规格": lists the specs of one goods code, the first preselected;
// Enter or a double click chooses, Esc cancels.
//
//     if (const auto spec = TFrmXZGG::chooseSpec(specs, this)) use(*spec);   // nothing: cancelled
#pragma once
#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

namespace Ui {
class TFrmXZGG;
}

class TFrmXZGG : public QDialog {
    Q_OBJECT
public:
    explicit TFrmXZGG(QWidget *parent = nullptr);
    ~TFrmXZGG() override;

    // The one chooser, made on first use.
    static TFrmXZGG &instance();
    // Lists the specs, first selected, and shows the chooser; the spec chosen with OK.
    static std::optional<QString> chooseSpec(const QStringList &specs, QWidget *parent = nullptr);

    const Ui::TFrmXZGG &form() const { return *ui; }
    // The item selected in the list (empty when none).
    QString chosenSpec() const;

    void btggenterClick();
    void btggescClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TFrmXZGG> ui;
};
