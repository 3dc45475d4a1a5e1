// The checkout form's goods entry: a code typed or scanned (goods code, internal code or
// scale bar code), the spec list and chooser, fixed-price goods and the member discount, the
// price rule, the goods picker and new goods.
#include "checkout/hyxfglxx.h"

#include "ui_USPXXXX.h"
#include "ui_Udysz.h"
#include "ui_hyxfglxx.h"

#include "checkout/Uxzgg.h"
#include "checkout/checkoutgoods.h"
#include "core/Udysz.h"
#include "goods/USPXX.h"
#include "goods/USPXXXX.h"
#include "goods/goodsrules.h"
#include "goods/stock.h"
#include "members/datafailure.h"
#include "platform/numbers.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QScopedValueRollback>

// Turns whatever lands in the code box into a filled entry row: goods name, spec list, list price,
// discount and stock. An edit of that box runs poscodeChange, and the price and discount boxes
// then recompute the discounted price through their own textChanged signals, so the order in which
// boxes are set matters. The picker and new goods feed their code back through setCode, then
// choose the spec once the lookup has rebuilt the list. CurrentCode carries the goods code between
// these steps, and m_settingCode mutes the lookup while the box is emptied.
void TFrmhyxfglxx::connectEntry()
{
    connect(ui->poscode, &QComboBox::editTextChanged, this, datafailure::guarded(this, [this] {
                if (!m_settingCode)
                    poscodeChange();
            }));
    connect(ui->poscode, &QComboBox::activated, this, datafailure::guarded(this, [this](int index) { poscodeClick(index); }));
    connect(ui->Com_model, &QComboBox::currentIndexChanged, this, datafailure::guarded(this, [this] { Com_modelChange(); }));
    connect(ui->Com_model, &QComboBox::activated, this, datafailure::guarded(this, [this] { Com_modelClick(); }));
    connect(ui->EdYJ, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { priceChanged(true); }));
    connect(ui->EDZK, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { priceChanged(false); }));

    // A text pasted longer than its box is refused with the box's message, never cut.
    textlimit::refuseLongPastes(ui->possl, [this] {
        // Worked out at each refused paste, because the form is kept between showings and may be a
        // sale one time and a return the next.
        return mode() == checkoutlines::Mode::Return ? QStringLiteral("退货数量输入有误,应为数字！") : QStringLiteral("出货数量输入有误,应为数字！");
    });
    textlimit::refuseLongPastes(ui->EdYJ, QStringLiteral("销售原价输入有误,应为合法的数字值"));
    textlimit::refuseLongPastes(ui->EDZK, QStringLiteral("折扣请输入0至1之间的小数 如0.6，0.85等"));
    textlimit::refuseLongPastes(ui->Edzhdj, QStringLiteral("折后单价输入有误,应为数字！"));
    textlimit::refuseLongPastes(ui->EDZJE, QStringLiteral("总金额输入有误,应为数字！"));
    textlimit::refuseLongPastes(ui->Edhjje, QStringLiteral("已付金额输入有误,应为数字！"));
}

checkoutgoods::ScaleLayout TFrmhyxfglxx::scaleLayout()
{
    // The layout's defaults are the print settings dialog's current values.
    const Ui::TFrmDysz &d = TFrmDysz::instance().form();
    checkoutgoods::ScaleLayout defaults;
    // The one default not taken from the dialog.
    defaults.enabled = false;
    defaults.flag = d.DZCBZW->text();
    defaults.flagPosition = QString::number(d.DZCBZWbeg->value());
    defaults.codeBegin = d.DZCspbmbeg->value();
    defaults.codeEnd = d.DZCspbmend->value();
    defaults.weightBegin = d.DZCzljebeg->value();
    defaults.weightEnd = d.DZCzljeend->value();
    defaults.decimals = d.DZCzljexsw->value();
    return checkoutgoods::ScaleLayout::read(iniFile(), defaults);
}

bool TFrmhyxfglxx::ParseScaleBarcode()
{
    const checkoutgoods::ScaleReading r = checkoutgoods::ParseScaleBarcode(ui->poscode->currentText(), m_scale);
    // Set before the quantity is checked, so the goods part stays in CurrentCode even when the
    // quantity is refused. A code without a quantity part leaves the quantity box as it was.
    CurrentCode = r.code;
    if (!r.quantity)
        return true;
    ui->possl->setText(*r.quantity);
    if (r.badQuantity) {
        ui::showMessage(QStringLiteral("数量位有误,应为数字！"), QString(), this);
        // The unreadable text must not stay behind as a quantity; the caller stops on false, so no
        // line is entered from this scan.
        ui->possl->setText(QStringLiteral("1"));
        return false;
    }
    return true;
}

// SavedDiscount doubles as the mark that a fixed-price item was shown last. Only then does the
// next ordinary item get the member's multiplier back from lblhyzk; between two ordinary items a
// discount typed by hand stays.
void TFrmhyxfglxx::applyFixedPrice(bool fixedPrice)
{
    if (fixedPrice) {
        ui->EDZK->setText(QStringLiteral("1"));
        ui->Labgdjg->show();
        SavedDiscount = ui->lblhyzk->text();
        setPriceBoxesReadOnly(true);
        return;
    }
    if (!SavedDiscount.isEmpty())
        ui->EDZK->setText(ui->lblhyzk->text());
    SavedDiscount.clear();
    ui->Labgdjg->hide();
    setPriceBoxesReadOnly(FixedSalePrice);
}

void TFrmhyxfglxx::showListPrice(const checkoutgoods::GoodsRow &row)
{
    // A price beyond the rule (an older file) stays out of the boxes; adding the line tells
    // what is wrong and where it is mended.
    ui->EdYJ->setText(row.priceBeyond ? QString() : row.salePrice);
    // Emptying the list price does not reach this box, since priceChanged returns on an empty
    // price; without the clear, the previous goods' discounted price would remain.
    if (row.priceBeyond)
        ui->Edzhdj->clear();
}

void TFrmhyxfglxx::setCode(const QString &code)
{
    // Qt sends no change signal when the text is already the same, so the lookup has to be called
    // directly.
    if (ui->poscode->currentText() == code)
        poscodeChange(); // the same text: the lookup runs all the same
    else
        ui->poscode->setEditText(code);
}

void TFrmhyxfglxx::selectSpec(const QString &spec)
{
    const int index = ui->Com_model->findText(spec);
    if (index < 0)
        return;
    // A changed index runs Com_modelChange, which writes its own stock figure; the showStock below
    // must come after it to have the last word.
    ui->Com_model->setCurrentIndex(index);
    // The stock rule weighs the spec chosen, not the first one listed.
    showStock(stock::CheckoutStock(CurrentCode, spec.trimmed(), billNumber()));
}

// Runs on each edit, so typing 123 looks up 1, 12 and 123. If 12 is a goods code and 123 is
// unknown, the goods shown for 12 are cleared again at the third key. An empty box changes
// nothing.
void TFrmhyxfglxx::poscodeChange()
{
    const QString text = ui->poscode->currentText();
    if (text.isEmpty())
        return;
    CurrentCode = text;
    if (!ParseScaleBarcode())
        return;
    const QList<checkoutgoods::GoodsRow> rows = checkoutgoods::goodsByCode(CurrentCode);
    if (!rows.isEmpty()) {
        ui->Com_productClass->setText(rows.first().category);
        ui->Com_product->setText(rows.first().name);
        {
            // Clearing and refilling would otherwise run Com_modelChange in mid-build, with an
            // empty spec or before the list is complete.
            const QSignalBlocker block(ui->Com_model);
            ui->Com_model->clear();
            for (const checkoutgoods::GoodsRow &r : rows)
                ui->Com_model->addItem(r.spec);
            ui->Com_model->setCurrentIndex(0);
        }
        if (LastSpec.isEmpty())
            LastSpec = ui->Com_model->currentText();
        if (const auto row = checkoutgoods::goodsByCodeAndSpec(CurrentCode, ui->Com_model->currentText())) {
            showListPrice(*row);
            // Comes after the list price: for fixed-price goods it sets the discount to 1, and
            // that change recomputes the discounted price from the new list price.
            applyFixedPrice(row->fixedPrice);
        }
    } else if (const auto row = checkoutgoods::goodsByInternalCode(CurrentCode, LastSpec)) {
        applyFixedPrice(row->fixedPrice);
        ui->poscode->setEditText(row->code); // looks the goods up by their own code
        // The nested run started by the line above has already filled the form and shown the stock
        // under the goods' own code.
        return;
    } else if (!ui->poscode->currentText().isEmpty() && !ui->Com_product->text().isEmpty()) {
        ui->Com_productClass->clear();
        ui->Com_product->clear();
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->clear();
        ui->EdYJ->clear();
        ui->Edzhdj->clear();
    }
    setPictures(false, true, false);
    if (!ui->Com_product->text().isEmpty())
        LastSpec = ui->Com_model->currentText();
    if (!ui->poscode->currentText().isEmpty())
        showStock(stock::CheckoutStock(CurrentCode, ui->Com_model->currentText().trimmed(), billNumber()));
}

void TFrmhyxfglxx::POSCODEKeyPress()
{
    CurrentCode = ui->poscode->currentText();
    // Parsed again because CurrentCode was just reset to the box's full text, which for a scale
    // bar code is more than the goods code.
    if (!ParseScaleBarcode())
        return;
    const QList<checkoutgoods::GoodsRow> rows = checkoutgoods::goodsByCode(CurrentCode);
    if (rows.size() > 1) {
        QStringList specs;
        for (const checkoutgoods::GoodsRow &r : rows)
            specs << r.spec;
        const std::optional<QString> spec = TFrmXZGG::chooseSpec(specs, this);
        // Leaving the chooser without a spec adds no line; the code stays in the box.
        if (!spec)
            return;
        selectSpec(*spec);
    }
    ADDJLClick();
    ui->poscode->setFocus();
}

void TFrmhyxfglxx::poscodeClick(int index)
{
    {
        // Held only for this block: the calls below need the lookup to run when they set a new
        // code. The old value returns even if an exception leaves the block.
        const QScopedValueRollback<bool> quiet(m_settingCode, true);
        ui->poscode->setEditText(QString());
    }
    if (index == 0)
        newGoods(true);
    else if (index == 1)
        But_FCodeClick();
}

void TFrmhyxfglxx::Com_modelChange()
{
    const QString spec = ui->Com_model->currentText();
    if (const auto row = checkoutgoods::goodsByCodeAndSpec(CurrentCode, spec)) {
        showListPrice(*row);
        applyFixedPrice(row->fixedPrice);
    }
    // Asked without the bill number, unlike the lookups in poscodeChange and selectSpec. With no
    // figure the label is emptied, so another spec's stock is not left showing.
    const std::optional<double> figure = stock::CheckoutSpecStock(CurrentCode, spec.trimmed());
    if (figure)
        showStock(figure, true);
    else
        ui->Labkc->clear();
}

// Follows Com_modelChange when the user picks a different spec, but runs alone when the same one
// is picked again, as Qt then reports only the activation.
void TFrmhyxfglxx::Com_modelClick()
{
    ui->Edzhdj->clear();
    const QString spec = ui->Com_model->currentText();
    if (const auto row = checkoutgoods::goodsByCodeAndSpec(CurrentCode, spec); row && !row->priceBeyond) {
        ui->EdYJ->setText(row->salePrice);
        const checkoutgoods::Price p = checkoutgoods::discountedPrice(row->salePrice, ui->EDZK->text().trimmed());
        // Written directly because the box was cleared above, and setting an unchanged list price
        // sends no signal that would refill it.
        ui->Edzhdj->setText(p.discounted);
    } else {
        ui->EdYJ->clear();
        ui->Edzhdj->clear();
    }
    showStock(stock::CheckoutStock(CurrentCode, spec.trimmed(), billNumber()));
}

void TFrmhyxfglxx::priceChanged(bool listPrice)
{
    // Half-filled boxes are normal while typing or clearing, so they raise no message and leave
    // the discounted price alone.
    if (ui->EdYJ->text().isEmpty() || ui->EDZK->text().isEmpty())
        return;
    const checkoutgoods::Price p = checkoutgoods::discountedPrice(ui->EdYJ->text(), ui->EDZK->text());
    if (!p.refusal.isEmpty()) {
        ui::showMessage(p.refusal, QString(), this);
        if (p.listPriceWrong)
            ui->EdYJ->setFocus();
        return;
    }
    ui->Edzhdj->setText(p.discounted);
}

void TFrmhyxfglxx::But_FCodeClick()
{
    if (ui->Lhykh->text().isEmpty()) {
        ui::showMessage(QStringLiteral("请先选择会员，再添加商品"), QString(), this);
        return;
    }
    TFrmSPXX::Options o;
    o.salesSide = true;
    o.canEditGoods = CanEditGoods;
    o.hidePurchasePrice = HidePurchasePrice;
    // A pick counts only when the list closes with OK; otherwise nothing changes.
    const std::optional<TFrmSPXX::Pick> pick = TFrmSPXX::pickGoods(o);
    if (!pick || pick->code.isEmpty())
        return;
    CurrentCode = pick->code;
    setCode(pick->code);
    // The lookup has just selected the first spec; only a longer list needs the picked one chosen.
    if (ui->Com_model->count() > 1)
        selectSpec(pick->spec);
}

void TFrmhyxfglxx::BtnaddxsspClick() { newGoods(false); }

void TFrmhyxfglxx::newGoods(bool fromMenu)
{
    if (!CanEditGoods) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), this);
        return;
    }
    TFrmSPXXXX &editor = TFrmSPXXXX::instance();
    const QString proposed = goodsrules::NextInternalCode(fromMenu ? 4 : 5);
    int result = 0;
    if (fromMenu) {
        editor.EditMode = 0;
        editor.NextInnerCode = proposed;
        editor.HidePurchasePrice = HidePurchasePrice;
        result = ui::runModal(editor);
    } else {
        result = editor.openForAdd(QString(), proposed, HidePurchasePrice);
    }
    const bool ok = result == QDialog::Accepted;
    if (fromMenu && ok) {
        // Emptied first so that setCode sees a different text and the lookup runs through the
        // change signal.
        ui->poscode->setEditText(QString());
        CurrentCode = editor.form().Com_number->text();
        setCode(CurrentCode);
    } else if (!fromMenu && (ok || !editor.SavedCode.isEmpty())) {
        if (ok)
            CurrentCode = editor.SavedCode;
        setCode(editor.SavedCode);
    }
    if (!ok)
        return;
    const QStringList specs = editor.specList();
    const QString spec = editor.specChoice() != 0 && !specs.isEmpty() ? specs.first() : editor.form().Com_model->text();
    // With at most one spec listed, the editor's spec replaces it. Signals are blocked, so the
    // price and stock from the lookup stay; a longer list is kept and the spec selected in it.
    if (ui->Com_model->count() < 2) {
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->clear();
        ui->Com_model->addItem(spec);
    } else {
        selectSpec(spec);
    }
}
