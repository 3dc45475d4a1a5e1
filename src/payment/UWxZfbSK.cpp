#include "payment/UWxZfbSK.h"

#include "ui_UWxZfbSK.h"
#include "widgets/instances.h"

TFrmsk::TFrmsk(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmsk>())
{
    ui->setupUi(this);
}

TFrmsk::~TFrmsk() = default;

QString TFrmsk::payCaption()
{
    return QStringLiteral("微信支付宝扫码收款");
}

QString TFrmsk::refundCaption()
{
    return QStringLiteral("微信支付宝扫码退款");
}

TFrmsk &TFrmsk::instance()
{
    return instances::get<TFrmsk>();
}

void TFrmsk::setAmount(const QString &amount)
{
    ui->edtTotal->setText(amount);
}

QString TFrmsk::amount() const
{
    return ui->edtTotal->text();
}

QString TFrmsk::orderNumber() const
{
    return ui->edtOutTradeNO->text();
}
