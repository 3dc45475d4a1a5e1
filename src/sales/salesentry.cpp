/*
 * Runs the entry form for one sales or return line: it keeps the linked amounts in step while the
 * operator types, checks them and stores the line through saleslines. Price times rate gives the
 * discounted price, that times the quantity gives the amount, and the amount less the paid part
 * gives the debt. Each result is written to its box, whose change signal starts the next step;
 * RowLoading holds this chain back while code fills the boxes. add and edit both go through
 * checkEntry, the stock test and lineOf, in that order.
 */
#include "sales/salesentry.h"

#include "checkout/checkoutlines.h"
#include "core/tillwick.h"
#include "goods/amountkeys.h"
#include "goods/purchasing.h"
#include "goods/stock.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "sales/saleslines.h"
#include "ui_salesentry.h"
#include "widgets/guard.h"
#include "widgets/storednumber.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

const QString Failed = QStringLiteral("数据处理失败！");
// Serves as the quantity caption in return mode and as the mark showsReturnCaptions compares with,
// so both must use this one constant.
const QString ReturnQuantity = QStringLiteral("退货数量");
const QString RateRange = QStringLiteral("折扣请输入0至1之间的小数 如0.6，0.85等");

// A typed amount, to the four decimals the books keep, or the stored one while the box still
// shows it, whatever its decimals.
std::optional<double> amountOf(const QLineEdit *edit) { return purchasing::boxAmount(edit); }
// What the page says of an amount amountOf does not take: `wrong`, or the decimals it takes.
QString amountRefusal(const QLineEdit *edit, const QString &wrong) { return Numbers::amountRefusal(edit->text(), wrong); }
// A rate is no amount: it takes the decimals it is typed with (its range is checked apart).
std::optional<double> rateOf(const QLineEdit *edit)
{
    // A number that isMoney does not accept counts as no rate, just like text that cannot be
    // parsed.
    const std::optional<double> v = Numbers::parse(edit->text());
    return v && Numbers::isMoney(*v) ? v : std::nullopt;
}
// A product of amounts as the page proposes it: in the ten-thousandths the books keep.
QString productText(double a, double b) { return Money::fromDouble(a * b).toText(); }
bool filled(const QLineEdit *edit) { return !edit->text().trimmed().isEmpty(); }
// 0 is outside the range; 1, a sale without discount, is inside.
bool rateInRange(double rate) { return rate > 0 && rate <= 1; }

}

// The amounts an entry checked out with: positive numbers, as typed.
struct SalesEntry::Entry {
    // Kept beside the number because the stock tests in add and edit take the quantity as text.
    QString quantityText;
    double price = 0;
    double quantity = 0;
    double rate = 1;
    // The price the line is sold at; lineOf stores this as the unit price, while price itself is
    // not written to the line.
    double discounted = 0;
    double total = 0;
    double paid = 0;
    ExactAmount debt; // total − paid
};

SalesEntry::SalesEntry(QWidget *parent) : LineEntry(parent), ui(std::make_unique<Ui::SalesEntry>())
{
    ui->setupUi(this);
    setGoodsBoxes({ui->Edit_productNumber, ui->Edit_productClass, ui->Edit_product, ui->Edit_productmodul});
    ui->Edit_productNumber->setCompleter(nullptr);
    ui->Edit_productNumber->setCurrentIndex(-1);
    ui->Edit_productNumber->lineEdit()->setMaxLength(30);
    ui->Com_Kh->lineEdit()->setMaxLength(20);
    // A customer pasted longer than the box takes is refused, not cut.
    textlimit::refuseLongPastes(ui->Com_Kh->lineEdit(), textlimit::tooLong(ui->labelCustomer->text(), 20));
    ui->Com_Kh->setCompleter(nullptr);
    ui->cEdit_Date->setDate(Clock::today());
    // Reserves the width of a sample debt text in the form's own font, plus 8 pixels.
    ui->Labkhqkje->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("其中销售出货欠款:0000000.00;")) + 8);

    for (QLineEdit *e : {ui->CEdit_productcount, ui->CEdit_productmoney, ui->Edzk, ui->Edzhdj, ui->CEdit_sum, ui->CEdit_sumhj})
        AmountKeys::install(e);
    // textChanged fires for text set by code as well as for typing. That is what passes a new
    // value from box to box, and also why the handlers test RowLoading first.
    connect(ui->CEdit_productmoney, &QLineEdit::textChanged, this, guarded([this] { CEdit_productmoneyChange(); }));
    connect(ui->CEdit_productcount, &QLineEdit::textChanged, this, guarded([this] { CEdit_productcountChange(); }));
    connect(ui->Edzk, &QLineEdit::textChanged, this, guarded([this] { EdzkChange(); }));
    connect(ui->Edzhdj, &QLineEdit::textChanged, this, guarded([this] { EdzhdjChange(); }));
    connect(ui->CEdit_sum, &QLineEdit::textChanged, this, guarded([this] { CEdit_sumChange(); }));
    connect(ui->CEdit_sumhj, &QLineEdit::textChanged, this, guarded([this] { CEdit_sumChange(); }));
    connectLookups();

    // Enter and focus changes are handled in eventFilter only for the boxes listed here, so a new
    // box in the Enter order must be added to this list too.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Edit_productNumber, ui->Edit_productmodul, ui->CEdit_productcount,
                                                       ui->CEdit_productmoney, ui->Edzk, ui->Edzhdj, ui->CEdit_sum, ui->CEdit_sumhj,
                                                       ui->Com_Kh, ui->cEdit_Date, ui->Com_chr, ui->memo_ck})
        w->installEventFilter(this);
}

SalesEntry::~SalesEntry() = default;

// The mode is read from the main window on each call, so it can change while the captions still
// show the previous one.
bool SalesEntry::returnMode() const { return main().SalesMode == 2; }

// ---- captions, initialisation, clearing ----------------------------------------------------

void SalesEntry::setCaptions(bool returns)
{
    ui->spSkinGroupBox13->setTitle(returns ? QStringLiteral("销售退货") : QStringLiteral("销售出货"));
    ui->spSkinLabel11->setText(returns ? QStringLiteral("退货单价") : QStringLiteral("销售单价"));
    ui->spSkinLabel12->setText(returns ? ReturnQuantity : QStringLiteral("出货数量"));
    ui->spSkinLabel10->setText(returns ? QStringLiteral("退货日期") : QStringLiteral("出货日期"));
    ui->spSkinLabel49->setText(returns ? QStringLiteral("退货人") : QStringLiteral("出货人"));
    ui->lxsyf->setText(returns ? QStringLiteral("退还客户金额") : QStringLiteral("已付金额"));
    ui->lxsqk->setText(returns ? QStringLiteral("抵扣欠款") : QStringLiteral("欠款金额"));
    // Hiding this panel also changes the Enter order: eventFilter then goes from the price
    // straight to the customer.
    ui->panqk->setVisible(!returns);
}

// True when the mode is no longer returns but the quantity label still reads 退货数量. add and edit
// then stop before anything is stored, so a line entered under return captions is not stored as a
// sale.
bool SalesEntry::showsReturnCaptions() const { return !returnMode() && ui->spSkinLabel12->text() == ReturnQuantity; }

void SalesEntry::init()
{
    const TFrm_shopmanage &m = main();
    ui->Labkhqkje->clear();
    setColour(ui->Com_Kh, false);
    {
        // Clearing the list would lose a customer already typed, so the text is saved and put
        // back. The index goes to -1 because adding items to an empty box selects the first one.
        // Signals stay blocked so the refill does not pass for a change by the operator.
        const QString text = ui->Com_Kh->currentText();
        const QSignalBlocker block(ui->Com_Kh);
        ui->Com_Kh->clear();
        ui->Com_Kh->addItems(saleslines::customerNames());
        ui->Com_Kh->setCurrentIndex(-1);
        ui->Com_Kh->setEditText(text);
    }
    ui->Com_chr->reload(m.OperatorName, m.LockHandler);
    // With fixed sale prices the operator cannot type in these three boxes, but code can still
    // fill them, so the calculation goes on working. Quantity and amount stay open.
    for (QLineEdit *e : {ui->CEdit_productmoney, ui->Edzk, ui->Edzhdj})
        e->setReadOnly(m.FixedSalePrice);
    ui->lxsyf->setText(QStringLiteral("已付金额"));
    ui->lxsqk->setText(QStringLiteral("欠款金额"));
    reset();
    ui->Labkc->setText(QStringLiteral("输入商品编码自动显示库存数"));
    setColour(ui->Labkc, false);
}

void SalesEntry::clearGoods()
{
    // Only the specification box is silenced, so emptying it does not set off what is connected to
    // its changes.
    const QSignalBlocker block(ui->Edit_productmodul);
    ui->Edit_productClass->clear();
    ui->Edit_product->clear();
    ui->Edit_productmodul->clear();
    ui->Edit_productNumber->setCurrentIndex(-1);
    ui->Edit_productNumber->setEditText(QString());
}

void SalesEntry::reset()
{
    // Stays set for the whole refill; otherwise the change handlers would calculate from boxes
    // that are partly old and partly empty.
    RowLoading = true;
    clearGoods();
    for (QLineEdit *e : {ui->CEdit_productmoney, ui->Edzk, ui->Edzhdj, ui->CEdit_sum, ui->CEdit_sumhj})
        e->clear();
    // The quantity starts at 1, so a price and a rate are enough to give an amount.
    ui->CEdit_productcount->setText(QStringLiteral("1"));
    ui->cEdit_Date->setDate(Clock::today());
    forgetStoredDate();
    ui->memo_ck->clear();
    ui->edqkje->setText(QStringLiteral("0"));
    RowLoading = false;
    // A form that is hidden or disabled must not try to take the focus when it is reset.
    if (isEnabled() && isVisible())
        ui->Edit_productNumber->setFocus();
}

void SalesEntry::setColour(QWidget *w, bool red)
{
    const QColor colour = red ? QColor(Qt::red) : QColor(Qt::black);
    QPalette p = w->palette();
    // Labels draw their text with WindowText and input boxes with Text; setting both lets one
    // helper colour the stock label and the customer box.
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// ---- amounts -------------------------------------------------------------------------------

bool SalesEntry::wrongAmount(QLineEdit *edit) const
{
    // Text that may still grow into a number is not called wrong yet, so the operator is not
    // interrupted in the middle of typing.
    return !purchasing::stillTyping(edit->text()) && !amountOf(edit);
}

void SalesEntry::setField(QLineEdit *edit, const QString &text)
{
    // Setting an equal text would give no change signal but would still move the cursor to the end
    // and clear the selection and undo history.
    if (edit->text() != text)
        edit->setText(text);
}

void SalesEntry::discountedFromRate()
{
    // A price of 12.5 and a rate of 0.85 give 10.625. The product is tested as well as the
    // factors, since two acceptable numbers can multiply to one that is not. If anything fails,
    // the box keeps its text.
    const std::optional<double> price = amountOf(ui->CEdit_productmoney);
    const std::optional<double> rate = rateOf(ui->Edzk);
    if (price && rate && Numbers::isMoney(*price * *rate))
        setField(ui->Edzhdj, productText(*price, *rate)); // the amount follows
}

void SalesEntry::amountFromDiscounted()
{
    // A discounted price of 10.625 and a quantity of 3 give 31.875. This replaces whatever amount
    // the box held; when either number cannot be read, the amount stays as it was.
    const std::optional<double> discounted = amountOf(ui->Edzhdj);
    const std::optional<double> quantity = purchasing::enteredCount(ui->CEdit_productcount->text());
    if (discounted && quantity && Numbers::isMoney(*discounted * *quantity))
        setField(ui->CEdit_sum, productText(*discounted, *quantity));
}

void SalesEntry::CEdit_productmoneyChange()
{
    if (RowLoading)
        return;
    if (wrongAmount(ui->CEdit_productmoney)) {
        ui::showMessage(amountRefusal(ui->CEdit_productmoney, returnMode() ? QStringLiteral("退货单价输入有误,应为合法的数字值")
                                                                          : QStringLiteral("出货单价输入有误,应为合法的数字值")));
        ui->CEdit_productmoney->setFocus();
        return;
    }
    // The quantity must be filled too, although the discounted price does not depend on it; with
    // an empty quantity or rate, a new price changes nothing further.
    if (filled(ui->CEdit_productmoney) && filled(ui->CEdit_productcount) && filled(ui->Edzk))
        discountedFromRate();
}

void SalesEntry::CEdit_productcountChange()
{
    if (RowLoading)
        return;
    // An unreadable quantity ends the chain here, so the amount still shows the last good result.
    if (!purchasing::stillTyping(ui->CEdit_productcount->text()) && !purchasing::enteredCount(ui->CEdit_productcount->text())) {
        ui::showMessage(returnMode() ? QStringLiteral("退货数量输入有误,应为合法的数字值") : QStringLiteral("出货数量输入有误,应为合法的数字值"));
        ui->CEdit_productcount->setFocus();
        return;
    }
    amountFromDiscounted();
}

void SalesEntry::EdzkChange()
{
    if (RowLoading || !filled(ui->Edzk))
        return;
    // Only readability is tested while typing. The range waits for EdzkExit, because typing 0.6
    // passes through 0, which the range test would refuse.
    if (!purchasing::stillTyping(ui->Edzk->text()) && !rateOf(ui->Edzk)) {
        ui::showMessage(RateRange);
        return;
    }
    discountedFromRate();
}

void SalesEntry::EdzkExit()
{
    if (!filled(ui->Edzk))
        return;
    // Runs when the rate box loses the focus, so even a half-typed number that EdzkChange let pass
    // is judged here.
    const std::optional<double> rate = rateOf(ui->Edzk);
    if (!rate) {
        ui::showMessage(QStringLiteral("折扣输入有误,应为合法的数字值"));
        ui->Edzk->setFocus();
        return;
    }
    // The operator is told but may move on; checkEntry tests the range again before anything is
    // stored.
    if (!rateInRange(*rate)) {
        ui::showMessage(RateRange);
        return;
    }
    // Price times rate is set again on leaving the box, so a discounted price typed by hand gives
    // way to it.
    discountedFromRate();
}

void SalesEntry::EdzhdjChange()
{
    // A discounted price typed by hand moves the amount but is not turned back into a rate, so the
    // rate box keeps its value.
    if (RowLoading || !filled(ui->Edzhdj))
        return;
    if (wrongAmount(ui->Edzhdj)) {
        ui::showMessage(amountRefusal(ui->Edzhdj, QStringLiteral("折后单价输入有误,应为合法的数字值")));
        ui->Edzhdj->setFocus();
        return;
    }
    // The amount is what the line is sold at: the discounted price times the quantity.
    amountFromDiscounted();
}

void SalesEntry::CEdit_sumChange()
{
    // With the paid box empty the debt keeps its last value, which checkEntry later uses to tell a
    // full payment from a forgotten one.
    if (RowLoading || !filled(ui->CEdit_sum) || !filled(ui->CEdit_sumhj))
        return;
    const std::optional<double> total = amountOf(ui->CEdit_sum);
    const std::optional<double> paid = amountOf(ui->CEdit_sumhj);
    // Bad text is passed over without a message here; checkEntry reports it when the line is
    // stored.
    if (!total || !paid || !Money::holds(*total) || !Money::holds(*paid))
        return;
    // In ten-thousandths: what is left of the amount after the paid part.
    const Money owed = Money::fromDouble(*total) - Money::fromDouble(*paid);
    // 100 with 30 paid shows 70. With 120 paid it shows 0 and not -20; checkEntry is what refuses
    // the overpayment.
    ui->edqkje->setText(owed > Money() ? owed.toText() : QStringLiteral("0"));
}

// ---- checks --------------------------------------------------------------------------------

std::optional<SalesEntry::Entry> SalesEntry::checkEntry(bool checkRateRange)
{
    // The checks run in a fixed order and the first failure ends them with an empty result. Boxes
    // filled on the way keep their new text even when a later check fails.
    const bool ret = returnMode();
    const QString kind = ret ? QStringLiteral("退货") : QStringLiteral("出货");
    if (ui->edqkje->text().trimmed().isEmpty())
        ui->edqkje->setText(QStringLiteral("0"));
    if (ui->Edit_productNumber->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("商品编码不能为空！"), ui->Edit_productNumber);
    // The category is not asked for as such: its being empty is taken as the sign that the code
    // matched no goods.
    if (ui->Edit_productClass->text().trimmed().isEmpty())
        return refuse(QStringLiteral("您输入的商品编码不存在，请重新输入"), ui->Edit_productNumber);
    Entry e;
    // A number shown as stored and left as it is goes back exactly as stored: the rules below
    // are for what the operator types.
    const std::optional<double> rate = storednumber::orRead(ui->Edzk, rateOf(ui->Edzk));
    if (!rate)
        return refuse(QStringLiteral("折扣率输入有误,应为数字！"), ui->Edzk);
    if (checkRateRange && !storednumber::unchanged(ui->Edzk) && !rateInRange(*rate))
        return refuse(QStringLiteral("折扣率请输入0至1之间的小数 如0.6，0.85等"), ui->Edzk);
    const std::optional<double> discounted = storednumber::orRead(ui->Edzhdj, amountOf(ui->Edzhdj));
    if (!discounted)
        return refuse(amountRefusal(ui->Edzhdj, QStringLiteral("折后单价输入有误,应为数字！")), ui->Edzhdj);
    if (!ui->cEdit_Date->date().isValid())
        return refuse(kind + QStringLiteral("日期不能为空！"), ui->cEdit_Date);
    if (!filled(ui->CEdit_productcount))
        return refuse(kind + QStringLiteral("数量不能为空！"), ui->CEdit_productcount);
    if (!filled(ui->CEdit_productmoney))
        return refuse(kind + QStringLiteral("单价不能为空！"), ui->CEdit_productmoney);
    const std::optional<double> price = amountOf(ui->CEdit_productmoney);
    if (!price)
        return refuse(amountRefusal(ui->CEdit_productmoney, kind + QStringLiteral("单价输入有误,应为数字！")), ui->CEdit_productmoney);
    const std::optional<double> quantity = checkedQuantity(ui->CEdit_productcount, kind + QStringLiteral("数量"));
    if (!quantity)
        return {};
    e.rate = *rate;
    e.discounted = *discounted;
    e.price = *price;
    e.quantity = *quantity;
    e.quantityText = ui->CEdit_productcount->text().trimmed();

    // Only an empty amount is filled in. One the operator has changed is kept, even when it
    // differs from discounted price times quantity.
    if (!filled(ui->CEdit_sum))
        ui->CEdit_sum->setText(productText(e.discounted, e.quantity));
    if (ret) {
        // A return refunds its amount: the hidden paid box counts for nothing.
        ui->CEdit_sumhj->setText(ui->CEdit_sum->text().trimmed());
        ui->edqkje->setText(QStringLiteral("0"));
    } else if (!filled(ui->CEdit_sumhj)) {
        // An empty paid box means paid in full only while the debt reads 0. If the debt still
        // shows 50, say, the paid part is unknown and has to be typed.
        if (ui->edqkje->text().trimmed() != QLatin1String("0"))
            return refuse(QStringLiteral("已付金额不能为空！"), ui->CEdit_sumhj);
        ui->CEdit_sumhj->setText(ui->CEdit_sum->text().trimmed());
    }
    // Read only after the empty boxes were filled, so a proposed amount passes the same tests as a
    // typed one.
    const std::optional<double> total = storednumber::orRead(ui->CEdit_sum, amountOf(ui->CEdit_sum));
    if (!total || !Money::holds(*total))
        return refuse(amountRefusal(ui->CEdit_sum, QStringLiteral("合计输入有误,应为数字！")), ui->CEdit_sum);
    const std::optional<double> paid = storednumber::orRead(ui->CEdit_sumhj, amountOf(ui->CEdit_sumhj));
    if (!paid || !Money::holds(*paid))
        return refuse(amountRefusal(ui->CEdit_sumhj, QStringLiteral("已付金额输入有误,应为数字！")), ui->CEdit_sumhj);
    e.total = *total;
    e.paid = *paid;
    // Total less paid, exactly: a stored amount left as shown keeps all its decimals, and paid
    // and debt add up to the total.
    e.debt = ExactAmount::fromDouble(e.total) - ExactAmount::fromDouble(e.paid);
    if (e.debt.sign() < 0)
        return refuse(QStringLiteral("已付金额大于合计，请重新输入"), ui->CEdit_sumhj);
    // Replaces the figure CEdit_sumChange showed in ten-thousandths with the exact difference.
    ui->edqkje->setText(e.debt.toText());
    return e;
}

saleslines::Line SalesEntry::lineOf(const Entry &e, bool rewrite) const
{
    saleslines::Line l;
    // The line is itself a goods key; assigning through this reference fills that part alone and
    // leaves the other fields untouched.
    stock::GoodsKey &goods = l;
    goods = enteredGoods();
    l.unitPrice = e.discounted;
    l.rate = e.rate;
    // A return is stored with a negative quantity and negative amounts, while unit price and rate
    // stay positive: 2 pieces at 10 taken back give quantity -2, total -20 and paid -20.
    const double sign = returnMode() ? -1 : 1;
    l.quantity = sign * e.quantity;
    l.total = sign * e.total;
    l.paid = sign * e.paid;
    l.debt = sign * e.debt.toDouble();
    l.customer = ui->Com_Kh->currentText().trimmed();
    l.shipper = ui->Com_chr->handler();
    l.date = ui->cEdit_Date->date();
    // Only a rewritten line has a stored date to hand back; a new line goes without one.
    if (rewrite)
        l.storedDate = storedDateFor(l.date);
    l.note = ui->memo_ck->text();
    return l;
}

// ---- add and edit --------------------------------------------------------------------------

SalesEntry::Outcome SalesEntry::add()
{
    if (ui->edqkje->text().trimmed().isEmpty())
        ui->edqkje->setText(QStringLiteral("0"));
    // The caller learns this from the outcome; no message is shown here.
    if (showsReturnCaptions())
        return {Outcome::ReturnShown};
    const std::optional<Entry> e = checkEntry(true);
    if (!e)
        return {};
    // Only a sale takes goods out, so a return skips this test. showStock goes first because
    // CurrentStock is read right after it; an empty stock counts as 0.
    if (!returnMode() && main().NoNegativeStock) {
        showStock();
        if (const auto refused = checkoutlines::addStockRefusal(CurrentStock.isEmpty() ? QStringLiteral("0") : CurrentStock, e->quantityText)) {
            ui::showMessage(*refused);
            return {};
        }
    }
    // Set only once every check has passed, so a refused entry leaves it alone.
    main().PartyType = 1;
    // Only an AppError becomes the failure message; any other exception goes on to the caller.
    try {
        return {Outcome::Stored, saleslines::addLine(lineOf(*e))};
    } catch (const AppError &) {
        ui::showMessage(Failed);
        return {};
    }
}

SalesEntry::Outcome SalesEntry::edit()
{
    if (ui->edqkje->text().trimmed().isEmpty())
        ui->edqkje->setText(QStringLiteral("0"));
    // Row id 0 means that no stored line is loaded in the form.
    if (EntryRowId == 0) {
        ui::showMessage(QStringLiteral("当前表记录为空。"));
        return {};
    }
    if (showsReturnCaptions())
        return {Outcome::ReturnShown};
    if (saleslines::isCheckoutLine(EntryRowId)) {
        ui::showMessage(saleslines::checkoutLineRefusal());
        return {};
    }
    // Read from the books and not from the boxes, which may have been edited: the line's kind and
    // the quantity it issued must be the stored ones.
    const std::optional<saleslines::Stored> stored = saleslines::storedLine(EntryRowId);
    if (!stored) {
        ui::showMessage(Failed);
        return {};
    }
    // A line is edited in the mode of its own kind: an edit never turns a return into a sale
    // or a sale into a return.
    if (saleslines::isReturn(*stored) != returnMode()) {
        // A stored return met in sales mode is reported through the outcome; a stored sale met in
        // return mode gets a message.
        if (!returnMode())
            return {Outcome::ReturnShown};
        ui::showMessage(saleslines::saleInReturnModeRefusal());
        return {};
    }
    // The rate is checked as an add checks it.
    const std::optional<Entry> e = checkEntry(true);
    if (!e)
        return {};
    if (!returnMode() && main().NoNegativeStock) {
        showStock();
        // Code and specification must both match the stored line, ignoring case. A line stored
        // with 5 then gives 5 as the earlier quantity; after a change to other goods it gives 0,
        // because the 5 go back to goods this test is not about.
        const QString code = ui->Edit_productNumber->currentText().trimmed();
        const QString spec = ui->Edit_productmodul->currentText().trimmed();
        // What the line issued before is back in stock while it is rewritten.
        const double before = stored->code.compare(code, Qt::CaseInsensitive) == 0 && stored->spec.compare(spec, Qt::CaseInsensitive) == 0
                                  ? stored->quantity
                                  : 0.0;
        if (const auto refused = checkoutlines::editStockRefusal(CurrentStock, e->quantityText, before)) {
            ui::showMessage(*refused);
            return {};
        }
    }
    main().PartyType = 1;
    try {
        // The true makes lineOf hand the stored date on with the rewritten line.
        saleslines::updateLine(EntryRowId, lineOf(*e, true));
    } catch (const AppError &) {
        ui::showMessage(Failed);
        return {};
    }
    return {Outcome::Stored, EntryRowId};
}

// ---- keys and focus ------------------------------------------------------------------------

bool SalesEntry::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!plainEnter(event))
            break;
        // Asks whether the panel itself is hidden inside the form, so the answer does not depend
        // on the form being on screen.
        QWidget *paidOrCustomer = ui->panqk->isVisibleTo(this) ? static_cast<QWidget *>(ui->CEdit_sumhj) : ui->Com_Kh;
        // Built anew for each Enter because the step after the prices depends on the mode. From
        // the price, Enter passes over rate, discounted price and amount. The note has no
        // successor, so the focus stays there.
        const QHash<QObject *, QWidget *> next{
            {ui->Edit_productNumber, ui->Edit_productmodul}, {ui->Edit_productmodul, ui->CEdit_productcount},
            {ui->CEdit_productcount, ui->CEdit_productmoney}, {ui->CEdit_productmoney, paidOrCustomer},
            {ui->Edzk, paidOrCustomer},                      {ui->Edzhdj, paidOrCustomer},
            {ui->CEdit_sum, ui->Com_Kh},                     {ui->CEdit_sumhj, ui->Com_Kh},
            {ui->Com_Kh, ui->cEdit_Date},                    {ui->cEdit_Date, ui->Com_chr},
            {ui->Com_chr, ui->memo_ck}};
        if (QWidget *to = next.value(watched)) {
            // A disabled box cannot take the focus, so a disabled handler box is passed over for
            // the note.
            if (!to->isEnabled())
                to = to == ui->Com_chr ? static_cast<QWidget *>(ui->memo_ck) : to;
            to->setFocus();
        }
        break;
    }
    case QEvent::FocusOut:
        // Leaving the quantity recalculates the amount even if the quantity did not change, so an
        // amount typed by hand before that is replaced.
        onOperatorFocus(event, [&] {
            if (watched == ui->Edzk)
                EdzkExit();
            else if (watched == ui->CEdit_productcount)
                amountFromDiscounted();
        });
        break;
    case QEvent::FocusIn: {
        if (watched == ui->CEdit_sum) {
            onOperatorFocus(event, [this] {
                // Both boxes are filled but one does not read as an amount, so no product can be
                // formed and the focus goes back to the price.
                if (filled(ui->Edzhdj) && filled(ui->CEdit_productcount) && (!amountOf(ui->Edzhdj) || !amountOf(ui->CEdit_productcount))) {
                    ui::showMessage(returnMode() ? QStringLiteral("退货单价输入有误,应为合法的数字值")
                                                 : QStringLiteral("出货单价输入有误,应为合法的数字值"));
                    ui->CEdit_productmoney->setFocus();
                    return;
                }
                // The amount is proposed afresh on entering its box, so one that differs from the
                // product has to be typed after this point.
                amountFromDiscounted();
            });
        }
        break;
    }
    default:
        break;
    }
    // Nothing is consumed: the base filter lets the event through, so the box still handles the
    // key or focus change itself.
    return QWidget::eventFilter(watched, event);
}
