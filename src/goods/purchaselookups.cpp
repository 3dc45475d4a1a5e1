// The purchase entry's lookups: the goods by code or internal code with their specs, price
// and stock; the goods picker and the new-goods editor; the supplier box with its incremental
// search, the last purchase price and the supplier's debt; a list line copied back into the
// entry; the debt of a purchase line and the offset of a return against the supplier's debt.
#include "goods/purchaseentry.h"

#include "core/tillwick.h"
#include "goods/USPXXXX.h"
#include "goods/Uwldw.h"
#include "goods/partners.h"
#include "goods/purchasecontrols.h"
#include "goods/purchasing.h"
#include "goods/stock.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "ui_purchaseentry.h"
#include "widgets/guard.h"
#include "widgets/storednumber.h"
#include "widgets/uiservices.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStringListModel>

namespace {

const QString Offset = QStringLiteral("抵扣欠款");
const QString NoOffset = QStringLiteral("不抵扣欠款");

// A label takes a text only when it shows another one: an unchanged label asks no new layout
// of the page, so a keystroke that changes nothing repaints nothing.
void showText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

QString numberText(const QVariant &v) { return v.isNull() ? QString() : Numbers::plainText(v.toDouble()); }

// An amount box as the entry reads it: the stored number while the box shows it, else the
// typed amount with the six decimals the purchase side takes.
std::optional<ExactAmount> boxAmount(const QLineEdit *box)
{
    const std::optional<double> v = storednumber::orRead(box, purchasing::boxAmount(box, Numbers::PurchaseDecimals));
    return v ? std::optional<ExactAmount>(ExactAmount::fromDouble(*v)) : std::nullopt;
}
QString absText(const QVariant &v) { return v.isNull() ? QString() : Numbers::plainText(qAbs(v.toDouble())); }

// A stored amount of a list line into its box (its magnitude when `magnitude`), kept with the
// box so that a save that leaves it writes it back as stored.
void showStored(QLineEdit *box, const QVariant &v, bool magnitude)
{
    if (v.isNull())
        box->clear();
    else
        storednumber::show(box, magnitude ? qAbs(v.toDouble()) : v.toDouble());
}

}

void PurchaseEntry::connectLookups()
{
    connect(ui->Edit_sumYF, &QLineEdit::textChanged, this, guarded([this] { Edit_sumYFChange(); }));
    connect(ui->cgdkqk, &QPushButton::clicked, this, guarded([this] { cgdkqkClick(); }));
    connect(ui->Com_number, &QComboBox::editTextChanged, this, guarded([this] { Com_numberChange(); }));
    connect(ui->Com_number, &QComboBox::activated, this, guarded([this](int item) { Com_numberClick(item); }));
    connect(ui->Com_model, &QComboBox::currentIndexChanged, this, guarded([this] { Com_modelChange(); }));
    connect(ui->BTNCGFINDCODE, &QPushButton::clicked, this, guarded([this] { BTNCGFINDCODEClick(); }));
    connect(ui->Btnaddxsp, &QPushButton::clicked, this, guarded([this] { BtnaddxspClick(); }));
    connect(ui->Com_Ghs, &QComboBox::editTextChanged, this, guarded([this] { Com_GhsChange(); }));
    connect(ui->Com_Ghs, &QComboBox::activated, this, [this] { ReloadSupplierList = true; });
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this, guarded([this](const QString &name) {
                ui->Com_Ghs->setEditText(name);
                ReloadSupplierList = true;
            }));
    ui->Com_Ghs->beforePopup = [this] { Com_GhsDropDown(); };
    connect(ui->spSkinButton15, &QPushButton::clicked, this, guarded([this] { spSkinButton15Click(); }));
    connect(ui->BTGHSGL, &QPushButton::clicked, this, guarded([this] { main().trigger(QStringLiteral("BTGHSGLClick")); }));
}

// ---- stock ---------------------------------------------------------------------------------

void PurchaseEntry::refreshStock(const QString &code, const QString &spec)
{
    const std::optional<double> s = stock::PurchasePageStock(code, spec);
    CurrentStock = s ? Numbers::plainText(*s) : QString();
}

void PurchaseEntry::showStock()
{
    refreshStock(ui->Com_number->currentText().trimmed(), ui->Com_model->currentText().trimmed());
    if (CurrentStock.isEmpty()) {
        showText(ui->labkccg, QString());
        return;
    }
    showText(ui->labkccg, QStringLiteral("库存数:   ") + CurrentStock);
    const QColor colour = CurrentStock.toDouble() > 0 ? QColor(Qt::black) : QColor(Qt::red);
    if (ui->labkccg->palette().color(QPalette::WindowText) != colour) {
        QPalette p = ui->labkccg->palette();
        p.setColor(QPalette::WindowText, colour);
        ui->labkccg->setPalette(p);
    }
}

// ---- debts and offsets ---------------------------------------------------------------------

void PurchaseEntry::setOffsetButtonVisible(bool on)
{
    // An operator who may not see purchase prices sees no amounts to offset either.
    ui->cgdkqk->setVisible(on && !main().HidePurchasePrice);
}

void PurchaseEntry::setSupplierColour(bool red)
{
    QPalette p = ui->Com_Ghs->lineEdit()->palette();
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QColor(Qt::black));
    ui->Com_Ghs->lineEdit()->setPalette(p);
}

void PurchaseEntry::Edit_sumYFChange()
{
    if (RowLoading)
        return;
    if (!ui->Edit_sum->text().isEmpty() && !ui->Edit_sumYF->text().isEmpty()) {
        const std::optional<ExactAmount> total = boxAmount(ui->Edit_sum);
        const std::optional<ExactAmount> paid = boxAmount(ui->Edit_sumYF);
        if (!total || !paid)
            return; // the add names the field that is wrong
        const ExactAmount d = *total - *paid;
        ui->cgqkje->setText(d.sign() > 0 ? d.toText() : QStringLiteral("0"));
    }
    if (!ui->Com_Ghs->currentText().trimmed().isEmpty())
        ShowEntryDebt();
    else
        ui->Labghsqkje->clear();
}

void PurchaseEntry::ApplyReturnOffset(double debt)
{
    if (ui->Edit_sum->text().trimmed().isEmpty())
        ui->Edit_sum->setText(QStringLiteral("0"));
    const std::optional<ExactAmount> total = boxAmount(ui->Edit_sum);
    if (!total)
        return;
    if (!(debt > 0)) {
        ui->Edit_sumYF->setText(ui->Edit_sum->text()); // nothing owed: all of it refunded
        ui->cgqkje->setText(QStringLiteral("0"));
        return;
    }
    // The debt as stored, to every decimal: 3 × 10.12345 against a debt of 30 refunds 0.37035,
    // 30 against 10.0000006 refunds 19.9999994, and the offset is the debt itself. The refund
    // is kept with its box, so the add books it as shown.
    const ExactAmount refund = purchasing::refundAfterOffset(total->toDouble(), debt);
    const bool changed = ui->Edit_sumYF->text() != refund.toText();
    {
        const QSignalBlocker quiet(ui->Edit_sumYF);
        storednumber::show(ui->Edit_sumYF, refund.toDouble(), refund.toText());
    }
    ui->cgqkje->setText((*total - refund).toText());
    // What the box's change shows, as when the refund is typed.
    if (changed && !RowLoading && !ui->Com_Ghs->currentText().trimmed().isEmpty())
        ShowEntryDebt();
}

void PurchaseEntry::ShowEntryDebt()
{
    setSupplierColour(true);
    const QString line = ui->cgqkje->text().trimmed();
    const QString owed = purchasing::debtText(SupplierDebt);
    if (returnMode()) {
        const QString before = QStringLiteral("该供货商原有欠款：") + owed;
        ui->Labghsqkje->setText(line != QLatin1String("0") ? QStringLiteral("本单退货抵扣欠款:") + line + QLatin1Char('\n') + before : before);
        // A supplier who is owed nothing has no debt to offset a return against.
        setOffsetButtonVisible(SupplierDebt != 0);
    } else {
        const QString before = QStringLiteral("该供货商原有欠款:") + owed;
        ui->Labghsqkje->setText(line != QLatin1String("0") ? QStringLiteral("本单欠款:") + line + QLatin1Char('\n') + before : before);
        setOffsetButtonVisible(false);
    }
}

void PurchaseEntry::ShowRowDebt()
{
    setSupplierColour(true);
    if (ui->cgqkje->text().trimmed().isEmpty())
        ui->cgqkje->setText(QStringLiteral("0"));
    const QString line = ui->cgqkje->text().trimmed();
    // The line's debt as shown and the rest of the supplier's as stored, added exactly.
    const ExactAmount x = ExactAmount::fromText(line).value_or(ExactAmount());
    const ExactAmount base = ExactAmount::fromDouble(DebtBase);
    if (returnMode()) {
        SupplierDebt = (base - x).toDouble();
        const QString total = QStringLiteral("该供货商累计欠款：") + purchasing::debtText(SupplierDebt);
        ui->Labghsqkje->setText(line != QLatin1String("0") ? QStringLiteral("本单退货抵扣欠款:") + line + QLatin1Char('\n') + total : total);
        setOffsetButtonVisible(true);
    } else {
        SupplierDebt = (x + base).toDouble();
        const QString total = QStringLiteral("该供货商累计欠款:") + purchasing::debtText(SupplierDebt);
        ui->Labghsqkje->setText(line != QLatin1String("0") ? QStringLiteral("本单欠款:") + line + QLatin1Char('\n') + total : total);
        setOffsetButtonVisible(false);
    }
}

void PurchaseEntry::cgdkqkClick()
{
    if (ui->cgdkqk->text() != Offset) {
        ui->Edit_sumYF->setText(ui->Edit_sum->text());
        ui->cgqkje->setText(QStringLiteral("0"));
        ui->cgdkqk->setText(Offset);
    } else {
        ApplyReturnOffset(DebtBase);
        ui->cgdkqk->setText(NoOffset);
    }
}

// ---- goods ---------------------------------------------------------------------------------

void PurchaseEntry::BTNCGFINDCODEClick() { pickGoods(false); }

void PurchaseEntry::openGoodsEditor(int digits)
{
    if (!main().CanEditGoods) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    const std::optional<TFrmSPXXXX::Added> added = TFrmSPXXXX::addGoods(digits, main().HidePurchasePrice);
    if (!added)
        return;
    ui->Com_number->setEditText(QString());
    ui->Com_number->setEditText(added->code);
    selectSpec(added->spec);
}

void PurchaseEntry::Com_numberClick(int item)
{
    goodsItemChosen(item, false, [this] { openGoodsEditor(4); });
}

void PurchaseEntry::BtnaddxspClick() { openGoodsEditor(5); }

void PurchaseEntry::selectSpec(const QString &spec)
{
    if (chooseSpec(ui->Com_model, spec)) // else the spec change fills price and stock
        Com_modelChange();
}

void PurchaseEntry::Com_numberChange()
{
    const QString text = ui->Com_number->currentText().trimmed();
    // The goods of the code, looked up first: what stays the same is not touched, so a
    // keystroke that finds nothing new leaves the page as it is.
    QStringList specs;
    QString category, name;
    if (!text.isEmpty()) {
        QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, IFNULL(商品规格, '') FROM spxx WHERE 商品编码 = ? "
                                              "ORDER BY 商品规格, ID"),
                               {text});
        while (q.next()) {
            if (specs.isEmpty()) {
                category = q.value(0).toString();
                name = q.value(1).toString();
            }
            specs << q.value(2).toString();
        }
    }
    showText(ui->Com_productClass, category);
    showText(ui->Com_product, name);
    QStringList shownSpecs;
    for (int i = 0; i < ui->Com_model->count(); ++i)
        shownSpecs << ui->Com_model->itemText(i);
    if (shownSpecs != specs) {
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->clear();
        ui->Com_model->addItems(specs);
    }
    if (!specs.isEmpty() && ui->Com_model->currentIndex() != 0) {
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->setCurrentIndex(0);
    }
    ui->Edit_productmoney->clear();
    ui->Edit_sum->clear();
    ui->Edit_sumYF->clear();
    showText(ui->cgqkje, QString());
    CurrentStock.clear();
    if (specs.isEmpty()) {
        showText(ui->labkccg, QString());
        if (text.isEmpty())
            return;
        // Typed as an internal code: the box takes the goods code, which looks it up again.
        const QVariant code = db::scalar(QStringLiteral("SELECT 商品编码 FROM spxx WHERE 商品内部编码 = ? ORDER BY ID LIMIT 1"), {text});
        const QString found = code.toString().trimmed();
        if (!found.isEmpty() && found.compare(text, Qt::CaseInsensitive) != 0)
            ui->Com_number->setEditText(found);
        return;
    }
    if (name.isEmpty())
        showText(ui->labkccg, QString());
    Com_modelChange();
}

void PurchaseEntry::Com_modelChange()
{
    const QString code = ui->Com_number->currentText().trimmed();
    const QString spec = ui->Com_model->currentText();
    const QVariant price = db::scalar(QStringLiteral("SELECT 采购单价 FROM spxx WHERE 商品编码 = ? AND IFNULL(商品规格, '') = ? "
                                                     "ORDER BY ID LIMIT 1"),
                                      {code, spec});
    showStored(ui->Edit_productmoney, price, false);
    if (!ui->Com_product->text().isEmpty())
        showStock();
}

// ---- supplier ------------------------------------------------------------------------------

QStringList PurchaseEntry::supplierMatches() const { return m_matches->stringList(); }

void PurchaseEntry::Com_GhsDropDown()
{
    if (ReloadSupplierList)
        refillKeepingText(ui->Com_Ghs, purchasing::supplierNames());
    else
        refillKeepingText(ui->Com_Ghs, m_matches->stringList());
}

void PurchaseEntry::lastPurchasePrice()
{
    const std::optional<double> price = purchasing::lastPurchasePrice(ui->Com_number->currentText().trimmed(), ui->Com_model->currentText(),
                                                                      ui->Com_Ghs->currentText().trimmed());
    if (price)
        ui->Edit_productmoney->setText(Numbers::plainText(*price));
}

void PurchaseEntry::Com_GhsChange()
{
    if (RowLoading)
        return;
    ReloadSupplierList = false;
    const QString text = ui->Com_Ghs->currentText().trimmed();
    bool known = true;
    if (SupplierSearchActive) {
        const QStringList matches = purchasing::supplierNamesContaining(text);
        m_matches->setStringList(matches);
        if (matches.isEmpty()) {
            m_completer->popup()->hide();
            ReloadSupplierList = true;
            known = false;
        } else if (matches.contains(text, Qt::CaseInsensitive)) {
            m_completer->popup()->hide();
            ReloadSupplierList = true;
        } else {
            if (ui->Com_Ghs->isVisible() && ui->Com_Ghs->hasFocus())
                m_completer->complete();
            ReloadSupplierList = true;
            if (text.isEmpty()) {
                ReloadSupplierList = false;
                m_completer->popup()->hide();
            }
        }
    }
    // A name no supplier has keeps the price, but the debt shown is always that of the name
    // in the box.
    if (known)
        lastPurchasePrice();
    setSupplierColour(false);
    DebtBase = 0;
    ui->Labghsqkje->clear();
    if (text.isEmpty())
        return;
    DebtBase = SupplierDebt = purchasing::supplierDebt(text);
    if (DebtBase != 0) {
        ui->Labghsqkje->setText(QStringLiteral("该供货商欠款:") + purchasing::debtText(DebtBase));
        if (returnMode()) {
            setOffsetButtonVisible(true);
            if (main().AutoOffsetDebt) {
                ApplyReturnOffset(DebtBase);
                ui->cgdkqk->setText(NoOffset);
            }
        }
    } else {
        ui->Labghsqkje->clear();
        if (returnMode()) {
            setOffsetButtonVisible(false);
            ui->Edit_sumYF->setText(ui->Edit_sum->text());
        }
    }
}

void PurchaseEntry::spSkinButton15Click()
{
    TFrm_shopmanage &m = main();
    m.PartyType = partners::Supplier;
    m.PartyTypeName = partners::typeWord(partners::Supplier);
    const std::optional<QString> name = TFrmWLDW::addPartner(partners::Supplier, m.OperatorName);
    if (!name)
        return;
    ui->Com_Ghs->setEditText(name->trimmed());
    refillKeepingText(ui->Com_Ghs, purchasing::supplierNames());
}

// ---- a list line copied in -----------------------------------------------------------------

bool PurchaseEntry::loadRow(const std::function<QVariant(const QString &)> &read)
{
    struct Loading {
        bool &flag;
        explicit Loading(bool &f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(RowLoading);

    auto value = [&](const char *field) { return read(QString::fromUtf8(field)); };
    const QString code = value("商品编码").toString();
    if (code.isEmpty())
        return false;
    const bool ret = returnMode();
    ui->Com_number->setEditText(code);
    ui->Com_productClass->setText(value("商品大类").toString());
    ui->Com_product->setText(value("商品名称").toString());
    const QString spec = value("商品规格").toString();
    const int at = spec.isEmpty() ? 0 : ui->Com_model->findText(spec, Qt::MatchFixedString);
    if (at >= 0 && at < ui->Com_model->count() && at != ui->Com_model->currentIndex())
        ui->Com_model->setCurrentIndex(at);
    if (!spec.isEmpty() && at < 0) {
        // The goods item is gone from the catalogue: the line keeps the spec it was stored with.
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->addItem(spec);
        ui->Com_model->setCurrentIndex(ui->Com_model->count() - 1);
    }
    ui->Com_Ghs->setEditText(value("供货商").toString());
    ReloadSupplierList = true;
    if (ret) {
        showStored(ui->Edit_productmoney, value("退货单价"), false);
        showStored(ui->Edit_productcount, value("退货数量"), false);
        showStored(ui->Edit_sum, value("合计"), true);
        showStored(ui->Edit_sumYF, value("已付金额"), true);
        ui->cgqkje->setText(absText(value("欠款金额")));
        ui->Com_jhr->setEditText(value("退货人").toString());
        showStoredDate(ui->Edit_Date, value("退货日期"));
    } else {
        const bool purchaseRow = value("进货数量").toDouble() >= 0;
        setCaptions(purchaseRow ? Captions::Purchase : Captions::ReturnRow);
        showStored(ui->Edit_productmoney, value("进货单价"), !purchaseRow);
        showStored(ui->Edit_productcount, value("进货数量"), !purchaseRow);
        showStored(ui->Edit_sum, value("合计"), !purchaseRow);
        showStored(ui->Edit_sumYF, value("已付金额"), !purchaseRow);
        ui->cgqkje->setText(purchaseRow ? numberText(value("欠款金额")) : absText(value("欠款金额")));
        ui->Com_jhr->setEditText(value("进货人").toString());
        showStoredDate(ui->Edit_Date, value("进货日期"));
    }
    ui->memo_rk->setPlainText(value("备注").toString());
    EntryRowId = value("id").toLongLong();
    ui->Labghsqkje->clear();
    const QString supplier = ui->Com_Ghs->currentText().trimmed();
    if (!supplier.isEmpty()) {
        DebtBase = purchasing::supplierDebtWithout(supplier, EntryRowId);
        ShowRowDebt();
    }
    if (ret)
        ui->cgdkqk->setText(ui->cgqkje->text() != QLatin1String("0") ? NoOffset : Offset);
    return true;
}
