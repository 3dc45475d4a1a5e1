#include "members/Uxfspjf.h"

#include "ui_Uxfspjf.h"

#include "goods/amountkeys.h"
#include "platform/numbers.h"
#include "members/datafailure.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QShowEvent>

namespace {
const QString PointsWrong = QStringLiteral("每件积分输入有误,应为数字！");
const QString PriceWrong = QStringLiteral("销售单价输入有误,应为数字！");
}

TFrmxfspjf::TFrmxfspjf(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmxfspjf>())
{
    ui->setupUi(this);
    AmountKeys::install(ui->edxfjf);
    AmountKeys::install(ui->EDXSJG);
    // A text pasted longer than its box is refused with the field's message, never cut.
    textlimit::refuseLongPastes(ui->edxfjf, PointsWrong);
    textlimit::refuseLongPastes(ui->EDXSJG, PriceWrong);
    connect(ui->Button_in, &QPushButton::clicked, this, datafailure::guarded(this, [this] { Button_inClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmxfspjf::~TFrmxfspjf() = default;

TFrmxfspjf &TFrmxfspjf::instance() { return instances::get<TFrmxfspjf>(); }

void TFrmxfspjf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    QLineEdit *field = ui->PLJF->isVisibleTo(this) ? ui->edxfjf : ui->EDXSJG;
    field->setFocus();
    field->selectAll();
}

void TFrmxfspjf::showGoods(const goodsrules::GoodsKey &goods)
{
    ui->edspdl->setText(goods.category);
    ui->edspmc->setText(goods.name);
    ui->edspgg->setText(goods.spec);
    ui->edspbm->setText(goods.code);
}

void TFrmxfspjf::Button_inClick()
{
    const bool points = ui->PLJF->isVisibleTo(this);
    QLineEdit *field = points ? ui->edxfjf : ui->EDXSJG;
    // A bar code scanned or pasted into the box is no number of points and no price: the
    // box keeps it, to be mended.
    const auto v = Numbers::parseMoney(field->text());
    if (!v || *v < 0) {
        ui::showMessage(points ? PointsWrong : PriceWrong, QString(), this);
        field->setFocus();
        return;
    }
    m_value = *v;
    accept();
}

std::optional<double> TFrmxfspjf::askPoints(const goodsrules::GoodsKey &goods, const QString &points)
{
    TFrmxfspjf &d = instance();
    d.ui->PLJG->hide();
    d.ui->PLJF->show();
    d.showGoods(goods);
    d.setWindowTitle(QStringLiteral("特殊商品积分设置"));
    d.ui->lbl1->setText(QStringLiteral("消费该商品一次积"));
    if (!points.isEmpty())
        d.ui->edxfjf->setText(points);
    d.m_value.reset();
    if (ui::runModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.m_value;
}

std::optional<double> TFrmxfspjf::askPrice(const goodsrules::GoodsKey &goods, double price)
{
    TFrmxfspjf &d = instance();
    d.ui->PLJF->hide();
    d.ui->PLJG->show();
    d.showGoods(goods);
    d.setWindowTitle(QStringLiteral("固定价格商品设置"));
    d.ui->EDXSJG->setText(Numbers::plainText(price));
    d.m_value.reset();
    if (ui::runModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.m_value;
}
