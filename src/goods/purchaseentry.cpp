/*
 * Takes one purchase or return line from the form's boxes, checks it and has it stored. A new
 * price or quantity recomputes the total, and a changed total in turn proposes the paid amount and
 * the debt, unless RowLoading is set. add() and edit() both pass the boxes through checkEntry(),
 * which yields an Entry, and lineOf() turns that into the line handed to purchasing. Return mode
 * adds two checks before storing: the offset must fit the supplier's debt and, if the main window
 * demands it, the goods must be in stock.
 */
#include "goods/purchaseentry.h"

#include "core/tillwick.h"
#include "goods/amountkeys.h"
#include "goods/purchasecontrols.h"
#include "goods/purchasing.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "ui_purchaseentry.h"
#include "widgets/guard.h"
#include "widgets/storednumber.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStringListModel>

namespace {

const QString Failed = QStringLiteral("数据处理失败！");
const QString ReturnQuantity = QStringLiteral("退货数量");

// A typed amount, to the six decimals the purchase side keeps; the stored one while the box
// still shows it, whatever its decimals.
std::optional<double> amountOf(const QLineEdit *edit) { return purchasing::boxAmount(edit, Numbers::PurchaseDecimals); }
QString amountRefusal(const QLineEdit *edit, const QString &wrong)
{
    return Numbers::amountRefusal(edit->text(), wrong, Numbers::PurchaseDecimals);
}
// A price times a quantity, as the page proposes it: to the six decimals it keeps.
QString productText(double price, double quantity) { return Numbers::fixedTrimmed(price * quantity, Numbers::PurchaseDecimals); }

}

// The amounts an entry checked out with: positive numbers, as typed.
struct PurchaseEntry::Entry {
    // Kept as typed, trimmed, so that a refusal for lack of stock quotes the operator's own
    // digits.
    QString quantityText;
    double price = 0;
    double quantity = 0;
    double total = 0;
    double paid = 0;
    ExactAmount debt; // total − paid: the line's debt, or a return's offset, to every decimal of both
};

PurchaseEntry::PurchaseEntry(QWidget *parent) : LineEntry(parent), ui(std::make_unique<Ui::PurchaseEntry>())
{
    ui->setupUi(this);
    setGoodsBoxes({ui->Com_number, ui->Com_productClass, ui->Com_product, ui->Com_model});
    // What the form cannot hold: the goods box completes nothing by itself, the boxes' own
    // edits take their lengths, the date is today's, and the stock and debt texts keep a
    // column wide enough for the longest debt in the font in use, so the fields do not move
    // when those texts come and go.
    ui->Com_number->setCompleter(nullptr);
    ui->Com_number->lineEdit()->setMaxLength(30);
    ui->Com_Ghs->lineEdit()->setMaxLength(20);
    ui->Edit_Date->setDate(Clock::today());
    ui->entryGrid->setColumnMinimumWidth(5, fontMetrics().horizontalAdvance(QStringLiteral("该供货商累计欠款：0000000.00")) + 8);

    m_matches = new QStringListModel(this);
    m_completer = new QCompleter(m_matches, this);
    m_completer->setObjectName(QStringLiteral("Com_GhsMatches"));
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The entry opens and closes the list of matches itself: a completer owned by the line
    // edit would open it again after every key, even on a full match.
    ui->Com_Ghs->setCompleter(nullptr);
    m_completer->setWidget(ui->Com_Ghs->lineEdit());

    for (QLineEdit *e : {ui->Edit_productcount, ui->Edit_productmoney, ui->Edit_sum, ui->Edit_sumYF})
        AmountKeys::install(e);
    // A text pasted longer than its box is refused with the box's message, never cut.
    const auto kind = [this]() -> QString { return returnMode() ? QStringLiteral("退货") : QStringLiteral("进货"); };
    // The messages are passed as functions that look up returnMode() when called, because the mode
    // can change after the form is built.
    textlimit::refuseLongPastes(ui->Edit_productcount, [kind]() -> QString { return kind() + QStringLiteral("数量输入有误,应为数字！"); });
    textlimit::refuseLongPastes(ui->Edit_productmoney, [kind]() -> QString { return kind() + QStringLiteral("单价输入有误,应为数字！"); });
    textlimit::refuseLongPastes(ui->Edit_sumYF, [this]() -> QString {
        return (returnMode() ? QStringLiteral("供货商退还金额") : QStringLiteral("已付金额")) + QStringLiteral("输入有误,应为数字！");
    });
    textlimit::refuseLongPastes(ui->Com_Ghs->lineEdit(), textlimit::tooLong(QStringLiteral("供货商"), 20));
    textlimit::limitMemo(ui->memo_rk, purchasing::NoteLength);
    // textChanged also fires when code sets a text, not only when the operator types. The chain
    // from price or quantity to total to paid and debt relies on this, and so does the need for
    // the RowLoading guard in the handlers.
    connect(ui->Edit_productmoney, &QLineEdit::textChanged, this, guarded([this] { Edit_productmoneyChange(); }));
    connect(ui->Edit_productcount, &QLineEdit::textChanged, this, guarded([this] { Edit_productcountChange(); }));
    connect(ui->Edit_sum, &QLineEdit::textChanged, this, guarded([this] { Edit_sumChange(); }));
    connectLookups();

    // The filter sits on the combo boxes themselves, not on their line edits, since an editable
    // combo box receives the focus on behalf of its line edit. eventFilter() compares against
    // these same pointers.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Com_number, ui->Com_model, ui->Edit_productcount, ui->Edit_productmoney,
                                                       ui->Edit_sum, ui->Edit_sumYF, ui->Edit_Date, ui->Com_Ghs, ui->Com_jhr, ui->memo_rk})
        w->installEventFilter(this);
}

// Defined here, where ui_purchaseentry.h makes the form's type complete, as unique_ptr needs for
// deleting it.
PurchaseEntry::~PurchaseEntry() = default;

void PurchaseEntry::attach(TFrm_shopmanage &main)
{
    LineEntry::attach(main);
    ui->BTGHSGL->setEnabled(main.available(QStringLiteral("BTGHSGLClick")));
}

bool PurchaseEntry::returnMode() const { return main().PurchaseMode == 2; }

// ---- captions, initialisation, clearing ----------------------------------------------------

void PurchaseEntry::setCaptions(Captions captions)
{
    // A return row shown while the page is in purchase mode changes the field captions but leaves
    // the group title alone.
    const bool purchase = captions == Captions::Purchase;
    if (captions != Captions::ReturnRow)
        ui->spSkinGroupBox12->setTitle(purchase ? QStringLiteral("采购进货") : QStringLiteral("采购退货"));
    ui->spSkinLabel4->setText(purchase ? QStringLiteral("进货单价") : QStringLiteral("退货单价"));
    // This caption doubles as state: showsReturnRow() compares it with ReturnQuantity, so both
    // places must keep using the same constant.
    ui->spSkinLabel5->setText(purchase ? QStringLiteral("进货数量") : ReturnQuantity);
    ui->spSkinLabel3->setText(purchase ? QStringLiteral("进货日期") : QStringLiteral("退货日期"));
    ui->spSkinLabel50->setText(purchase ? QStringLiteral("进货人") : QStringLiteral("退货人"));
    switch (captions) {
    case Captions::Purchase:
        ui->lcgyf->setText(QStringLiteral("已付金额"));
        ui->lcgqk->setText(QStringLiteral("欠款金额"));
        break;
    case Captions::Return:
        ui->lcgyf->setText(QStringLiteral("供货商退还金额"));
        ui->lcgqk->setText(QStringLiteral("抵扣欠款"));
        break;
    case Captions::ReturnRow:
        ui->lcgyf->setText(QStringLiteral("实际退还金额"));
        ui->lcgqk->setText(QStringLiteral("退货抵消欠款"));
        break;
    }
    // Only the purchase captions touch the offset button; the two return variants leave its
    // visibility as it is.
    if (purchase)
        setOffsetButtonVisible(false);
}

// True when the captions are those of a return although the page is in purchase mode. add() and
// edit() then answer ReturnShown instead of storing the entry as a purchase.
bool PurchaseEntry::showsReturnRow() const { return !returnMode() && ui->spSkinLabel5->text() == ReturnQuantity; }

void PurchaseEntry::init()
{
    const TFrm_shopmanage &m = main();
    // Only the list of suppliers is renewed; a supplier name already in the box survives init().
    refillKeepingText(ui->Com_Ghs, purchasing::supplierNames());
    if (m.NoEditDelete)
        ui->Edit_productmoney->setReadOnly(true);
    ui->Com_jhr->reload(m.OperatorName, m.LockHandler);
    ui->Edit_Date->setDate(Clock::today());
    ui->Com_productClass->clear();
    ui->Com_product->clear();
    ui->Com_number->setEditText(QString());
    ui->Edit_productmoney->clear();
    ui->Edit_sum->clear();
    ui->memo_rk->clear();
    ui->Edit_productcount->setText(QStringLiteral("1"));
    // Hidden boxes still take part in the calculation and in checkEntry(), since hiding changes
    // neither their text nor their signals. The Enter key skips them.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->spSkinLabel4, ui->Edit_productmoney, ui->spSkinLabel6, ui->Edit_sum, ui->lcgyf,
                                                       ui->Edit_sumYF, ui->lcgqk, ui->cgqkje})
        w->setVisible(!m.HidePurchasePrice);
    if (m.HidePurchasePrice)
        ui->cgdkqk->hide();
    ui->labkccg->clear();
}

void PurchaseEntry::clearGoods()
{
    ui->Com_productClass->clear();
    ui->Com_product->clear();
    {
        // Signals are held back so that nothing connected to the spec box runs while the old goods
        // code is still in Com_number.
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->clear();
    }
    ui->Com_number->setEditText(QString());
}

// Empties the entry for the next line but keeps the supplier's name and the captions, unlike
// startPurchase().
void PurchaseEntry::reset()
{
    ui->Edit_Date->setDate(Clock::today());
    forgetStoredDate();
    clearGoods();
    SupplierSearchActive = true;
    // The price goes before the quantity is set to 1. With an old price of 5 still in its box, a
    // quantity changing from 3 to 1 would run the change handler and bring back a total of 5.
    ui->Edit_productmoney->clear();
    // Emptying a filled total runs Edit_sumChange(), which can write "0" into the debt box, so the
    // paid and debt boxes must be cleared after it. An empty debt box and a "0" are treated
    // differently by checkEntry().
    ui->Edit_sum->clear();
    ui->Edit_sumYF->clear();
    ui->cgqkje->clear();
    ui->memo_rk->clear();
    ui->Edit_productcount->setText(QStringLiteral("1"));
    if (isEnabled())
        ui->Com_number->setFocus();
    ui->Labghsqkje->clear();
}

// Brings the form back to a blank purchase: besides the goods and amounts, the supplier, the stock
// text and any return captions are replaced.
void PurchaseEntry::startPurchase()
{
    ui->Edit_Date->setDate(Clock::today());
    forgetStoredDate();
    clearGoods();
    // The supplier goes before the total, so that clearing a filled total takes the branch of
    // Edit_sumChange() that works without a supplier and also clears Labghsqkje.
    ui->Com_Ghs->setEditText(QString());
    ui->Edit_productmoney->clear();
    ui->Edit_sum->clear();
    ui->cgqkje->clear();
    ui->Edit_sumYF->clear();
    ui->memo_rk->clear();
    ui->Edit_productcount->setText(QStringLiteral("1"));
    ui->labkccg->setText(QStringLiteral("0"));
    setCaptions(Captions::Purchase);
}

void PurchaseEntry::clearSupplier() { ui->Com_Ghs->setEditText(QString()); }

// ---- checks --------------------------------------------------------------------------------

std::optional<PurchaseEntry::Entry> PurchaseEntry::checkEntry()
{
    const bool ret = returnMode();
    const QString kind = ret ? QStringLiteral("退货") : QStringLiteral("进货");
    if (ui->Com_productClass->text().trimmed().isEmpty())
        return refuse(QStringLiteral("商品大类不能为空！"));
    if (ui->Com_product->text().trimmed().isEmpty())
        return refuse(QStringLiteral("商品名称不能为空！"));
    if (ui->Com_number->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("商品编码不能为空！"), ui->Com_number);
    if (!ui->Edit_Date->date().isValid())
        return refuse(kind + QStringLiteral("日期不能为空！"), ui->Edit_Date);
    if (ui->Edit_productcount->text().trimmed().isEmpty())
        return refuse(kind + QStringLiteral("数量不能为空！"), ui->Edit_productcount);
    if (ui->Edit_productmoney->text().trimmed().isEmpty())
        return refuse(kind + QStringLiteral("单价不能为空！"), ui->Edit_productmoney);

    Entry e;
    // An amount shown as stored and left as it is goes back exactly as stored.
    const std::optional<double> price = storednumber::orRead(ui->Edit_productmoney, amountOf(ui->Edit_productmoney));
    if (!price)
        return refuse(amountRefusal(ui->Edit_productmoney, kind + QStringLiteral("单价输入有误,应为数字！")), ui->Edit_productmoney);
    const std::optional<double> quantity = checkedQuantity(ui->Edit_productcount, kind + QStringLiteral("数量"));
    if (!quantity)
        return {};
    e.price = *price;
    e.quantity = *quantity;
    e.quantityText = ui->Edit_productcount->text().trimmed();

    // Filling the total runs Edit_sumChange(), so the boxes read further down already follow it.
    // For a purchase without a supplier, 2.5 times 4 gives a total of 10, with 10 paid and a debt
    // of 0.
    if (ui->Edit_sum->text().trimmed().isEmpty())
        ui->Edit_sum->setText(productText(e.price, e.quantity));
    const QString paidCaption = ret ? QStringLiteral("供货商退还金额") : QStringLiteral("已付金额");
    // An empty paid box is completed only when the debt box shows exactly "0", or is empty too on
    // a return. With another debt shown the two boxes disagree, so the operator has to enter the
    // amount.
    if (ui->Edit_sumYF->text().trimmed().isEmpty()) {
        const QString debt = ui->cgqkje->text().trimmed();
        if (debt == QLatin1String("0") || (ret && debt.isEmpty()))
            ui->Edit_sumYF->setText(ui->Edit_sum->text().trimmed()); // paid (refunded) in full
        else
            return refuse(paidCaption + QStringLiteral("不能为空！"), ui->Edit_sumYF);
    }
    const std::optional<double> total = storednumber::orRead(ui->Edit_sum, amountOf(ui->Edit_sum));
    if (!total)
        return refuse(amountRefusal(ui->Edit_sum, QStringLiteral("合计输入有误,应为数字！")), ui->Edit_sum);
    const std::optional<double> paid = storednumber::orRead(ui->Edit_sumYF, amountOf(ui->Edit_sumYF));
    if (!paid)
        return refuse(amountRefusal(ui->Edit_sumYF, paidCaption + QStringLiteral("输入有误,应为数字！")), ui->Edit_sumYF);
    e.total = *total;
    e.paid = *paid;
    // Total less paid, exactly: the six decimals the boxes take (and a stored amount with more)
    // are booked as they stand, and paid and debt add up to the total.
    e.debt = ExactAmount::fromDouble(e.total) - ExactAmount::fromDouble(e.paid);
    // With a total of 10, paying 7.5 leaves a debt of 2.5, while paying 12 would give -2 and is
    // refused. Past this point the debt of an Entry is zero or more; paying exactly the total
    // passes.
    if (e.debt.sign() < 0)
        return refuse(QStringLiteral("已付金额大于合计，请重新输入"), ui->Edit_sumYF);
    // The debt (or offset) shown is the one that is stored: total minus paid.
    ui->cgqkje->setText(e.debt.toText());
    return e;
}

// Compares sizes only, so the sign of the debt passed in plays no part. On a total of 100 with 20
// refunded, the offset is 80; if only 50 is owed, the boxes are changed to 50 refunded and 50
// offset. False then makes the caller store nothing, so the operator sees the new amounts and has
// to save again.
bool PurchaseEntry::offsetFits(const Entry &e, double owed)
{
    if (e.debt.abs() <= ExactAmount::fromDouble(owed).abs())
        return true;
    ui::showMessage(QStringLiteral("此记录的欠款金额(抵扣欠款)") + ui->cgqkje->text().trimmed() + QStringLiteral("大于该供货商的累计欠款金额") +
                    purchasing::debtText(owed) + QStringLiteral("，系统将自动产生正确的欠款金额"));
    ApplyReturnOffset(owed); // the total above the debt refunded, the debt itself offset
    return false;
}

purchasing::Line PurchaseEntry::lineOf(const Entry &e, bool rewrite) const
{
    purchasing::Line line;
    // Assigning through a reference to the base part fills only the goods fields of the line and
    // leaves the others for the statements below.
    stock::GoodsKey &goods = line;
    goods = enteredGoods();
    line.unitPrice = e.price;
    line.quantity = e.quantity;
    line.total = e.total;
    line.paid = e.paid;
    line.debt = e.debt.toDouble();
    line.supplier = ui->Com_Ghs->currentText().trimmed();
    line.purchaser = ui->Com_jhr->handler();
    line.date = ui->Edit_Date->date();
    // Only a rewrite passes on a stored date, looked up for the date now in the box; a new line
    // has none.
    if (rewrite)
        line.storedDate = storedDateFor(line.date);
    line.note = ui->memo_rk->toPlainText();
    // Up to here the amounts are the ones typed, whatever the mode. signedLine() comes last
    // because it is what tells a return from a purchase, which is why edit() takes stored amounts
    // by their size.
    return purchasing::signedLine(line, returnMode());
}

// ---- add and edit --------------------------------------------------------------------------

PurchaseEntry::Outcome PurchaseEntry::add()
{
    // Tested before checkEntry(), so an entry showing a return row is left untouched and no
    // refusal appears first.
    if (showsReturnRow())
        return {Outcome::ReturnShown};
    const bool ret = returnMode();
    const std::optional<Entry> e = checkEntry();
    if (!e)
        return {};
    const QString supplier = ui->Com_Ghs->currentText().trimmed();
    if (ret) {
        // The debt is read again at this moment rather than taken from DebtBase, which the
        // proposals in Edit_sumChange() use, because the limit has to match what is owed when the
        // line is stored.
        SupplierDebt = purchasing::supplierDebt(supplier);
        if (!offsetFits(*e, SupplierDebt))
            return {};
        if (main().NoNegativeStock) {
            refreshStock(ui->Com_number->currentText().trimmed(), ui->Com_model->currentText().trimmed());
            // CurrentStock is a text. If it is empty or not a number, the goods count as out of
            // stock and the return is refused. With 5 on hand, returning 5 passes and returning 6
            // does not.
            const std::optional<double> onHand = Numbers::parse(CurrentStock);
            if (!onHand || *onHand <= 0) {
                ui::showMessage(QStringLiteral("该商品库存数为") + CurrentStock + QStringLiteral(",不能采购退货"));
                return {};
            }
            if (e->quantity > *onHand) {
                ui::showMessage(QStringLiteral("您录入的采购退货数量") + e->quantityText + QStringLiteral("大于该商品现有库存数") + CurrentStock +
                                QStringLiteral("，不能采购退货"));
                return {};
            }
        }
    }
    // Applies to new lines only. The names must match exactly, including upper and lower case.
    if (main().LockHandler && ui->Com_jhr->handler() != main().OperatorName) {
        ui::showMessage(QStringLiteral("您已设置了\"不允许更改进货人的名称\"的权限，仅允许增加进货人为:") + main().OperatorName +
                        QStringLiteral("的记录"));
        return {};
    }
    // Set after the last check, so a refused entry leaves PartyType as it was.
    if (!supplier.isEmpty())
        main().PartyType = 2;
    qint64 id = 0;
    // Only an AppError becomes the failure message with nothing stored; an exception of another
    // type goes on to the caller.
    try {
        id = purchasing::addLine(lineOf(*e));
    } catch (const AppError &) {
        ui::showMessage(Failed);
        return {};
    }
    // The supplier's debt now holds this line.
    DebtBase = SupplierDebt = purchasing::supplierDebt(supplier);
    return {Outcome::Stored, id};
}

PurchaseEntry::Outcome PurchaseEntry::edit()
{
    // Row id 0 stands for no line in the entry, so there is nothing to rewrite.
    if (EntryRowId == 0) {
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return {};
    }
    const bool ret = returnMode();
    const std::optional<Entry> e = checkEntry();
    if (!e)
        return {};
    // The line as it is stored now: the one that was clicked into the entry.
    const std::optional<purchasing::Stored> stored = purchasing::storedLine(EntryRowId);
    if (!stored) {
        ui::showMessage(Failed);
        return {};
    }
    const QString supplier = ui->Com_Ghs->currentText().trimmed();
    if (ret) {
        // The debt on record was already lowered by this line's earlier offset. With 30 still owed
        // and 20 offset by the line before, the rewritten line may offset up to 50; if it moves to
        // another supplier, only that supplier's own debt counts.
        SupplierDebt = purchasing::supplierDebt(supplier);
        // The line's earlier offset is back in the debt of its own supplier only.
        const double earlier = stored->supplier.compare(supplier, Qt::CaseInsensitive) == 0 ? qAbs(stored->debt) : 0.0;
        if (!offsetFits(*e, ExactAmount::moved(SupplierDebt, earlier)))
            return {};
    }
    // showsReturnRow() is false in return mode, so this stops only an edit made in purchase mode.
    // Unlike in add(), the boxes have been checked and completed by then.
    if (showsReturnRow())
        return {Outcome::ReturnShown};
    const QString code = ui->Com_number->currentText().trimmed();
    const QString spec = ui->Com_model->currentText().trimmed();
    if (ret && main().NoNegativeStock) {
        // If the goods code and spec are unchanged, the quantity returned earlier is added to the
        // stock. With 3 on hand and 2 returned before, up to 5 may be returned now, and 6 would
        // leave -1. For other goods nothing is added, and a stock text that is not a number counts
        // as 0.
        refreshStock(code, spec);
        if (CurrentStock.isEmpty())
            CurrentStock = QStringLiteral("0");
        // What the line returned before is back in stock while it is rewritten.
        const double before = stored->code.compare(code, Qt::CaseInsensitive) == 0 && stored->spec.compare(spec, Qt::CaseInsensitive) == 0
                                  ? qAbs(stored->quantity)
                                  : 0.0;
        if (e->quantity > Numbers::parse(CurrentStock).value_or(0) + before) {
            ui::showMessage(QStringLiteral("修改后该商品的库存数将为负数,此次修改不成功"));
            return {};
        }
    }
    if (!supplier.isEmpty())
        main().PartyType = 2;
    try {
        // The second argument makes lineOf() include the stored date, which add() leaves out.
        purchasing::updateLine(EntryRowId, lineOf(*e, true));
    } catch (const AppError &) {
        ui::showMessage(Failed);
        return {};
    }
    return {Outcome::Stored, EntryRowId};
}

// ---- amounts -------------------------------------------------------------------------------

bool PurchaseEntry::checkPrice()
{
    QLineEdit *box = ui->Edit_productmoney;
    return checkTyped(box, [box](const QString &text) { return purchasing::stillTyping(text) || amountOf(box); },
                      amountRefusal(box, returnMode() ? QStringLiteral("退货单价输入有误,应为合法的数字值")
                                                      : QStringLiteral("进货单价输入有误,应为合法的数字值")));
}

bool PurchaseEntry::checkQuantity()
{
    return checkTyped(ui->Edit_productcount,
                      [](const QString &text) { return purchasing::stillTyping(text) || purchasing::enteredCount(text); },
                      returnMode() ? QStringLiteral("退货数量输入有误,应为合法的数字值") : QStringLiteral("进货数量输入有误,应为合法的数字值"));
}

// Leaves the total alone unless both numbers can be read, which matters because the checks before
// it also pass unfinished texts. A price of 1.25 and a quantity of 3 put 3.75 in the total box,
// and a total that really changes sets off Edit_sumChange().
void PurchaseEntry::priceTimesQuantity()
{
    const std::optional<double> price = amountOf(ui->Edit_productmoney);
    const std::optional<double> quantity = purchasing::enteredCount(ui->Edit_productcount->text());
    // In plain digits, as the total box takes a typed number: 0.00001, never 1E-5.
    if (price && quantity)
        ui->Edit_sum->setText(productText(*price, *quantity));
}

void PurchaseEntry::Edit_productmoneyExit()
{
    if (checkPrice())
        priceTimesQuantity();
}

void PurchaseEntry::Edit_productcountExit()
{
    if (checkQuantity())
        priceTimesQuantity();
}

// While RowLoading is set, filling the box neither checks the price nor recalculates the total, so
// the amounts being put in stay as they are.
void PurchaseEntry::Edit_productmoneyChange()
{
    if (!RowLoading)
        priceOrQuantityTyped(checkPrice());
}

void PurchaseEntry::Edit_productcountChange()
{
    if (!RowLoading)
        priceOrQuantityTyped(checkQuantity());
}

// Setting the paid box here is not redundant with Edit_sumChange(): that handler does not run when
// the new product has the same text as the old total, and a paid amount typed earlier would then
// remain.
void PurchaseEntry::priceOrQuantityTyped(bool valid)
{
    if (!valid)
        return;
    priceTimesQuantity();
    // A purchase is paid in full unless the operator types another amount, also on a line
    // copied from the list: the paid box shows the new total before it is saved.
    if (!returnMode())
        ui->Edit_sumYF->setText(ui->Edit_sum->text());
}

// Proposes how the total is settled. A return with automatic offset and a supplier goes against
// DebtBase first: for a total of 100 and a debt of 60, 60 is offset and 40 refunded. In the other
// cases the whole total counts as paid or refunded and the debt starts at 0.
void PurchaseEntry::Edit_sumChange()
{
    if (RowLoading)
        return;
    const bool supplier = !ui->Com_Ghs->currentText().trimmed().isEmpty();
    if (returnMode() && main().AutoOffsetDebt && supplier) {
        ApplyReturnOffset(DebtBase);
        // The button's caption now offers the opposite step, not offsetting, because the offset
        // has just been applied.
        ui->cgdkqk->setText(QStringLiteral("不抵扣欠款"));
        ShowEntryDebt();
        return;
    }
    ui->Edit_sumYF->setText(ui->Edit_sum->text());
    ui->cgqkje->setText(QStringLiteral("0"));
    if (supplier)
        ShowEntryDebt();
    else
        ui->Labghsqkje->clear();
}

// ---- keys and focus ------------------------------------------------------------------------

bool PurchaseEntry::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (plainEnter(event)) {
            // Enter moves on along the entry, past the fields the operator does not see; the
            // key itself goes on to the field.
            const QList<QWidget *> chain{ui->Com_number, ui->Com_model, ui->Edit_productcount, ui->Edit_productmoney, ui->Edit_sum,
                                         ui->Com_Ghs,    ui->Edit_Date, ui->Com_jhr,            ui->memo_rk};
            QWidget *from = qobject_cast<QWidget *>(watched);
            // The paid box is not a stop in the chain. Enter in it counts as Enter in the total
            // box and so leads on to the supplier.
            if (from == ui->Edit_sumYF)
                from = ui->Edit_sum;
            const int at = int(chain.indexOf(from));
            // In the note, Enter keeps its usual meaning of a new line and the focus stays. A
            // widget outside the chain gives -1 and is passed over too.
            if (at >= 0 && from != ui->memo_rk) {
                // Takes the first field that is visible within the entry and enabled. With
                // purchase prices hidden, Enter in the quantity skips price and total and lands on
                // the supplier; if no field qualifies, the focus stays put.
                for (int i = at + 1; i < chain.size(); ++i) {
                    if (chain[i]->isVisibleTo(this) && chain[i]->isEnabled()) {
                        chain[i]->setFocus();
                        break;
                    }
                }
            }
        }
        break;
    }
    case QEvent::FocusOut:
        onOperatorFocus(event, [&] {
            if (watched == ui->Edit_productmoney)
                Edit_productmoneyExit();
            else if (watched == ui->Edit_productcount)
                Edit_productcountExit();
            else if (watched == ui->Com_Ghs)
                SupplierSearchActive = false;
        });
        break;
    case QEvent::FocusIn:
        onOperatorFocus(event, [&] {
            // Entering the total box recalculates it as leaving the price box does, so the
            // operator starts from the current product. A different total typed earlier gives way
            // to it.
            if (watched == ui->Edit_sum)
                Edit_productmoneyExit();
            else if (watched == ui->Com_Ghs)
                SupplierSearchActive = true;
        });
        break;
    default:
        break;
    }
    // No case returns early, so the keys and focus changes observed above still go through the
    // normal handling.
    return QWidget::eventFilter(watched, event);
}
