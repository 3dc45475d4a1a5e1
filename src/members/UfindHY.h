// The member picker "查找会员": the operator finds a member by part of its card, name,
// telephone or other data and picks it. It only reads the members.
//
// Openers (introducer lookup, recharge, repayment, queries, checkout, statistics):
//
//     if (const auto card = TFrmfindhy::pickMember()) use(*card);
//
// The pick counts only when the picker closes with OK (Enter, "选中会员(ENTER)" or a double
// click); the card is that of the row under the grid's cursor, empty when the list was empty.
// Esc or "退出(ESC)" gives nothing. The card passwords are never read into the list.
#pragma once
#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFrmfindhy;
}

class TFrmfindhy : public QDialog {
    Q_OBJECT
public:
    explicit TFrmfindhy(QWidget *parent = nullptr);
    ~TFrmfindhy() override;

    // The one picker, made on first use.
    static TFrmfindhy &instance();

    static std::optional<QString> pickMember();

    const Ui::TFrmfindhy &form() const { return *ui; }

    // The card picked by the last showing that closed with OK; cleared at each showing.
    QString PickedCard;

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void btnALLHYClick();
    void EdHYChange();
    void BtnxzhyClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void list(const QString &search);
    std::unique_ptr<Ui::TFrmfindhy> ui;
};
