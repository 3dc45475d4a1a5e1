// The gift list "赠品管理": every gift with its points, searched by code or name, added,
// changed, deleted, exported and printed; it is also the gift picker of the exchange dialog.
//
// Openers (the gift exchange dialog):
//
//     if (const auto pick = Tfrmzpxx::open(true, CanEditGoods)) use(pick->code, pick->spec);
//     Tfrmzpxx::open(false, CanEditGoods);   // to keep the gifts; a gift may still be chosen
//
// A gift counts only when the list closes with a choice ("选中赠品", or a double click in
// pick mode); the picked fields are cleared each time the list is shown.
#pragma once
#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class Tfrmzpxx;
}

class Tfrmzpxx : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmzpxx(QWidget *parent = nullptr);
    ~Tfrmzpxx() override;

    // The one list, made on first use.
    static Tfrmzpxx &instance();

    struct Pick {
        QString code;
        QString spec;
        QString points;
    };
    // Shows the list modally; the gift chosen, or nothing.
    static std::optional<Pick> open(bool pickMode, bool canEditGoods);

    const Ui::Tfrmzpxx &form() const { return *ui; }

    // ---- set by the opener before showing, read after -------------------------------
    bool PickMode = false;
    bool CanEditGoods = false;
    QString PickedGiftCode;
    QString PickedGiftSpec;
    QString PickedGiftPoints;

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void edspChange();
    void DBGridEh4CellClick(int row);
    void BtnxzhyClick();
    void DBGridEh4DblClick(int row);
    void btnzpaddClick();
    void btnzpeditClick();
    void btnzpdelClick();
    void Btn_ExcelRKClick();
    void btnprintzpClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void list();
    // The gift row remembered by the last click; -1 for none.
    int m_row = -1;
    std::unique_ptr<Ui::Tfrmzpxx> ui;
};
