/*
 * Runs the window of a batch purchase or return bill: wires the controls, loads the bill on show,
 * keeps the total, paid and debt boxes in step and hands the finished bill to the opener. The
 * opener sets mode, bill number and rights first, since FormShow reads them. The lines are staged
 * under BillNumber; the grid is a copy of them with a hint row last. A change of EDZJE runs
 * totalChanged, which writes Edhjje, whose change runs paidChanged, which writes edqkje;
 * FormLoading holds this chain still while FormShow fills the boxes. SBSureClick checks the boxes,
 * fills Collected, calls Commit and closes.
 */
#include "goods/upljh.h"

#include "core/startup.h"
#include "goods/Uwldw.h"
#include "goods/amountkeys.h"
#include "goods/partners.h"
#include "goods/purchasecontrols.h"
#include "goods/purchasing.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "ui_upljh.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/storednumber.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSqlQuery>
#include <cmath>

namespace {

// Settings section under which the two switches CGDJDY and zddkqk are kept.
const QString Sys = QStringLiteral("Sys");

}

// Runs before the opener has set PurchaseMode, so nothing that depends on the mode may be decided
// here. Messages that differ between purchase and return are passed as lambdas, which ask word()
// only when they are needed.
TFpljh::TFpljh(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Fpljh>())
{
    ui->setupUi(this);
    ui->Com_number->lineEdit()->setMaxLength(30); // as a goods code is kept
    textlimit::limitLineEdits(this);
    for (QLineEdit *e : {ui->CEdit_productcount, ui->CEdit_productmoney, ui->cEdit_sum, ui->EDZJE, ui->Edhjje})
        AmountKeys::install(e);
    // A text pasted longer than its box is refused with the box's message, never cut; the
    // supplier takes what a partner's short name holds.
    textlimit::refuseLongPastes(ui->CEdit_productcount, [this] { return word("进货数量输入有误,应为数字！", "退货数量输入有误,应为数字！"); });
    textlimit::refuseLongPastes(ui->CEdit_productmoney, [this] { return word("进货单价输入有误,应为数字！", "退货单价输入有误,应为数字！"); });
    textlimit::refuseLongPastes(ui->cEdit_sum, QStringLiteral("合计输入有误,应为数字！"));
    textlimit::refuseLongPastes(ui->EDZJE, QStringLiteral("总金额输入有误,应为数字！"));
    textlimit::refuseLongPastes(ui->Edhjje, [this] { return word("已付金额输入有误,应为数字！", "供货商退还金额输入有误,应为数字！"); });
    ui->Com_Ghs->lineEdit()->setMaxLength(20);
    textlimit::refuseLongPastes(ui->Com_Ghs->lineEdit(), textlimit::tooLong(QStringLiteral("供货商"), 20));
    // Both filters end in eventFilter: the supplier box for its mouse presses, the grid for its
    // key presses.
    ui->Com_Ghs->installEventFilter(this);
    ui->DBGridEh2->installEventFilter(this);
    ui->Com_Ghs->beforePopup = [this] { reloadSuppliers(); };

    // editTextChanged also fires when code sets the text, so a setEditText from a clicked line or
    // a new supplier runs supplierChanged as typing does. The same holds for the goods code and
    // codeChanged below.
    connect(ui->Com_Ghs, &QComboBox::editTextChanged, this, guarded([this] { supplierChanged(); }));
    connect(ui->spSkinButton15, &QPushButton::clicked, this, guarded([this] { newSupplier(); }));
    connect(ui->btnPLXZSP, &QPushButton::clicked, this, guarded([this] { btnPLXZSPClick(); }));
    connect(ui->Com_number, &QComboBox::editTextChanged, this, guarded([this] { codeChanged(); }));
    connect(ui->Com_model, &QComboBox::currentIndexChanged, this, guarded([this] { specChanged(); }));
    // textEdited fires for typing but not for setText. Code that fills the price itself therefore
    // has to call amountChanged afterwards.
    connect(ui->CEdit_productcount, &QLineEdit::textEdited, this, guarded([this] { amountChanged(); }));
    connect(ui->CEdit_productmoney, &QLineEdit::textEdited, this, guarded([this] { amountChanged(); }));
    connect(ui->BTNCGFINDCODE, &QToolButton::clicked, this, guarded([this] { BTNCGFINDCODEClick(); }));
    connect(ui->Btnaddxsp, &QToolButton::clicked, this, guarded([this] { BtnaddxspClick(); }));
    connect(ui->ADDJL, &QPushButton::clicked, this, guarded([this] { ADDJLClick(); }));
    connect(ui->BtnEditCK, &QPushButton::clicked, this, guarded([this] { BtnEditCKClick(); }));
    connect(ui->cButton_del, &QPushButton::clicked, this, guarded([this] { cButton_delClick(); }));
    connect(ui->DBGridEh2, &ListGrid::rowClicked, this, guarded([this](int row) { lineClicked(row); }));
    // The goods columns' drop-down button (or a double click on them): the multi-select goods
    // picker. The number cells take the keys of every amount field, a minus not among them.
    connect(ui->DBGridEh2, &ListGrid::cellButtonClicked, this, guarded([this] { btnPLXZSPClick(); }));
    connect(ui->DBGridEh2, &QAbstractItemView::doubleClicked, this, guarded([this](const QModelIndex &i) {
                if (i.column() >= 1 && i.column() <= 4)
                    btnPLXZSPClick();
            }));
    // A number cell takes what its box above takes, and refuses a longer paste as it does.
    ui->DBGridEh2->setEditorSetup([this](QLineEdit *editor, int column) {
        // Columns 6, 7 and 8 are quantity, price and total in the field order set by reloadLines;
        // a change of that order must be followed here.
        if (column < 6 || column > 8)
            return;
        AmountKeys::install(editor);
        if (column == 6)
            textlimit::refuseLongPastes(editor, [this] { return word("进货数量输入有误,应为数字！", "退货数量输入有误,应为数字！"); },
                                        textlimit::limitOf(ui->CEdit_productcount));
        else if (column == 7)
            textlimit::refuseLongPastes(editor, [this] { return word("进货单价输入有误,应为数字！", "退货单价输入有误,应为数字！"); },
                                        textlimit::limitOf(ui->CEdit_productmoney));
        else
            textlimit::refuseLongPastes(editor, QStringLiteral("合计输入有误,应为数字！"), textlimit::limitOf(ui->cEdit_sum));
    });
    connect(ui->DBGridEh2, &ListGrid::cellEdited, this, guarded([this](int row, int column, const QVariant &) { cellEdited(row, column); }));
    // textChanged, unlike textEdited, also fires on setText. The totals chain depends on it: a
    // total written from the lines reaches the paid and debt boxes this way.
    connect(ui->EDZJE, &QLineEdit::textChanged, this, guarded([this] { totalChanged(); }));
    connect(ui->Edhjje, &QLineEdit::textChanged, this, guarded([this] { paidChanged(); }));
    // clicked is not emitted by setChecked, so FormShow can set the box from a stored bill without
    // overwriting the saved setting.
    connect(ui->ckdkqk, &QCheckBox::clicked, this, guarded([this] { ckdkqkClick(); }));
    connect(ui->RBCGDJDY, &QCheckBox::clicked, this, guarded([this](bool on) {
                IniFile ini;
                ini.writeBool(Sys, QStringLiteral("CGDJDY"), on);
            }));
    connect(ui->SBSure, &QPushButton::clicked, this, guarded([this] { SBSureClick(); }));
    // Closes without filling Collected or calling Commit; the staged lines are not touched here.
    connect(ui->But_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    IniFile ini;
    if (!ini.existedAtOpen())
        ini.writeBool(Sys, QStringLiteral("CGDJDY"), false);
}

// Defined here because the header only declares Ui::Fpljh, and unique_ptr needs the complete type
// to delete it.
TFpljh::~TFpljh() = default;

// Loads the form on each show made by the program. Spontaneous show events come from the window
// system, for example when a minimized window is restored; loading then would wipe the entry in
// progress.
void TFpljh::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

// The form takes no function keys: F5 and Esc named in the captions do nothing, and Esc does
// not close the window (the cancel button and the window frame do).
void TFpljh::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F5) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFpljh::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the supplier box lets its list be read again when it next opens.
    if (watched == ui->Com_Ghs && event->type() == QEvent::MouseButtonPress)
        ReloadSupplierList = true;
    // The goods of a line are changed through the entry above, never typed into the grid.
    if (watched == ui->DBGridEh2 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int column = ui->DBGridEh2->currentIndex().column();
        // Only printable characters are stopped. Arrow keys carry no text and Enter or Tab are not
        // printable, so moving about in the goods columns still works.
        if (column >= 1 && column <= 4 && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            ui::showMessage(QStringLiteral("如需编辑录入商品大类,商品名称,商品规格,商品编码,请在上方对应格子录入信息后进行\"增加\"或者\"修改\"操作"),
                            startup::programTitle(), this);
            ui->Com_number->setFocus();
            // True ends the handling of the key here, so the grid does not get to open an editor
            // with it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Picks the wording by the mode at the time of the call. Both literals are read as UTF-8, so the
// source has to stay in that encoding.
QString TFpljh::word(const char *purchase, const char *ret) const
{
    return QString::fromUtf8(returns() ? ret : purchase);
}

void TFpljh::setModeTexts()
{
    setWindowTitle(word("批量采购进货", "批量采购退货"));
    ui->labjhrq->setText(word("进货日期", "退货日期"));
    ui->labjhsl->setText(word("进货数量", "退货数量"));
    ui->labjhdj->setText(word("进货单价", "退货单价"));
    ui->labjhr->setText(word("进货人", "退货人"));
    ui->LYFJE->setText(word("已付金额:", "供货商退还金额:"));
    ui->LQKJE->setText(word("欠款金额:", "抵扣欠款:"));
    // The offset switch belongs to returns. In a purchase it is hidden, and the handlers test
    // returns() before they look at its state.
    ui->ckdkqk->setVisible(returns());
}

void TFpljh::reloadSuppliers()
{
    // Runs before each opening of the list, but queries only when the flag was set by a mouse
    // press in the box or by newSupplier.
    if (!ReloadSupplierList)
        return;
    ReloadSupplierList = false;
    QStringList names;
    QSqlQuery q = db::exec(QStringLiteral("SELECT Peocode FROM KhGHS WHERE PeoType = '2' ORDER BY Peocode"));
    while (q.next())
        names << q.value(0).toString();
    // Refilling would otherwise fire editTextChanged, and supplierChanged would replace the
    // entered price and split the totals anew although the supplier is the same.
    const QSignalBlocker block(ui->Com_Ghs);
    refillKeepingText(ui->Com_Ghs, names);
}

void TFpljh::FormShow()
{
    // While this is set, supplierChanged, totalChanged and paidChanged leave the amounts alone, so
    // the order in which the boxes are filled below does not make them recalculate each other.
    FormLoading = true;
    // Clears the flag on every way out, also when a database call throws; a flag left set would
    // switch the totals chain off for good.
    const auto done = qScopeGuard([this] { FormLoading = false; });
    setModeTexts();
    ui->posdjh->setText(BillNumber);
    NoNegativeStock = db::scalar(QStringLiteral("SELECT fkc FROM cjyhpwd LIMIT 1")).toInt() != 0;

    ui->Labkhqkje->clear();
    ui->Com_Ghs->setStyleSheet(QString());
    {
        const QSignalBlocker block(ui->Com_Ghs);
        ui->Com_Ghs->clear();
        ui->Com_Ghs->addItems(purchasing::supplierNames());
        ui->Com_Ghs->setCurrentIndex(-1);
        ui->Com_Ghs->setEditText(QString());
    }
    ui->Com_jhr->reload(OperatorName, LockHandler);

    ui->Com_productClass->clear();
    ui->Com_product->clear();
    // codeChanged does not look at FormLoading: emptying a filled code box clears the specs,
    // price, total, CurrentStock and the stock label. The hint text of Labkccg is therefore set
    // further down.
    ui->Com_number->setEditText(QString());
    ui->CEdit_productcount->setText(QStringLiteral("1"));
    ui->cEdit_Date->setDate(Clock::today());
    ui->memo_ck->clear();
    ui->cEdit_sum->clear();
    ui->cButton_del->setEnabled(false);
    ui->BtnEditCK->setEnabled(false);
    CurrentRowId.clear();
    ui->Labkccg->setText(QStringLiteral("输入商品编码自动显示库存数"));
    ui->Labkccg->setStyleSheet(QString());
    ui->EDZJE->clear();
    ui->Edhjje->clear();
    ui->edqkje->setText(QStringLiteral("0"));

    // Staging comes first, because reloadLines fills the grid from the lines staged under
    // BillNumber.
    if (EditMode)
        batchbill::stageStoredBill(BillNumber);
    reloadLines(EditMode);
    // The hint row is last, so an index above 0 means there is at least one real line.
    if (EditMode && placeholderRow() > 0) {
        ListGrid *grid = ui->DBGridEh2;
        // Return lines carry negative amounts while the boxes show magnitudes: a footer sum of
        // -120 is shown as 120.
        const double sign = returns() ? -1.0 : 1.0;
        setAmount(ui->EDZJE, sign * grid->footerSum(grid->column(QStringLiteral("合计"))));
        setAmount(ui->Edhjje, sign * grid->footerSum(grid->column(QStringLiteral("已付金额"))));
        setAmount(ui->edqkje, sign * grid->footerSum(grid->column(QStringLiteral("欠款金额"))));
    }
    if (EditMode) {
        ui->SBSure->setText(QStringLiteral("保存(F5)"));
        ui->Com_Ghs->setEditText(BillSupplier);
        ui->memo_ck->setText(BillRemark);
        // The first ten characters are the date, so a time after it is dropped. A text that gives
        // no date leaves today's date in the box.
        const QDate date = QDate::fromString(BillDate.left(10), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            ui->cEdit_Date->setDate(date);
    } else {
        ui->SBSure->setText(QStringLiteral("结帐(F5)"));
    }

    ui->Labkhqkje->clear();
    ui->Com_Ghs->setStyleSheet(QString());
    const QString supplier = ui->Com_Ghs->currentText().trimmed();
    // Reset first, so that a form shown again without a supplier does not keep the debt of its
    // last use. supplierChanged skipped its own debt lookup while loading, so it is made here.
    DebtBase = 0;
    if (!supplier.isEmpty()) {
        DebtBase = batchbill::supplierDebtOutside(supplier, BillNumber);
        if (DebtBase != 0)
            ShowBillDebt();
    }
    IniFile ini;
    ui->RBCGDJDY->setChecked(ini.readBool(Sys, QStringLiteral("CGDJDY"), false));
    if (EditMode) {
        // A stored bill decides the switch itself: any debt text other than "0" counts as an
        // offset. The saved setting zddkqk is the start value for new bills only.
        const bool offset = ui->edqkje->text() != QLatin1String("0");
        ui->ckdkqk->setChecked(offset);
        ui->ckdkqk->setText(offset ? QStringLiteral("自动抵扣欠款") : QStringLiteral("不抵扣欠款"));
    } else {
        ui->ckdkqk->setChecked(ini.readBool(Sys, QStringLiteral("zddkqk"), false));
    }
    ui->Com_number->setFocus();
}

// ---- amounts ------------------------------------------------------------------------------

std::optional<double> TFpljh::typedAmount(const QLineEdit *edit) const
{
    // The purchase side keeps its amounts to six decimals; a stored one left as shown stays as
    // it is stored, whatever its decimals.
    return purchasing::boxAmount(edit, Numbers::PurchaseDecimals);
}

// Uses the same number of decimals as typedAmount, so the message fits the check that failed.
QString TFpljh::amountRefusal(const QLineEdit *edit, const QString &wrong) const
{
    return Numbers::amountRefusal(edit->text(), wrong, Numbers::PurchaseDecimals);
}

void TFpljh::setAmount(QLineEdit *edit, double value)
{
    // A sum beyond what the type holds (a total typed far beyond the rule) is shown as it is;
    // OK refuses it.
    edit->setText(Money6::holds(value) ? Money6::fromDouble(value).toText() : Numbers::plainText(value));
}

// ---- supplier -----------------------------------------------------------------------------

void TFpljh::supplierChanged()
{
    // A typed or chosen name cancels the pending reread. newSupplier therefore sets the flag and
    // refills the list before it sets the name.
    ReloadSupplierList = false;
    const QString supplier = ui->Com_Ghs->currentText().trimmed();
    if (!FormLoading && !supplier.isEmpty()) {
        DebtBase = batchbill::supplierDebtOutside(supplier, BillNumber);
        if (returns()) {
            if (ui->ckdkqk->isChecked()) {
                ApplyReturnOffset(DebtBase);
            } else {
                // The refund is written first: its change runs paidChanged, which writes edqkje
                // too, and the "0" after it has the last word.
                ui->Edhjje->setText(ui->EDZJE->text());
                ui->edqkje->setText(QStringLiteral("0"));
            }
        }
        ShowBillDebt();
    }
    // The entered goods at this supplier's last purchase price.
    const QString code = ui->Com_number->currentText().trimmed();
    // Reached with an empty supplier as well; only a missing goods code or loading stops the price
    // lookup.
    if (FormLoading || code.isEmpty())
        return;
    const std::optional<double> price = purchasing::lastPurchasePrice(code, ui->Com_model->currentText().trimmed(), supplier);
    // No earlier price clears the box, so the price of the previous supplier does not stay behind.
    // setText sends no textEdited, hence the direct call of amountChanged.
    ui->CEdit_productmoney->setText(price ? Numbers::plainText(*price) : QString());
    amountChanged();
}

void TFpljh::newSupplier()
{
    const std::optional<QString> name = TFrmWLDW::addPartner(partners::Supplier, OperatorName);
    if (!name)
        return;
    // Without the flag reloadSuppliers returns at once. The name is set after the refill, which
    // keeps the text the box had; setting it runs supplierChanged.
    ReloadSupplierList = true;
    reloadSuppliers();
    ui->Com_Ghs->setEditText(name->trimmed());
}

// ---- totals -------------------------------------------------------------------------------

void TFpljh::ApplyReturnOffset(double debt)
{
    // An empty total counts as 0. Writing it fires totalChanged, which may call this method once
    // more; that inner call finds the "0" and goes no deeper.
    if (ui->EDZJE->text().trimmed().isEmpty())
        ui->EDZJE->setText(QStringLiteral("0"));
    const std::optional<double> total = typedAmount(ui->EDZJE);
    if (!total)
        return;
    const batchbill::ReturnSplit split = batchbill::applyReturnOffset(*total, debt);
    // Order matters: a changed refund runs paidChanged, which puts its own figure into edqkje, and
    // the next line replaces it with the offset of the split.
    ui->Edhjje->setText(Numbers::plainText(split.refund));
    ui->edqkje->setText(Numbers::plainText(split.offset));
}

void TFpljh::totalChanged()
{
    if (FormLoading)
        return;
    // In a purchase the paid amount follows the total as text, so any smaller payment has to be
    // typed after the total is final. The debt then comes from paidChanged.
    if (!returns()) {
        ui->Edhjje->setText(ui->EDZJE->text());
    } else if (ui->ckdkqk->isChecked()) {
        ApplyReturnOffset(DebtBase);
    } else {
        ui->Edhjje->setText(ui->EDZJE->text());
        ui->edqkje->setText(QStringLiteral("0"));
    }
    ShowBillDebt();
}

void TFpljh::paidChanged()
{
    if (FormLoading)
        return;
    const std::optional<double> total = typedAmount(ui->EDZJE), paid = typedAmount(ui->Edhjje);
    // While either box holds no readable amount, as in the middle of typing, the debt keeps its
    // last value.
    if (total && paid)
        ui->edqkje->setText(Numbers::plainText(batchbill::debtOf(*total, *paid)));
    ShowBillDebt();
}

void TFpljh::ckdkqkClick()
{
    const bool on = ui->ckdkqk->isChecked();
    IniFile ini;
    ini.writeBool(Sys, QStringLiteral("zddkqk"), on);
    ui->ckdkqk->setText(on ? QStringLiteral("自动抵扣欠款") : QStringLiteral("不抵扣欠款"));
    // With an empty box there is nothing to split yet; the choice is saved and used at the next
    // change of the total.
    if (ui->Edhjje->text().isEmpty() || ui->EDZJE->text().isEmpty())
        return;
    if (on) {
        ApplyReturnOffset(DebtBase);
    } else {
        ui->Edhjje->setText(ui->EDZJE->text());
        ui->edqkje->setText(QStringLiteral("0"));
    }
}

void TFpljh::ShowBillDebt()
{
    ui->Com_Ghs->setStyleSheet(QStringLiteral("QComboBox { color: red; }"));
    // An unreadable debt text counts as 0 for the label.
    const double billDebt = Numbers::parse(ui->edqkje->text()).value_or(0.0);
    // debtLabel may part its lines with a carriage return; the label needs a line feed to break
    // there.
    ui->Labkhqkje->setText(batchbill::debtLabel(returns(), DebtBase, billDebt).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

// ---- OK -----------------------------------------------------------------------------------

void TFpljh::SBSureClick()
{
    // Each check below tells the first problem it finds and returns, leaving the form open. Row 0
    // being the hint row means that no goods were entered.
    if (placeholderRow() == 0) {
        ui::showMessage(QStringLiteral("您尚未选择商品,请重新录入"), QString(), this);
        return;
    }
    const std::optional<double> total = typedAmount(ui->EDZJE);
    if (!total) {
        ui::showMessage(amountRefusal(ui->EDZJE, QStringLiteral("总金额输入有误,应为数字！")), QString(), this);
        ui->EDZJE->setFocus();
        return;
    }
    const std::optional<double> paid = typedAmount(ui->Edhjje);
    if (!paid) {
        ui::showMessage(amountRefusal(ui->Edhjje, word("已付金额输入有误,应为数字！", "供货商退还金额输入有误,应为数字！")), QString(), this);
        ui->Edhjje->setFocus();
        return;
    }
    // Both boxes hold magnitudes, also for a return, so one comparison serves both modes. Past
    // this point paid is equal to or below total.
    if (*paid > *total) {
        ui::showMessage(QStringLiteral("您录入的已付金额") + ui->Edhjje->text() + QStringLiteral("大于总金额") + ui->EDZJE->text()
                            + QStringLiteral(",请重新录入"),
                        QString(), this);
        return;
    }
    const QString offset = ui->edqkje->text().trimmed();
    // The offset against the earlier debt as stored, compared exactly.
    if (returns() && !offset.isEmpty() && offset != QLatin1String("0")
        && ExactAmount::fromText(offset).value_or(ExactAmount()) > ExactAmount::fromDouble(DebtBase)) {
        // Either answer ends this OK. After a yes the new refund runs paidChanged, which works out
        // edqkje again, and the operator confirms the corrected figures with another OK.
        if (ui::ask(QStringLiteral("提示:本单的抵扣欠款") + offset + QStringLiteral("大于该供货商的往期欠款")
                        + Numbers::plainText(DebtBase)
                        + QStringLiteral(",是否让系统将自动产生正确的供货商退还金额和抵扣欠款"),
                    QString(), this))
            ui->Edhjje->setText(Numbers::plainText(batchbill::applyReturnOffset(*total, DebtBase).refund));
        return;
    }

    // Stops before the hint row, which must not reach the bill.
    QList<batchbill::Line> lines;
    QList<double> totals;
    for (int row = 0; row < placeholderRow(); ++row) {
        lines << lineAt(row);
        totals << lines.back().total;
    }
    // A typed total below the sum of the lines is spread onto them; no result means it is above
    // that sum. The sum of a return is negative, hence the fabs in the message.
    const std::optional<QList<double>> cut = batchbill::cutToTypedTotal(totals, *total, returns());
    if (!cut) {
        ui::showMessage(QStringLiteral("您录入的总金额") + ui->EDZJE->text().trimmed() + QStringLiteral("不能大于实际该付合计金额")
                            + Numbers::plainText(std::fabs(linesTotal())) + QStringLiteral("，请重新输入总金额"),
                        QString(), this);
        return;
    }
    // Changes the collected copies only; the staged lines and the grid keep their totals if the
    // commit fails.
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].total = cut->at(i);

    PartlyPaid = *paid < *total;
    // Starts from an empty bill, so nothing from an earlier failed attempt stays in it.
    Collected = batchbill::Bill{};
    Collected.number = BillNumber;
    Collected.returns = returns();
    Collected.edit = EditMode;
    Collected.lines = lines;
    Collected.paid = *paid;
    Collected.partlyPaid = PartlyPaid;
    Collected.supplier = ui->Com_Ghs->currentText().trimmed();
    Collected.note = ui->memo_ck->text().trimmed();
    // Without a Commit the form just closes and leaves the bill in Collected for the opener to
    // read.
    if (Commit) {
        try {
            Commit(Collected);
        } catch (const std::exception &e) {
            // The cause goes to the log, the operator gets the general message. The return skips
            // accept(), so the entry stays for another try.
            qWarning("batch bill commit: %s", e.what());
            ui::showMessage(QStringLiteral("数据处理失败！"), QString(), this);
            return;
        }
    }
    accept();
}
