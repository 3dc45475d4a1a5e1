// The batch bill form's goods entry and its lines: goods found by code, the lookup, the
// multi-select picker or the goods editor; lines added, changed, deleted and edited in place,
// each staged at once under the bill's number.
#include "goods/FindCode.h"
#include "goods/FindCodepl.h"
#include "goods/USPXXXX.h"
#include "goods/lineentry.h"
#include "goods/stock.h"
#include "goods/upljh.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "ui_upljh.h"
#include "goods/goodscolumns.h"
#include "goods/purchasecontrols.h"
#include "goods/purchasing.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/storednumber.h"
#include "widgets/uiservices.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// Serves both as the field name of the line total and as the caption in the footer.
const QString Total = QStringLiteral("合计");

}

// ---- the lines ----------------------------------------------------------------------------

void TFpljh::reloadLines(bool withPaidFooters)
{
    // Rebuilds the whole grid from the staging table. Adding, changing, deleting and cell editing
    // all end here, so the grid shows what is staged, not what was typed. Row numbers from before
    // the call may no longer fit.
    const bool r = returns();
    // The order fixes the column numbers used throughout: 0 id, 1 to 4 goods, 5 date, 6 quantity,
    // 7 price, 8 total, 9 paid, 10 debt. Names with two wordings change with the mode, which is
    // why lineAt reads those columns by number. The rows below must list their values in the same
    // order.
    const QStringList fields{QStringLiteral("id"),   QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                             QStringLiteral("商品编码"), word("进货日期", "退货日期"), word("进货数量", "退货数量"),
                             word("进货单价", "退货单价"), Total, QStringLiteral("已付金额"), QStringLiteral("欠款金额"),
                             QStringLiteral("供货商"), word("进货人", "退货人"), QStringLiteral("单据号"), QStringLiteral("备注")};
    QList<QVariantList> rows;
    for (const batchbill::Line &l : batchbill::stagedLines(BillNumber, r))
        rows << QVariantList{l.id,       l.category, l.name,       l.spec,      l.code, l.date, l.quantity, l.price,
                             l.total,    l.paid,     l.debt,       l.supplier,  l.purchaser, l.bill, l.note};
    // The hint row closes the list and is empty but for column 1. Its missing id reads as 0.
    QVariantList placeholder(fields.size());
    placeholder[1] = QString::fromUtf8(batchbill::Placeholder);
    rows << placeholder;

    ListGrid *grid = ui->DBGridEh2;
    grid->setRows(fields, rows);
    // Hidden columns keep their values: lineAt still reads them when a line is changed or
    // collected.
    for (const int c : {0, 5, 9, 10, 11, 12, 13, 14})
        grid->setColumnHidden(c, true);
    // Price and total are hidden together, as the total divided by the quantity would give the
    // price away. The sums of the hidden total column still feed the total box.
    grid->setColumnHidden(7, HidePurchasePrice);
    grid->setColumnHidden(8, HidePurchasePrice);
    for (const int c : {6, 7, 8})
        grid->setEditableColumn(c);
    for (const int c : {1, 2, 3, 4})
        grid->setButtonColumn(c);
    m_onPlaceholder = false;
    // Decided only on the call from FormShow for a stored bill; later reloads pass false and keep
    // the choice. More than one row means a real line beside the hint row.
    if (withPaidFooters)
        m_showPaidFooters = rows.size() > 1;
    grid->setFooterText(1, Total);
    grid->setFooterSum(6);
    grid->setFooterSum(8);
    if (m_showPaidFooters) {
        grid->setFooterSum(9);
        grid->setFooterSum(10);
    }
    grid->applyDefaultWidths();
    fitCodeColumn(grid, 4);
}

// Equals the number of real lines: with three lines the grid has four rows, the lines are rows 0
// to 2 and this gives 3.
int TFpljh::placeholderRow() const { return ui->DBGridEh2->rowCount() - 1; }

bool TFpljh::isPlaceholder(int row) const { return row == placeholderRow(); }

// Reads one row back into a line, with the signs as staged. Callers exclude the hint row first, as
// it would give a line without goods.
batchbill::Line TFpljh::lineAt(int row) const
{
    const ListGrid *grid = ui->DBGridEh2;
    batchbill::Line l;
    l.id = grid->value(row, QStringLiteral("id")).toLongLong();
    l.category = grid->value(row, QStringLiteral("商品大类")).toString();
    l.name = grid->value(row, QStringLiteral("商品名称")).toString();
    l.spec = grid->value(row, QStringLiteral("商品规格")).toString();
    l.code = grid->value(row, QStringLiteral("商品编码")).toString();
    l.date = grid->listModel()->value(row, 5).toString();
    l.quantity = grid->listModel()->value(row, 6).toDouble();
    l.price = grid->listModel()->value(row, 7).toDouble();
    l.total = grid->listModel()->value(row, 8).toDouble();
    l.paid = grid->listModel()->value(row, 9).toDouble();
    l.debt = grid->listModel()->value(row, 10).toDouble();
    l.supplier = grid->listModel()->value(row, 11).toString();
    l.purchaser = grid->listModel()->value(row, 12).toString();
    l.bill = grid->listModel()->value(row, 13).toString();
    l.note = grid->listModel()->value(row, 14).toString();
    return l;
}

// Adding doubles leaves residues, such as 0.30000000000000004 for 0.1 + 0.2; the trip through
// Money6 takes them off. The sign stays: the lines of a return add up to a negative figure, which
// the callers turn round.
double TFpljh::linesTotal() const { return Money6::fromDouble(ui->DBGridEh2->footerSum(8)).toDouble(); }

void TFpljh::setTotalFromLines(bool alsoPaid)
{
    // Takes the total box back to the sum of the lines, dropping any total typed by hand.
    const double total = returns() ? -linesTotal() : linesTotal();
    setAmount(ui->EDZJE, total);
    // A changed total already carries the paid box along through totalChanged, but an unchanged
    // text sends no signal. With 100 as total and 60 typed as paid, a change that leaves the total
    // at 100 still needs this line to put paid back to 100.
    if (alsoPaid && !returns())
        setAmount(ui->Edhjje, total);
}

// ---- goods entry --------------------------------------------------------------------------

void TFpljh::codeChanged()
{
    // Runs at each change of the code, so everything that hangs on the old code goes first. An
    // unknown or half-typed code leaves these boxes empty.
    ui->Com_productClass->clear();
    ui->Com_product->clear();
    {
        // Blocked, so that specChanged does not run for an empty list while the other boxes are
        // half cleared.
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->clear();
    }
    ui->Labkccg->clear();
    CurrentStock.reset();
    ui->CEdit_productmoney->clear();
    ui->cEdit_sum->clear();
    const QString code = ui->Com_number->currentText().trimmed();
    if (code.isEmpty())
        return;
    // A missing spec is read as an empty one, so both make a single entry in the list. The order
    // by ID makes the first goods entered give the category and name.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, IFNULL(商品规格, '') FROM spxx WHERE 商品编码 = ? ORDER BY ID"), {code});
    QStringList specs;
    while (q.next()) {
        // True for the first row only, because each first row adds its spec, even an empty one.
        // Rows with the specs A, B, A give the list A, B.
        if (specs.isEmpty()) {
            ui->Com_productClass->setText(q.value(0).toString());
            ui->Com_product->setText(q.value(1).toString());
        }
        if (!specs.contains(q.value(2).toString()))
            specs << q.value(2).toString();
    }
    if (specs.isEmpty())
        return;
    {
        // Qt selects the first item by itself when an empty box is filled. With signals blocked
        // the index is set back to -1, so the later step to 0 is a real change and runs
        // specChanged exactly once.
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->addItems(specs);
        ui->Com_model->setCurrentIndex(-1);
    }
    ui->Com_model->setCurrentIndex(0); // the spec change brings its price and stock
}

// Brings the catalogue price, the proposed total and the stock for the chosen spec. It overwrites
// the price box, so callers that have a price of their own must set it afterwards.
void TFpljh::specChanged()
{
    const QString code = ui->Com_number->currentText().trimmed();
    const QString spec = ui->Com_model->currentText().trimmed();
    // The spec is compared with a missing one read as empty, matching the way codeChanged built
    // the list.
    const QVariant price = db::scalar(QStringLiteral("SELECT 采购单价 FROM spxx WHERE 商品编码 = ? AND IFNULL(商品规格, '') = ? "
                                                     "ORDER BY ID LIMIT 1"),
                                      {code, spec});
    if (price.isNull())
        ui->CEdit_productmoney->clear();
    else
        storednumber::show(ui->CEdit_productmoney, price.toDouble());
    // Showing a price by code sends no textEdited, so the total is worked out by this call.
    amountChanged();
    // codeChanged fills the name before it selects a spec; an empty name here means the code was
    // not found.
    if (!ui->Com_product->text().isEmpty())
        showStock();
}

void TFpljh::showStock()
{
    // The figure counts this bill's staged lines: with 10 bought, 3 issued and a staged return of
    // 4, it is 10 - 3 - 4 = 3. It is kept even when the display is switched off, since ADDJLClick
    // and BtnEditCKClick check returns against it.
    CurrentStock = stock::BillStockOnHand(ui->Com_number->currentText().trimmed(), ui->Com_model->currentText().trimmed(),
                                          ui->Com_productClass->text().trimmed(), BillNumber);
    if (!ui->cgxskc->isChecked())
        return;
    if (!CurrentStock) {
        ui->Labkccg->clear();
        return;
    }
    ui->Labkccg->setText(QStringLiteral("库存数:   ") + Numbers::plainText(*CurrentStock));
    ui->Labkccg->setStyleSheet(*CurrentStock > 0 ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
}

// Proposes quantity times price as the total, for example 3 at 2.5 as 7.5. An empty box is
// accepted silently and leaves the total as it was; an unreadable one is told and gets the focus.
void TFpljh::amountChanged()
{
    const QString quantity = ui->CEdit_productcount->text().trimmed();
    const QString price = ui->CEdit_productmoney->text().trimmed();
    const std::optional<double> q = purchasing::enteredCount(quantity);
    const std::optional<double> p = Numbers::parseMoney(price, Numbers::PurchaseDecimals);
    if (!quantity.isEmpty() && !q) {
        ui::showMessage(word("进货数量输入有误,应为合法的数字值", "退货数量输入有误,应为合法的数字值"), QString(), this);
        ui->CEdit_productcount->setFocus();
        return;
    }
    if (!price.isEmpty() && !p) {
        ui::showMessage(Numbers::moneyRefusal(price, word("进货单价输入有误,应为合法的数字值", "退货单价输入有误,应为合法的数字值"),
                                              Numbers::PurchaseDecimals),
                        QString(), this);
        ui->CEdit_productmoney->setFocus();
        return;
    }
    // A product beyond what a money box takes leaves no amount behind (Add then refuses it);
    // one within it is proposed to the six decimals the form keeps.
    if (q && p)
        ui->cEdit_sum->setText(Numbers::isMoney(*q * *p) ? Numbers::fixedTrimmed(*q * *p, Numbers::PurchaseDecimals) : QString());
}

void TFpljh::selectSpec(const QString &spec)
{
    if (chooseSpec(ui->Com_model, spec))
        specChanged();
}

void TFpljh::BTNCGFINDCODEClick()
{
    TFrm_findcode &lookup = instances::get<TFrm_findcode>();
    // The lookup window is fetched from instances and may have served another form, so its mode
    // and bill are set before each use.
    lookup.LookupMode = QStringLiteral("pljh");
    lookup.BillNo = BillNumber;
    lookup.HidePurchasePrice = HidePurchasePrice;
    if (ui::runModal(lookup) != QDialog::Accepted)
        return;
    const TFrm_findcode::Goods goods = lookup.chosen();
    // Emptied first, so that choosing the code already in the box still counts as a change and
    // codeChanged runs.
    ui->Com_number->setEditText(QString());
    ui->Com_number->setEditText(goods.code);
    // codeChanged has put in the first catalogue row with this code; the chosen goods replace it.
    // This comes before selectSpec, because the stock lookup reads the category from this box.
    ui->Com_productClass->setText(goods.category);
    ui->Com_product->setText(goods.name);
    selectSpec(goods.spec);
    ui->CEdit_productcount->setFocus();
    ui->CEdit_productcount->selectAll();
}

void TFpljh::BtnaddxspClick()
{
    if (!CanEditGoods) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), this);
        return;
    }
    const std::optional<TFrmSPXXXX::Added> added = TFrmSPXXXX::addGoods(5, HidePurchasePrice);
    if (!added)
        return;
    // Emptied first, so that codeChanged reads the catalogue again even if the box already held
    // this code.
    ui->Com_number->setEditText(QString());
    ui->Com_number->setEditText(added->code);
    selectSpec(added->spec);
}

// ---- adding, changing, deleting ---------------------------------------------------------

std::optional<TFpljh::Typed> TFpljh::checkedEntry()
{
    // Shows the message, moves the focus and gives the empty result, so a check can tell and leave
    // in one statement. Only the first problem is told.
    const auto refuse = [this](const QString &text, QWidget *focus = nullptr) {
        ui::showMessage(text, QString(), this);
        if (focus)
            focus->setFocus();
        return std::nullopt;
    };
    if (ui->Com_number->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("商品编码不能为空！"), ui->Com_number);
    if (ui->CEdit_productcount->text().trimmed().isEmpty())
        return refuse(word("进货数量不能为空！", "退货数量不能为空！"), ui->CEdit_productcount);
    if (ui->CEdit_productmoney->text().trimmed().isEmpty())
        return refuse(word("进货单价不能为空！", "退货单价不能为空！"), ui->CEdit_productmoney);
    Typed t;
    const std::optional<double> price = typedAmount(ui->CEdit_productmoney);
    if (!price)
        return refuse(amountRefusal(ui->CEdit_productmoney, word("进货单价输入有误,应为数字！", "退货单价输入有误,应为数字！")),
                      ui->CEdit_productmoney);
    // A return's sign is the form's, never typed; a number out of range is told its range.
    const QString quantityRefused = LineEntry::quantityRefusal(ui->CEdit_productcount->text(), word("进货数量", "退货数量"));
    if (!quantityRefused.isEmpty())
        return refuse(quantityRefused, ui->CEdit_productcount);
    // Read through the pointer below without a test: quantityRefusal and parseQuantity have to
    // agree on what a quantity is.
    const std::optional<double> quantity = Numbers::parseQuantity(ui->CEdit_productcount->text());
    t.price = *price; // typedAmount gives a stored price left as shown as it is stored
    // A quantity left as lineClicked showed it is taken as stored rather than from its displayed
    // text.
    t.quantity = storednumber::orTyped(ui->CEdit_productcount, *quantity);
    // Only a blank total is filled in. A typed one stands: 3 at 2.5 with 7 typed gives a line of
    // 7. A product too large for a money box leaves the total blank, and the check below refuses
    // it.
    if (ui->cEdit_sum->text().trimmed().isEmpty() && Numbers::isMoney(t.price * t.quantity))
        ui->cEdit_sum->setText(Numbers::fixedTrimmed(t.price * t.quantity, Numbers::PurchaseDecimals));
    const std::optional<double> total = typedAmount(ui->cEdit_sum);
    if (!total)
        return refuse(amountRefusal(ui->cEdit_sum, QStringLiteral("合计输入有误,应为数字！")), ui->cEdit_sum);
    t.total = *total;
    return t;
}

void TFpljh::ADDJLClick()
{
    if (returns() && NoNegativeStock) {
        const QString typed = ui->CEdit_productcount->text().trimmed();
        const QString stock = CurrentStock ? Numbers::plainText(*CurrentStock) : QString();
        // CurrentStock has this bill's staged lines in it, so goods returned twice on one bill
        // count together: with 5 in stock and 3 already staged for return, 2 are left. A quantity
        // equal to the stock is accepted.
        if (CurrentStock && *CurrentStock > 0) {
            if (std::fabs(Numbers::parse(typed).value_or(0.0)) > *CurrentStock) {
                ui::showMessage(QStringLiteral("您录入的采购退货数量") + typed + QStringLiteral("大于该商品现有库存数") + stock
                                    + QStringLiteral("，不能采购退货"),
                                QString(), this);
                return;
            }
        } else {
            // No figure, zero or a negative one all refuse the return; without a figure the number
            // in the message is blank.
            ui::showMessage(QStringLiteral("该商品库存数为") + stock + QStringLiteral(",不能采购退货"), QString(), this);
            return;
        }
    }
    // With the handler locked, a line is accepted only under the operator's own name.
    if (LockHandler && ui->Com_jhr->handler() != OperatorName) {
        ui::showMessage(QStringLiteral("您已设置了\"不允许更改进货人的名称\"的权限，仅允许增加进货人为:") + OperatorName
                            + QStringLiteral("的记录"),
                        QString(), this);
        return;
    }
    const std::optional<Typed> t = checkedEntry();
    if (!t)
        return;
    batchbill::Line l;
    l.category = ui->Com_productClass->text().trimmed();
    l.name = ui->Com_product->text().trimmed();
    l.spec = ui->Com_model->currentText().trimmed();
    l.code = ui->Com_number->currentText().trimmed();
    l.bill = BillNumber;
    // The sign comes from the mode: 3 at 2.5 is staged in a return as quantity -3, price 2.5 and
    // total -7.5. The price stays positive.
    l.quantity = returns() ? -t->quantity : t->quantity;
    l.price = t->price;
    l.total = returns() ? -t->total : t->total;
    // Staged as fully paid. What is really paid is decided for the whole bill by the Edhjje box on
    // OK.
    l.paid = l.total;
    l.purchaser = ui->Com_jhr->handler();
    l.date = ui->cEdit_Date->date().toString(QStringLiteral("yyyy-MM-dd"));
    batchbill::stageLine(l);
    reloadLines();
    // Runs codeChanged, which clears goods, specs, price, total and CurrentStock. The line
    // therefore has to be filled and staged before this; the quantity stays for the next goods.
    ui->Com_number->setEditText(QString());
    ui->CEdit_productmoney->clear();
    ui->cEdit_sum->clear();
    setTotalFromLines(false);
    ui->Labkccg->clear();
    ui->DBGridEh2->scrollToBottom();
    ui->Com_number->setFocus(); // ready for the next goods
}

void TFpljh::lineClicked(int row)
{
    // Clearing first makes the code set below a change even when it is the same one, so the spec
    // list is built anew for this line.
    ui->Com_number->setEditText(QString());
    // The hint row is no line to delete; "修改" on it makes it a line of the goods entered.
    m_onPlaceholder = isPlaceholder(row);
    if (m_onPlaceholder) {
        ui->cButton_del->setEnabled(false);
        return;
    }
    const batchbill::Line l = lineAt(row);
    // A line without a goods name loads nothing into the entry.
    if (l.name.isEmpty())
        return;
    // The order of the following steps matters. The code fills in catalogue values, the spec
    // brings the catalogue price, and the supplier may bring its last purchase price; the line's
    // own values are written after each of them.
    ui->Com_number->setEditText(l.code);
    ui->Com_productClass->setText(l.category);
    ui->Com_product->setText(l.name);
    // A line without a spec takes the first entry. Otherwise the match ignores case, and a spec no
    // longer in the catalogue gives -1, which leaves none selected.
    if (l.spec.isEmpty() && ui->Com_model->count() > 0)
        ui->Com_model->setCurrentIndex(0);
    else
        ui->Com_model->setCurrentIndex(ui->Com_model->findText(l.spec, Qt::MatchFixedString));
    ui->memo_ck->setText(l.note);
    // Must come before the price is shown: supplierChanged writes the supplier's last price into
    // that box.
    if (!l.supplier.isEmpty())
        ui->Com_Ghs->setEditText(l.supplier);
    // A return line of -3 is shown as -3, and BtnEditCKClick takes its magnitude. On a purchase
    // bill a negative quantity is shown without its sign.
    const bool asStored = returns() || l.quantity >= 0;
    // Shown as stored, and written back so while the operator leaves them.
    storednumber::show(ui->CEdit_productmoney, l.price);
    storednumber::show(ui->CEdit_productcount, asStored ? l.quantity : std::fabs(l.quantity));
    storednumber::show(ui->cEdit_sum, asStored ? l.total : std::fabs(l.total));
    const QDate date = QDate::fromString(l.date, QStringLiteral("yyyy-MM-dd"));
    ui->cEdit_Date->setDate(date.isValid() ? date : Clock::today());
    ui->Com_jhr->setEditText(l.purchaser);
    ui->cButton_del->setEnabled(true);
    ui->BtnEditCK->setEnabled(true);
    // The id is kept rather than the row number, since a reload may move the line.
    CurrentRowId = QString::number(l.id);
}

void TFpljh::BtnEditCKClick()
{
    // A click on the hint row takes precedence over the line remembered in CurrentRowId.
    const bool onPlaceholder = m_onPlaceholder;
    if (CurrentRowId.isEmpty() && !onPlaceholder)
        return;
    ListGrid *grid = ui->DBGridEh2;
    // Looked up again by id; a negative row means the line is no longer in the grid, and nothing
    // is changed.
    const int row = onPlaceholder ? placeholderRow() : grid->rowOf(QStringLiteral("id"), CurrentRowId.toLongLong());
    if (row < 0)
        return;
    // The hint row holds nothing yet: the change gives it its goods and amounts.
    const batchbill::Line stored = onPlaceholder ? batchbill::Line{} : lineAt(row);
    // A returned quantity shows with its sign: the magnitude counts.
    QLineEdit *count = ui->CEdit_productcount;
    // Kept before the box is rewritten, for the stock check below.
    const QString typedCount = count->text();
    if (returns()) {
        // A shown -3 becomes 3 for checkedEntry; the minus is put back when the line is filled in
        // below.
        count->setText(Numbers::plainText(std::fabs(Numbers::parse(typedCount).value_or(0.0))));
        ui->cEdit_sum->setText(Numbers::plainText(std::fabs(Numbers::parse(ui->cEdit_sum->text()).value_or(0.0))));
    }
    if (returns() && NoNegativeStock) {
        const double magnitude = std::fabs(Numbers::parse(typedCount).value_or(0.0));
        // CurrentStock already has this line's return taken off, so its quantity is added back
        // before comparing. With 10 in stock and a line of -4 the figure is 6; the limit is 6 + 4
        // = 10, so 10 passes and 11 is refused.
        if (magnitude > CurrentStock.value_or(0.0) + std::fabs(stored.quantity)) {
            ui::showMessage(QStringLiteral("修改后该商品的库存数将为负数,此次修改不成功"), QString(), this);
            return;
        }
    }
    const std::optional<Typed> t = checkedEntry();
    if (!t)
        return;
    // The line's amount is the price times the quantity, whatever the total box holds.
    if (!Numbers::isMoney(t->price * t->quantity)) {
        ui::showMessage(QStringLiteral("合计输入有误,应为数字！"), QString(), this);
        ui->cEdit_sum->setFocus();
        return;
    }
    // Unlike adding, changing a line does not keep a typed total: 3 at 2.5 is booked as 7.5 even
    // if the total box says 7.
    const Money6 product = Money6::fromDouble(t->price) * t->quantity;
    // Starts from the stored line, so its id, supplier, note and debt stay as they were.
    batchbill::Line l = stored;
    l.category = ui->Com_productClass->text().trimmed();
    l.name = ui->Com_product->text().trimmed();
    l.spec = ui->Com_model->currentText().trimmed();
    l.code = ui->Com_number->currentText().trimmed();
    l.bill = BillNumber;
    l.total = returns() ? -std::fabs(product.toDouble()) : product.toDouble();
    l.paid = l.total;
    l.quantity = returns() ? -t->quantity : t->quantity;
    l.price = t->price;
    l.date = ui->cEdit_Date->date().toString(QStringLiteral("yyyy-MM-dd"));
    l.purchaser = ui->Com_jhr->handler();
    // A changed hint row becomes a line, and a new hint row follows it (the list ends in one).
    if (onPlaceholder)
        l.id = batchbill::stageLine(l);
    else
        batchbill::restageLine(l);
    reloadLines();
    // Total and, in a purchase, paid go back to the sum of the lines; a smaller payment typed
    // earlier has to be typed again.
    setTotalFromLines(true);
    // The reload rebuilt the rows, so the line is found by its id, which for a former hint row is
    // the one stageLine returned. Clicking it by code reloads the entry and CurrentRowId for a
    // further change.
    const int at = ui->DBGridEh2->rowOf(QStringLiteral("id"), l.id);
    if (at >= 0) {
        ui->DBGridEh2->selectRow(at, false);
        lineClicked(at);
    }
}

void TFpljh::btnPLXZSPClick()
{
    TFrm_findcodepl &picker = instances::get<TFrm_findcodepl>();
    picker.ListMode = 1;
    picker.HidePurchasePrice = HidePurchasePrice;
    if (ui::runModal(picker) != QDialog::Accepted)
        return;
    // Each picked goods item is staged as its own line of one piece, -1 in a return, with the
    // total equal to the price. A missing purchase price counts as 0 and can be corrected in the
    // grid.
    for (const TFrm_findcodepl::Goods &g : picker.Result) {
        batchbill::Line l;
        l.category = g.category;
        l.name = g.name;
        l.spec = g.spec;
        l.code = g.code;
        l.bill = BillNumber;
        l.price = g.purchasePrice.isNull() ? 0.0 : g.purchasePrice.toDouble();
        l.quantity = returns() ? -1 : 1;
        l.total = returns() ? -std::fabs(l.price) : l.price;
        l.paid = l.total;
        l.purchaser = ui->Com_jhr->handler();
        l.date = ui->cEdit_Date->date().toString(QStringLiteral("yyyy-MM-dd"));
        batchbill::stageLine(l);
    }
    // One reload after the loop shows all the new lines together.
    reloadLines();
    setTotalFromLines(false);
}

void TFpljh::cButton_delClick()
{
    ListGrid *grid = ui->DBGridEh2;
    // Two ways from here: with at most one row selected the line last clicked, kept in
    // CurrentRowId, is deleted; with more, the selected rows are.
    const QList<int> selected = grid->selectedRowNumbers();
    const int current = grid->currentRow();
    if (selected.isEmpty() && isPlaceholder(current)) {
        ui::showMessage(QStringLiteral("此记录为提示，无需删除。"), QString(), this);
        return;
    }
    QList<qint64> ids;
    if (selected.size() <= 1) {
        // No line has been clicked since the form was loaded or since the last deletion.
        if (CurrentRowId.isEmpty()) {
            ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), this);
            return;
        }
        if (selected.size() == 1 && isPlaceholder(selected.front())) {
            ui::showMessage(QStringLiteral("此记录为提示，无需删除。"), QString(), this);
            return;
        }
        if (!ui::ask(ListGrid::deleteQuestion(1), QString(), this))
            return;
        ids << CurrentRowId.toLongLong();
    } else {
        if (!ui::ask(ListGrid::deleteQuestion(int(selected.size())), QString(), this))
            return;
        // The ids are gathered before anything is deleted, as the rows are renumbered by the
        // reload. The hint row may be part of the selection and is passed over.
        for (int row : selected)
            if (!isPlaceholder(row))
                ids << grid->value(row, QStringLiteral("id")).toLongLong();
    }
    batchbill::unstageLines(ids);
    reloadLines();
    ui::showMessage(QStringLiteral("删除进货记录成功！"), QString(), this);
    // Total and paid follow the remaining lines; with none left the sum is 0.
    setTotalFromLines(true);
    ui->Labkccg->clear();
    // "修改" acts on the line last clicked: a deleted line is no one's to change.
    CurrentRowId.clear();
    ui->BtnEditCK->setEnabled(false);
    ui->cButton_del->setEnabled(false);
}

// ---- editing in the grid ------------------------------------------------------------------

void TFpljh::cellEdited(int row, int column)
{
    ListGrid *grid = ui->DBGridEh2;
    // Text typed into the hint row is dropped by drawing the staged lines again.
    if (isPlaceholder(row)) {
        reloadLines();
        return;
    }
    batchbill::Line l = lineAt(row);
    // The grid holds the typed value already: the cell's old value is the staged one.
    const QString staged = column == 6 ? QStringLiteral("入库数量") : column == 7 ? QStringLiteral("入库单价") : QStringLiteral("合计");
    // A column name cannot be bound as a parameter, so it is picked from three fixed ones; the id
    // is bound.
    const QVariant before = db::scalar(QStringLiteral("SELECT ") + staged + QStringLiteral(" FROM ypRktemp WHERE ID = ?"), {l.id});
    // When the total itself was edited the grid has the new figure, so the old one comes from the
    // staging table; otherwise the line still has it. The magnitude is used because EDZJE shows
    // returns without a sign.
    const double oldTotal = std::fabs(column == 8 ? before.toDouble() : l.total);
    const QVariant typed = grid->listModel()->value(row, column);
    const bool quantity = column == 6;
    // Amounts to the six decimals the purchase side keeps; a quantity with the decimals it has.
    const std::optional<double> value =
        quantity ? purchasing::enteredCount(typed.toString()) : Numbers::parseMoney(typed.toString(), Numbers::PurchaseDecimals);
    // A cell left as it was changes nothing: the line keeps its stored amounts.
    if (!before.isNull() && (typed.toString() == before.toString() || (value && *value == std::fabs(before.toDouble())))) {
        // Stored values are compared by magnitude: on a return line kept as -3, typing 3 is no
        // change. Going on would replace a total entered by hand with price times quantity.
        reloadLines();
        return;
    }
    // The line's amount stays one a money box takes, also when reckoned from the other cell.
    const double otherFactor = quantity ? l.price : std::fabs(l.quantity);
    // Amounts are typed without a sign, so a negative one is refused in both modes. The product
    // with the other cell is not tested for an edited total, which stands by itself.
    if (!value || *value < 0 || (quantity && !Numbers::isQuantity(*value)) || (column != 8 && !Numbers::isMoney(*value * otherFactor))) {
        const QString wrong = column == 8 ? QStringLiteral("合计输入有误,应为数字！")
                              : quantity  ? word("进货数量输入有误,应为数字！", "退货数量输入有误,应为数字！")
                                          : word("进货单价输入有误,应为数字！", "退货单价输入有误,应为数字！");
        // What the box above says of the same text: a quantity out of range is told its range,
        // an amount of more decimals the decimals it takes.
        const QString refusal = quantity ? LineEntry::quantityRefusal(typed.toString(), word("进货数量", "退货数量"))
                                         : Numbers::amountRefusal(typed.toString(), wrong, Numbers::PurchaseDecimals);
        // The refusal text is empty when the number is fine by itself but the product is too
        // large; the general message is shown then.
        ui::showMessage(refusal.isEmpty() ? wrong : refusal, QString(), this);
        // Puts the staged value back into the cell.
        reloadLines();
        return;
    }
    const double total = Numbers::parse(ui->EDZJE->text()).value_or(0.0);
    if (column == 8) {
        // Quantity and price stay as they are, so a total typed here need not equal their product.
        l.total = returns() ? -*value : *value;
    } else {
        if (quantity)
            l.quantity = returns() ? -*value : *value;
        else
            l.price = *value;
        // The price times the quantity, to the six decimals the purchase side keeps: the line
        // books what its cells say, as a change through the entry above does.
        const double product = (Money6::fromDouble(l.price) * std::fabs(l.quantity)).toDouble();
        l.total = returns() ? -product : product;
    }
    l.paid = l.total;
    // Staged before the reload, which reads the lines back from the staging table.
    batchbill::restageLine(l);
    reloadLines();
    // Moves the total by the difference of this line instead of summing anew, so a total typed by
    // hand keeps its deviation: 95 typed for lines worth 100, with one line going from 40 to 50,
    // becomes 95 - 40 + 50 = 105. The change runs totalChanged, which updates the paid box.
    setAmount(ui->EDZJE, total - oldTotal + std::fabs(l.total));
}
