/*
 * Carries journal entries between the entry boxes, the ledger functions and the list grid. A click
 * on a list row fills the boxes and puts the row's ID into the main window's CurrentRowId, which
 * the edit and delete handlers read later; loading a list clears it again through releaseRow. The
 * flag m_grouped tells whether the grid holds entries or sums per item, and it must be set with
 * each load, since row clicks and deletion depend on it. Saving a new entry sets up the whole page
 * again, while editing and deleting update the grid in place and run the summary's query again.
 */
#include "sales/ledgerpage.h"
#include "ui_ledgerpage.h"

#include "core/OLEExpExcel.h"
#include "core/tillwick.h"
#include "goods/Uwldw.h"
#include "goods/amountkeys.h"
#include "goods/partners.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "sales/Uhdlx.h"
#include "sales/Uhdmc.h"
#include "sales/activityitems.h"
#include "sales/businesssummarypanel.h"
#include "sales/ledger.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/storednumber.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QButtonGroup>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString NoRightShort = QStringLiteral("您无此权限。");
const QString ItemHint = QStringLiteral("新增或选择活动名点右边放大镜");

// Replaces the list but keeps the text in an editable box. Adding items to an empty QComboBox
// selects the first one, so the index is reset before the text is put back. Signals are blocked so
// that the steps in between do not reach connected slots.
void refill(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// A box whose list narrows to the entries that contain what is typed.
void completeByContents(QComboBox *box)
{
    // The box must be editable, because QComboBox has a completer only then. NoInsert keeps Enter
    // from adding the typed text to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->completer()->setFilterMode(Qt::MatchContains);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
}

}

LedgerPage *LedgerPage::of(TFrm_shopmanage &main) { return main.findChild<LedgerPage *>(QStringLiteral("LedgerPage")); }

LedgerPage::LedgerPage(TFrm_shopmanage &main, QWidget &page) : QWidget(&page), ui(std::make_unique<Ui::LedgerPage>()), m_main(main)
{
    ui->setupUi(this);
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    // The first pane takes the extra space when the page grows; the second keeps its size.
    ui->splitterLedger->setStretchFactor(0, 1);
    ui->splitterLedger->setStretchFactor(1, 0);

    // The texts take no more than the journal holds.
    ui->ComHdmc->lineEdit()->setMaxLength(ledger::ItemLength);
    ui->ComHdmc->lineEdit()->setPlaceholderText(ItemHint);
    // A counterpart becomes a partner: it takes what a partner's short name holds, and a
    // longer paste (or an amount pasted longer than its box) is refused, not cut.
    textlimit::refuseLongPastes(ui->comwldw->lineEdit(), textlimit::tooLong(QStringLiteral("往来单位"), ledger::PartnerLength),
                                ledger::PartnerLength);
    textlimit::refuseLongPastes(ui->SZje, QStringLiteral("金额有误,应为数字！"));
    ui->szjsr->lineEdit()->setMaxLength(ledger::HandlerLength);
    completeByContents(ui->ComHdmc);
    completeByContents(ui->comwldw);
    AmountKeys::install(ui->SZje);
    ui->Panelsz->hide();
    // The minimum width is that of six characters in the box's own font, plus 40 pixels.
    ui->Comjsr1->setMinimumWidth(ui->Comjsr1->fontMetrics().horizontalAdvance(QStringLiteral("超级用户超级")) + 40);
    // The numbers are column positions in ledger::ListColumns, from 1 for 日期 to 6 for 备注. Column
    // 0, the ID, gets no width because layOutDetail hides it.
    ui->DBGridEh6->setDefaultWidths({{1, 150}, {2, 200}, {3, 200}, {4, 120}, {5, 120}, {6, 150}});

    // Enter in the item box goes on to the counterpart, in the amount box to the handler.
    ui->ComHdmc->lineEdit()->installEventFilter(this);
    ui->SZje->installEventFilter(this);

    // Every message of the journal is captioned "提示", its handlers' errors too (a month typed
    // wrong in the search, a failed write).
    const auto journal = [](auto fn) { return guardedAs(ui::defaultCaption(), std::move(fn)); };
    connect(ui->szADDbtn, &QPushButton::clicked, this, journal([this] { szADDbtnClick(); }));
    connect(ui->szeditbtn, &QPushButton::clicked, this, journal([this] { szeditbtnClick(); }));
    connect(ui->szdelbtn, &QPushButton::clicked, this, journal([this] { szdelbtnClick(); }));
    connect(ui->szfindbtn, &QPushButton::clicked, this, journal([this] { szfindbtnClick(); }));
    connect(ui->szallbtn, &QPushButton::clicked, this, journal([this] { szallbtnClick(); }));
    connect(ui->szprintbtn, &QPushButton::clicked, this, journal([this] { szprintbtnClick(); }));
    connect(ui->szexcelbtn, &QPushButton::clicked, this, journal([this] { szexcelbtnClick(); }));
    connect(ui->spSkinButton8, &QPushButton::clicked, this, journal([this] { spSkinButton8Click(); }));
    connect(ui->spSkinButton14, &QPushButton::clicked, this, journal([this] { szallbtnClick(); }));
    connect(ui->spSkinButton4, &QPushButton::clicked, ui->Panelsz, &QWidget::hide);
    connect(ui->spSkinSpeedButton3, &QPushButton::clicked, this, journal([this] { spSkinSpeedButton3Click(); }));
    connect(ui->BTADDWLDW, &QPushButton::clicked, this, journal([this] { BTADDWLDWClick(); }));
    connect(ui->WLDWGL, &QPushButton::clicked, this, journal([this] { m_main.trigger(QStringLiteral("MenuwldwClick")); }));
    ui->WLDWGL->setEnabled(m_main.available(QStringLiteral("MenuwldwClick")));
    connect(ui->DBGridEh6, &ListGrid::rowClicked, this, journal([this](int row) { rowClick(row); }));
    // A change of choice toggles two buttons, the one left and the one taken, so the rule runs
    // twice. It only reads the buttons' states, and the last run sees the final ones.
    for (QRadioButton *b : {ui->RBSZZL_0, ui->RBSZZL_1, ui->RBSZZL_2, ui->RBSZZL_3, ui->RBSZZL_4})
        connect(b, &QRadioButton::toggled, this, [this] { applyKindRule(); });
    // Without the right to change entries the buttons stay grey.
    if (m_main.NoEditDelete) {
        ui->szeditbtn->setEnabled(false);
        ui->szdelbtn->setEnabled(false);
    }
}

// Defined here, where Ui::LedgerPage is a complete type, as unique_ptr needs in order to delete
// it.
LedgerPage::~LedgerPage() = default;

BusinessSummaryPanel &LedgerPage::summary() const { return *ui->summary; }

// An empty result means no restriction; both the full list and the search take their owner from
// here.
QString LedgerPage::ownerFilter() const { return m_main.OwnRecordsOnly ? m_main.OperatorName : QString(); }

bool LedgerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true ends the
        // handling, so the box itself does not see the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->ComHdmc->lineEdit()) {
                ui->comwldw->setFocus();
                return true;
            }
            if (watched == ui->SZje) {
                ui->szjsr->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- page set-up -----------------------------------------------------------------------------

void LedgerPage::fillItemBoxes()
{
    const QStringList items = activityitems::pickTexts();
    refill(ui->ComHdmc, items);
    refill(ui->Comcxhdmc, items);
    refill(ui->Comhdlb, activityitems::typesInUse());
}

void LedgerPage::fillCounterparts() { refill(ui->comwldw, ledger::counterparts()); }

void LedgerPage::resetEntry()
{
    // The refills keep the item and counterpart texts. The page set-up empties the item box itself
    // afterwards, so the counterpart last typed stays for the next entry.
    fillCounterparts();
    fillItemBoxes();
    ui->szjsr->reload(m_main.OperatorName, m_main.LockHandler);
    ui->SZje->setText(QStringLiteral("0"));
    ui->SZDate->setDate(Clock::today());
    ui->szmm->clear();
}

void LedgerPage::spSkinTabSheet8Show()
{
    // Runs after a saved entry too, so the list is loaded afresh, without an earlier search. The
    // item text is cleared only after resetEntry, whose refill would keep it.
    m_main.clearcolumns();
    resetEntry();
    szallbtnClick();
    ui->summary->pageShow();
    ui->ComHdmc->setEditText(QString());
    ui->Panelsz->hide();
}

void LedgerPage::releaseRow()
{
    // No entry counts as chosen until the next rowClick. The empty CurrentRowId also stops the
    // edit and delete handlers if they are called without their buttons.
    ui->szeditbtn->setEnabled(false);
    ui->szdelbtn->setEnabled(false);
    m_main.CurrentRowId.clear();
}

void LedgerPage::layOutDetail()
{
    ListGrid *grid = ui->DBGridEh6;
    // The ID is hidden but stays in the grid, since refreshing, finding and deleting rows go by
    // it.
    grid->setColumnHidden(0, true);
    grid->applyDefaultWidths();
    grid->clearFooter();
    if (grid->hasRows()) {
        grid->setFooterText(1, QStringLiteral("合计"));
        // Column 4 holds the stored amounts, so the footer shows the balance: an income of 100 and
        // an expense of 30 give 70.
        grid->setFooterSum(4);
        grid->setSortMarker(6, Qt::DescendingOrder);
    }
}

void LedgerPage::szallbtnClick()
{
    const SqlCondition where = ledger::ownRecords(ownerFilter());
    ui->DBGridEh6->load(ledger::listStatement(where), where.values);
    // Must be cleared along with the load, or rowClick would go on ignoring the entries now shown.
    m_grouped = false;
    layOutDetail();
    ui->RBmx_0->setChecked(true);
    releaseRow();
    ui->Panelsz->hide();
}

// ---- entries -----------------------------------------------------------------------------------

namespace {

ledger::Entry typedEntry(const Ui::LedgerPage &f)
{
    // The values go into ledger::Entry by position. The first three are all texts, so the compiler
    // would not notice if two of them were swapped.
    return {f.ComHdmc->currentText(), f.comwldw->currentText(), f.szjsr->currentText(), f.SZDate->date(), f.SZje->text(), f.szmm->text(),
            storednumber::unchanged(f.SZje)};
}

}

void LedgerPage::szADDbtnClick()
{
    const ledger::Entry entry = typedEntry(*ui);
    try {
        ledger::checkEntry(entry); // its message under the page's caption, before anything changes
        ledger::add(entry);
    } catch (const AppError &e) {
        ui::showMessage(e.text(), QString(), this);
        // The boxes keep what was typed, so the operator can correct it and try again.
        return;
    }
    ui::showMessage(QStringLiteral("登记成功！"), QString(), this);
    spSkinTabSheet8Show();
    ui->RBmx_0->setChecked(true);
}

void LedgerPage::szeditbtnClick()
{
    // The right is tested here as well as on the button, because the handler can also be called
    // directly.
    if (m_main.NoEditDelete) {
        ui->szeditbtn->setEnabled(false);
        ui::showMessage(NoRightShort, QString(), this);
        return;
    }
    if (m_main.CurrentRowId.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), this);
        return;
    }
    const ledger::Entry entry = typedEntry(*ui);
    // The entry clicked last, whatever the list shows now.
    const qint64 id = m_main.CurrentRowId.toLongLong();
    try {
        // The update makes the same check through prepared, so the rule also holds for callers
        // other than this page.
        ledger::checkEntry(entry);
        ledger::update(id, entry);
    } catch (const AppError &e) {
        ui::showMessage(e.text(), QString(), this);
        return;
    }
    // The update may have added a new partner, which the counterpart list must now offer.
    fillCounterparts();
    ui::showMessage(QStringLiteral("修改成功！"), QString(), this);
    if (!m_grouped) {
        // Only the edited row is read again, so a search result stays in place. The layout is then
        // redone because the footer's sum may have changed. Grouped rows carry no ID, so there is
        // nothing to refresh among them.
        ui->DBGridEh6->refreshRow(QStringLiteral("ID"), id);
        layOutDetail();
    }
    ui->summary->runQuery();
}

void LedgerPage::szdelbtnClick()
{
    if (m_main.NoEditDelete) {
        ui->szdelbtn->setEnabled(false);
        ui::showMessage(NoRightShort, QString(), this);
        return;
    }
    // A grouped row stands for a sum over entries and has no ID to delete by.
    if (m_main.CurrentRowId.isEmpty() || m_grouped) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), this);
        return;
    }
    ListGrid *grid = ui->DBGridEh6;
    // Selected rows take precedence. With none selected, the entry clicked last is deleted,
    // provided the list still shows it; a negative result from rowOf counts as not found.
    QList<int> rows = grid->selectedRowNumbers();
    if (rows.isEmpty())
        if (const int clicked = grid->rowOf(QStringLiteral("ID"), m_main.CurrentRowId.toLongLong()); clicked >= 0)
            rows << clicked;
    if (rows.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), this);
        return;
    }
    // Asked once the rows are settled, because the question is built from their number.
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return;
    // The IDs are collected while the row numbers still match the grid; after the removal below
    // the same numbers would point to other rows.
    QList<qint64> ids;
    for (const QVariant &id : grid->listModel()->values(rows, grid->column(QStringLiteral("ID"))))
        ids << id.toLongLong();
    try {
        ledger::remove(ids);
    } catch (const AppError &e) {
        ui::showMessage(e.text(), QString(), this);
        return;
    }
    // The grid follows the table: its rows go only after the delete has succeeded. A failure
    // leaves the handler earlier, with the list unchanged.
    grid->listModel()->removeRowNumbers(rows);
    layOutDetail();
    // The entry in CurrentRowId may be among those deleted, so it must not stay available for
    // editing.
    releaseRow();
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
    ui->summary->runQuery();
}

void LedgerPage::rowClick(int row)
{
    if (m_grouped)
        return;
    ListGrid *grid = ui->DBGridEh6;
    if (row < 0 || row >= grid->rowCount())
        return;
    // Read first because the item decides how the amount is shown: -50 stored under an item with
    // "支出" appears in the box as 50.
    const QString item = grid->value(row, QStringLiteral("活动名称")).toString();
    ui->ComHdmc->setEditText(item);
    ui->comwldw->setEditText(grid->value(row, QStringLiteral("往来单位")).toString());
    ui->szjsr->setEditText(grid->value(row, QStringLiteral("经手人")).toString());
    // Ten characters cover the date part, so a time after it does no harm. If no valid date
    // results, the date box keeps its earlier value.
    const QDate date = QDate::fromString(grid->value(row, QStringLiteral("日期")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        ui->SZDate->setDate(date);
    // Kept with its box: an edit that leaves it writes it back as stored, whatever its decimals.
    storednumber::show(ui->SZje, ledger::shownAmount(item, grid->value(row, QStringLiteral("金额")).toDouble()));
    ui->szmm->setText(grid->value(row, QStringLiteral("备注")).toString());
    ui->szeditbtn->setEnabled(!m_main.NoEditDelete);
    ui->szdelbtn->setEnabled(!m_main.NoEditDelete);
    // From here on editing and deleting refer to this entry, even if the operator changes the
    // texts in the boxes.
    m_main.CurrentRowId = grid->value(row, QStringLiteral("ID")).toString();
}

// ---- search ------------------------------------------------------------------------------------

void LedgerPage::applyKindRule()
{
    // An item or type search offers its own box and hides the choice between entries and sums,
    // because spSkinButton8Click lists entries for these two kinds.
    const bool item = ui->RBSZZL_3->isChecked();
    const bool type = ui->RBSZZL_4->isChecked();
    ui->LabCxhdmc->setVisible(item);
    ui->Comcxhdmc->setVisible(item);
    ui->LabHdlb->setVisible(type);
    ui->Comhdlb->setVisible(type);
    ui->RBmx->setVisible(!item && !type);
}

void LedgerPage::szfindbtnClick()
{
    // With the panel already open, a second click leaves the choices made in it alone.
    if (ui->Panelsz->isVisible())
        return;
    ui->Comjsr1->reload();
    // The handler box is fixed to the operator, but its text is only matched as part of a name.
    // The exact match comes from ownerName in the search.
    if (m_main.OwnRecordsOnly) {
        ui->Comjsr1->setEditText(m_main.OperatorName);
        ui->Comjsr1->setEnabled(false);
    }
    applyKindRule();
    refill(ui->Comwldw1, ledger::counterpartsWithJournal());
    ui->Panelsz->show();
}

void LedgerPage::spSkinButton8Click()
{
    PeriodFilter *time = ui->timeFiltersz;
    const period::DateRange range = time->range(); // a wrong month or year is told here
    ledger::Search s;
    s.range = range;
    s.counterpart = ui->Comwldw1->currentText();
    s.handler = ui->Comjsr1->currentText();
    // With none of the four tested buttons checked, the search takes income and expense together.
    s.kind = ui->RBSZZL_0->isChecked()   ? ledger::Kind::Income
             : ui->RBSZZL_1->isChecked() ? ledger::Kind::Expense
             : ui->RBSZZL_3->isChecked() ? ledger::Kind::Item
             : ui->RBSZZL_4->isChecked() ? ledger::Kind::Type
                                         : ledger::Kind::Both;
    s.item = ui->Comcxhdmc->currentText();
    s.type = ui->Comhdlb->currentText();
    s.ownerName = ownerFilter();
    const SqlCondition where = ledger::searchCondition(s);
    ListGrid *grid = ui->DBGridEh6;
    // The kind is tested too, because RBmx_1 may still be checked from before while its choice is
    // hidden.
    const bool groups = s.kind != ledger::Kind::Item && s.kind != ledger::Kind::Type && ui->RBmx_1->isChecked();
    if (groups) {
        grid->load(ledger::groupedStatement(where), where.values);
        m_grouped = true;
        // The sum's title names the period.
        QString caption;
        // A search over May gives "5月金额" and one over all time just "金额". The month is named
        // without its year.
        switch (time->kind()) {
        case period::Kind::Day:
            caption = time->day().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case period::Kind::Month:
            caption = QString::number(range.first.month()) + QStringLiteral("月");
            break;
        case period::Kind::Year:
            caption = QString::number(range.first.year()) + QStringLiteral("年");
            break;
        case period::Kind::Range:
            caption = time->from().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") + time->to().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case period::Kind::All:
            break;
        }
        grid->setTitle(1, caption + QStringLiteral("金额"));
        // These widths fit the two columns of the sums: the item in 0 and its total in 1.
        grid->setDefaultWidths({{0, 350}, {1, 200}});
        grid->applyDefaultWidths();
        grid->clearFooter();
        if (grid->hasRows()) {
            grid->setFooterText(0, QStringLiteral("合计"));
            grid->setFooterSum(1);
            grid->setSortMarker(1, Qt::DescendingOrder);
        }
        // Puts the widths for entries back as the default without applying them, so the sums keep
        // theirs until the next layOutDetail.
        grid->setDefaultWidths({{1, 150}, {2, 200}, {3, 200}, {4, 120}, {5, 120}, {6, 150}});
    } else {
        grid->load(ledger::listStatement(where), where.values);
        m_grouped = false;
        layOutDetail();
    }
    releaseRow();
    ui->Panelsz->hide();
}

// ---- items, counterparts -----------------------------------------------------------------------

void LedgerPage::spSkinSpeedButton3Click()
{
    TFrmHdlx::editor(); // the item editor exists before the item window
    TFrmHdlx &items = instances::get<TFrmHdlx>();
    items.SelectMode = true;
    ui::runModal(items);
    // The type becomes part of the item text, as in "name(type)". It can therefore decide the
    // sign: a type containing "支出" makes the entry an expense. Without a pick the typed text
    // stays.
    if (!items.PickedName.isEmpty())
        ui->ComHdmc->setEditText(items.PickedName + QLatin1Char('(') + items.PickedType + QLatin1Char(')'));
    // Refilled even without a pick, because the items may have been changed in the window.
    fillItemBoxes();
    if (ui->Comcxhdmc->count() > 0)
        ui->Comcxhdmc->setCurrentIndex(0);
}

void LedgerPage::BTADDWLDWClick()
{
    const std::optional<QString> name = TFrmWLDW::addPartner(partners::Counterpart, m_main.OperatorName);
    // Without a name the list and the typed counterpart stay as they were.
    if (!name)
        return;
    fillCounterparts();
    ui->comwldw->setEditText(*name);
}

// ---- print, export -----------------------------------------------------------------------------

void LedgerPage::szprintbtnClick()
{
    IniFile ini;
    // The document is built from the grid, so it follows the last search or grouping. The two
    // heading lines and the first line after the table come from the settings, read anew for each
    // print.
    tableprint::Document doc = ui->DBGridEh6->printDocument(QStringLiteral("经营收支清单"));
    doc.headerLeft.clear();
    doc.headerFontSize = 12;
    doc.headerCentre = QStringList{ini.readString(QStringLiteral("Sys"), QStringLiteral("top1")),
                                   ini.readString(QStringLiteral("Sys"), QStringLiteral("top2"))};
    doc.textBefore.clear();
    doc.textAfter = QStringList{ini.readString(QStringLiteral("Sys"), QStringLiteral("top3")), tableprint::printDateLine()};
    ListGrid::preview(doc, this);
}

void LedgerPage::szexcelbtnClick()
{
    // The right is tested before the export starts, so a refused operator gets only the message.
    if (m_main.NoExcelExport) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    TOLEExcel::exportGrid(*ui->DBGridEh6, QStringLiteral("经营收支清单"));
}
