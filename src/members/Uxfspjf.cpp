#include "members/Uxfspjf.h"

#include "ui_Uxfspjf.h"

#include "goods/amountkeys.h"
#include "platform/numbers.h"
#include "members/datafailure.h"
#include "widgets/instances.h"
#include "widgets/storednumber.h"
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
    const QString &wrong = points ? PointsWrong : PriceWrong;
    const auto refuse = [this, field](const QString &text) {
        ui::showMessage(text, QString(), this);
        field->setFocus();
    };
    // The goods' own number, left as shown, goes back as it is stored; one beyond the rule (an
    // older file) is named as such, to be mended in the box.
    if (const std::optional<double> kept = storednumber::unchanged(field)) {
        if (!Numbers::isMoney(*kept))
            return refuse(Numbers::storedBeyondText(QStringLiteral("该商品的"), points ? QStringLiteral("每件积分") : QStringLiteral("销售单价"),
                                                    field->text().trimmed()));
        if (*kept < 0)
            return refuse(wrong);
        m_value = *kept;
        accept();
        return;
    }
    // A bar code scanned or pasted into the box is no number of points and no price, and a
    // fifth decimal is none the books keep: the box keeps it, to be mended.
    const auto v = Numbers::parseMoney(field->text());
    if (!v || *v < 0)
        return refuse(Numbers::amountRefusal(field->text(), wrong));
    m_value = *v;
    accept();
}

std::optional<double> TFrmxfspjf::askPoints(const goodsrules::GoodsKey &goods, std::optional<double> points)
{
    TFrmxfspjf &d = instance();
    d.ui->PLJG->hide();
    d.ui->PLJF->show();
    d.showGoods(goods);
    d.setWindowTitle(QStringLiteral("特殊商品积分设置"));
    d.ui->lbl1->setText(QStringLiteral("消费该商品一次积"));
    if (points)
        storednumber::show(d.ui->edxfjf, *points);
    else
        storednumber::forget(d.ui->edxfjf); // what the last use left counts as typed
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
    storednumber::show(d.ui->EDXSJG, price);
    d.m_value.reset();
    if (ui::runModal(d) != QDialog::Accepted)
        return std::nullopt;
    return d.m_value;
}
