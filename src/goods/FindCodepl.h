// The multi-select goods picker "商品编码查询": any number of goods items ticked in a
// searchable list of the catalogue and returned together; the ticks hold across searches.
#pragma once
#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class Frm_findcodepl;
}

class TFrm_findcodepl : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_findcodepl(QWidget *parent = nullptr);
    ~TFrm_findcodepl() override;

    // ---- set by the opener before showing ------------------------------------------------
    int ListMode = 1; // 1: the list with purchase and sales price
    bool HidePurchasePrice = false;

    // A goods row of the list (goods that differ only in price are separate rows).
    struct Goods {
        QString category, name, spec, code;
        QVariant purchasePrice, salesPrice;
    };
    // The ticked rows after OK, in list order.
    QList<Goods> Result;

    // The controls: the search box Edbh, the list DBGridEhCX, butsure and btnqbhq.
    const Ui::Frm_findcodepl &form() const { return *ui; }

    // ---- handlers -------------------------------------------------------------------------
    void FormShow();
    void search();
    // A click on a row: toggles its tick (the tick column toggles by itself).
    void toggle(int row);
    void btnqbhqClick();
    void ok();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTick(int row, bool ticked);
    std::unique_ptr<Ui::Frm_findcodepl> ui;
};
