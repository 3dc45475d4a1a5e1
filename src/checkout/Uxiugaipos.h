// A checkout-line edit dialog made with the main window and kept, which no window opens:
// the new quantity of a line, or a price worked out from a discount rate.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmxiugaipos;
}

class Tfrmxiugaipos : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmxiugaipos(QWidget *parent = nullptr);
    ~Tfrmxiugaipos() override;

    const Ui::Tfrmxiugaipos &form() const { return *ui; }

    // Set by an opener: the goods item's stock on hand, and whether more than it is refused.
    QString StockLimitText;
    bool NoNegativeStock = false;

    void prepare(); // as shown
    void chooseMode(int mode);
    void rateOrPriceChanged();
    bool rateLeft();
    bool priceLeft();
    void SBSureClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::Tfrmxiugaipos> ui;
};
