// The goods dialog of the member settings: shows one goods item and asks for the points it
// earns per piece (special goods) or the price it is sold at without member discount
// (fixed-price goods).
//
//     if (auto points = TFrmxfspjf::askPoints(goods, currentPoints)) …   // special goods
//     if (auto price = TFrmxfspjf::askPrice(goods, retailPrice)) …       // fixed-price goods
//
// Each gives the number typed when the dialog closed with OK, or nothing.
#pragma once
#include "goods/goodsrules.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFrmxfspjf;
}

class TFrmxfspjf : public QDialog {
    Q_OBJECT
public:
    explicit TFrmxfspjf(QWidget *parent = nullptr);
    ~TFrmxfspjf() override;

    // The one goods dialog, made on first use.
    static TFrmxfspjf &instance();

    // The goods' stored points, shown to be changed or kept; none: the points field keeps the
    // value of the last use (at first "1"). A stored number left as shown is given back as it
    // is stored; so is the price.
    static std::optional<double> askPoints(const goodsrules::GoodsKey &goods, std::optional<double> points);
    static std::optional<double> askPrice(const goodsrules::GoodsKey &goods, double price);

    const Ui::TFrmxfspjf &form() const { return *ui; }

    void Button_inClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showGoods(const goodsrules::GoodsKey &goods);
    std::unique_ptr<Ui::TFrmxfspjf> ui;
    std::optional<double> m_value;
};
