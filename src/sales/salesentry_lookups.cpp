// The sales entry's lookups: goods by code or internal code, the spec's price, the stock
// note, the customer's debt note and prices, the goods picker and editor, the member
// discount and the member add, and a list line copied into the entry.
#include "sales/salesentry.h"

#include "checkout/huiyuanxf.h"
#include "core/tillwick.h"
#include "goods/USPXXXX.h"
#include "goods/goodsrules.h"
#include "goods/stock.h"
#include "members/UHYGL.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "sales/saleslines.h"
#include "ui_salesentry.h"
#include "widgets/guard.h"
#include "widgets/storednumber.h"
#include "widgets/uiservices.h"

#include <QSignalBlocker>

namespace {

const QString NewGoodsItem = QStringLiteral("-----新添商品----");
const QString PickGoodsItem = QStringLiteral("---选择已登记商品--");

QString text(double v) { return Numbers::plainText(v); }

}

void SalesEntry::connectLookups()
{
    connect(ui->Edit_productNumber, &QComboBox::editTextChanged, this, guarded([this] { Edit_productNumberChange(); }));
    connect(ui->Edit_productNumber, &QComboBox::activated, this, guarded([this](int item) { Edit_productNumberClick(item); }));
    connect(ui->Edit_productmodul, &QComboBox::currentIndexChanged, this, guarded([this] { Edit_productmodulChange(); }));
    connect(ui->But_FCode, &QPushButton::clicked, this, guarded([this] { But_FCodeClick(); }));
    connect(ui->Btnaddxssp, &QPushButton::clicked, this, guarded([this] { BtnaddxsspClick(); }));
    connect(ui->Com_Kh, &QComboBox::editTextChanged, this, guarded([this] { Com_KhChange(); }));
    connect(ui->BTNFINDHY, &QPushButton::clicked, this, guarded([this] { BTNFINDHYClick(); }));
    connect(ui->BTNADDHY, &QPushButton::clicked, this, guarded([this] { BTNADDHYClick(); }));
}

// ---- goods ---------------------------------------------------------------------------------

void SalesEntry::Edit_productNumberChange()
{
    const QString code = ui->Edit_productNumber->currentText().trimmed();
    if (code == NewGoodsItem || code == PickGoodsItem || m_busy)
        return;
    ui->Edit_productClass->clear();
    ui->Edit_product->clear();
    std::optional<saleslines::Goods> goods = saleslines::goodsByCode(code);
    if (!goods) {
        goods = saleslines::goodsByInnerCode(code);
        if (goods) {
            // The internal code gives way to the goods code, which is looked up in turn.
            ui->Edit_productNumber->setEditText(goods->code);
            return;
        }
    }
    {
        const QSignalBlocker block(ui->Edit_productmodul);
        ui->Edit_productmodul->clear();
        if (goods)
            ui->Edit_productmodul->addItems(goods->specs);
        ui->Edit_productmodul->setCurrentIndex(goods ? 0 : -1);
    }
    if (!goods)
        return;
    ui->Edit_productClass->setText(goods->category);
    ui->Edit_product->setText(goods->name);
    applyPrice(false);
    showStock();
}

void SalesEntry::applyPrice(bool withCategory)
{
    const QString code = ui->Edit_productNumber->currentText().trimmed();
    const QString spec = ui->Edit_productmodul->currentText();
    const std::optional<saleslines::Price> p = saleslines::priceOf(code, spec);
    if (!p || !p->price)
        return; // a goods row without a sale price leaves the price fields as they are
    if (withCategory)
        if (const std::optional<saleslines::Goods> g = saleslines::goodsByCode(code)) {
            ui->Edit_productClass->setText(g->category);
            ui->Edit_product->setText(g->name);
        }
    const double rate = p->rate.value_or(1);
    RowLoading = true;
    ui->Edzk->setText(text(rate));
    ui->CEdit_productmoney->setText(text(*p->price));
    RowLoading = false;
    ui->Edzhdj->setText(text(rate * *p->price));
    amountFromDiscounted();
}

void SalesEntry::Edit_productmodulChange()
{
    if (RowLoading)
        return;
    applyPrice(false);
    showStock();
}

void SalesEntry::showStock()
{
    const std::optional<double> s =
        stock::SalesPageStock(ui->Edit_productNumber->currentText().trimmed(), ui->Edit_productmodul->currentText().trimmed());
    if (!s) {
        CurrentStock.clear();
        ui->Labkc->setText(QStringLiteral("输入商品编码自动显示库存数"));
        setColour(ui->Labkc, false);
        return;
    }
    CurrentStock = text(*s);
    ui->Labkc->setText(QStringLiteral("库存数:   ") + CurrentStock);
    setColour(ui->Labkc, !(*s > 0));
}

void SalesEntry::selectSpec(const QString &spec)
{
    QComboBox *specs = ui->Edit_productmodul;
    if (specs->count() < 2) {
        const QSignalBlocker block(specs);
        specs->clear();
        specs->addItem(spec);
        specs->setCurrentIndex(-1);
    }
    int at = specs->findText(spec, Qt::MatchFixedString);
    if (at < 0) {
        const QSignalBlocker block(specs);
        specs->addItem(spec);
        at = specs->count() - 1;
    }
    if (at != specs->currentIndex())
        specs->setCurrentIndex(at); // the spec change fills price and stock
}

void SalesEntry::Edit_productNumberClick(int item)
{
    goodsItemChosen(item, true, [this] { openGoodsEditor(); });
}

void SalesEntry::But_FCodeClick() { pickGoods(true); }

void SalesEntry::BtnaddxsspClick() { openGoodsEditor(); }

void SalesEntry::openGoodsEditor()
{
    if (!main().CanEditGoods) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    TFrmSPXXXX &editor = TFrmSPXXXX::instance();
    editor.SavedCode.clear();
    editor.SavedSpec.clear();
    const int result = editor.openForAdd(QString(), goodsrules::NextInternalCode(4), main().HidePurchasePrice);
    QString code = editor.SavedCode;
    if (code.isEmpty() && result == QDialog::Accepted)
        code = editor.Com_number->text().trimmed();
    if (code.isEmpty())
        return;
    const QString spec = editor.SavedSpec;
    ui->Edit_productNumber->setEditText(QString());
    ui->Edit_productNumber->setEditText(code);
    selectSpec(spec);
}

void SalesEntry::setPickedGoods(const QString &category, const QString &name, const QString &spec, const QString &code)
{
    ui->Edit_productNumber->setEditText(code);
    if (ui->Edit_productClass->text() == category && ui->Edit_product->text() == name)
        selectSpec(spec);
}

// ---- customer and members -------------------------------------------------------------------

void SalesEntry::showCustomerDebt()
{
    const QString customer = ui->Com_Kh->currentText().trimmed();
    const QString note = customer.isEmpty() ? QString() : saleslines::debtNote(saleslines::customerDebt(customer));
    ui->Labkhqkje->setText(note);
    ui->Labkhqkje->setAccessibleDescription(note);
    setColour(ui->Com_Kh, !note.isEmpty());
}

void SalesEntry::Com_KhChange()
{
    showCustomerDebt();
    if (RowLoading)
        return;
    const QString customer = ui->Com_Kh->currentText().trimmed();
    if (!customer.isEmpty() && saleslines::buysAtMemberPrices(customer))
        return; // the prices stay as they are
    if (!ui->Edit_productNumber->currentText().trimmed().isEmpty())
        applyPrice(true);
}

void SalesEntry::BTNFINDHYClick()
{
    const std::optional<QString> card = TFrmHYGL::pickMember(main().OperatorName);
    if (!card)
        return;
    const QString level = db::scalar(QStringLiteral("SELECT PeoHYdj FROM HYXX WHERE PeoHYcode = ? LIMIT 1"), {*card}).toString();
    const QVariant rate = db::scalar(QStringLiteral("SELECT 折扣率 FROM hydjsz WHERE 会员等级 = ? LIMIT 1"), {level});
    if (rate.isNull())
        return;
    ui->Edzk->setText(text(rate.toDouble())); // the discounted price follows
}

void SalesEntry::BTNADDHYClick() { TFrmhyxfmain::instance().AddMember(); }

// ---- a list line ---------------------------------------------------------------------------

bool SalesEntry::loadRow(const std::function<QVariant(const QString &)> &value)
{
    const QString code = value(QStringLiteral("商品编码")).toString();
    if (code.trimmed().isEmpty())
        return false;
    const bool ret = returnMode();
    auto field = [&](const char *sale, const char *refund) { return value(QString::fromUtf8(ret ? refund : sale)); };
    ui->Edit_productNumber->setEditText(code); // the goods lookup
    RowLoading = true;
    selectSpec(value(QStringLiteral("商品规格")).toString());
    ui->Edit_productClass->setText(value(QStringLiteral("商品大类")).toString());
    ui->Edit_product->setText(value(QStringLiteral("商品名称")).toString());
    const double unit = field("出货单价", "退货单价").toDouble();
    const QVariant rateValue = value(QStringLiteral("折扣率"));
    double price = unit;
    if (!ret) {
        if (value(QStringLiteral("按会员价格出货")).toBool()) {
            const std::optional<saleslines::Price> p = saleslines::priceOf(code, value(QStringLiteral("商品规格")).toString());
            if (p && p->price)
                price = *p->price;
        } else if (!rateValue.isNull() && rateValue.toDouble() != 1 && rateValue.toDouble() != 0) {
            price = unit / rateValue.toDouble(); // the price before the discount
        }
    }
    // Kept with its box too: a price of more decimals than a box takes goes back as it stands.
    storednumber::show(ui->CEdit_productmoney, price, text(price));
    // Return mode lists its lines without sign; a return among the sales shows as stored, so
    // that it reads as one (and an edit in this mode is refused).
    const double quantity = field("出货数量", "退货数量").toDouble();
    const double total = field("合计", "退货合计").toDouble();
    // The amounts the line keeps are shown as stored and kept with their boxes: a save that
    // leaves them writes them back exactly as stored.
    storednumber::show(ui->CEdit_productcount, ret ? qAbs(quantity) : quantity);
    storednumber::show(ui->CEdit_sum, ret ? qAbs(total) : total);
    // The date box shows the day; the line keeps its stored date (and time) unless the
    // operator changes the day.
    showStoredDate(ui->cEdit_Date, field("出货日期", "退货日期"));
    ui->Com_chr->setEditText(field("出货人", "退货人").toString());
    ui->memo_ck->setText(value(QStringLiteral("备注")).toString());
    ui->Com_Kh->setEditText(value(QStringLiteral("客户")).toString()); // the debt note follows
    if (rateValue.isNull())
        ui->Edzk->setText(QStringLiteral("1"));
    else
        storednumber::show(ui->Edzk, rateValue.toDouble());
    const QVariant discounted = value(QStringLiteral("折后单价"));
    storednumber::show(ui->Edzhdj, discounted.isNull() ? unit : discounted.toDouble());
    const double debt = value(QStringLiteral("欠款金额")).toDouble();
    if (!ret) {
        ui->edqkje->setText(debt > 0 ? text(debt) : QStringLiteral("0"));
        const QVariant paid = value(QStringLiteral("已付金额"));
        if (paid.isNull())
            ui->CEdit_sumhj->setText(text(total - debt));
        else
            storednumber::show(ui->CEdit_sumhj, paid.toDouble());
    }
    RowLoading = false;
    EntryRowId = value(QStringLiteral("id")).toLongLong();
    return true;
}
