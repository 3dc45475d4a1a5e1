/*
 * Runs the bill tab of the consumption window: a member's bills in one grid and the lines of the
 * current bill in another, with period menu, deletion and prints. A period goes through
 * periodClick and LoadMemberBills into the bill grid, then showFooters selects the first row and
 * DBGridEh1CellClick loads its lines. m_linesOf remembers whose lines are shown, and clearing it
 * forces them to be read again. After bills were written, billsWritten either refreshes just those
 * rows or loads the list anew, depending on m_checked, m_titleSorted and the statement in the
 * grid.
 */
#include "checkout/memberbillspage.h"

#include "ui_huiyuanxf.h"
#include "ui_memberbillspage.h"

#include "checkout/UJMCSSZ.h"
#include "checkout/billprint.h"
#include "checkout/billwatch.h"
#include "checkout/huiyuanxf.h"
#include "checkout/memberbills.h"
#include "members/datafailure.h"
#include "platform/clock.h"
#include "platform/dbcursor.h"
#include "platform/settings.h"
#include "widgets/groupedheader.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QAction>
#include <QMenu>

namespace {

const QString Sys = QStringLiteral("Sys");

// Width of each column after a load (at least; longer texts widen it).
const QMap<int, int> BillWidths = {{1, 90}, {2, 70}, {3, 28}, {4, 35}, {5, 32},  {6, 32},  {7, 32},
                                   {8, 32}, {9, 32}, {10, 32}, {11, 32}, {12, 32}, {13, 32}, {14, 50}, {15, 50}};
const QMap<int, int> LineWidths = {{1, 95}, {2, 95}, {3, 70}, {4, 80}, {5, 45}, {6, 45}, {7, 46}, {8, 45}, {9, 50}};
// Positions in the bill statement: 3 is 积分 and 13 is 银行, the same eleven columns in the same order
// as SummedColumns, so that kept totals land under the right titles.
constexpr int FirstSummed = 3, LastSummed = 13, FirstHiddenBillColumn = 16;

QList<int> billSums()
{
    QList<int> out;
    for (int c = FirstSummed; c <= LastSummed; ++c)
        out << c;
    return out;
}

}

MemberBillsPage::MemberBillsPage(TFrmhyxfmain &window, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MemberBillsPage>()), m_window(window)
{
    ui->setupUi(this);
    ui->splitterBills->setStretchFactor(0, 3);
    ui->splitterBills->setStretchFactor(1, 2);
    // The page is the context object, so these connections end with it, including those to buttons
    // that belong to the window.
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, datafailure::guarded(&m_window, handler));
    };

    // Two-level titles over the scan columns.
    ListGrid *bills = ui->DBGridEh1;
    // (The grid sorts on its title clicks and shows the marker with this header as with its own.)
    auto *header = new GroupedHeader(bills);
    bills->setHorizontalHeader(header);
    header->setDefaultAlignment(Qt::AlignCenter);
    // Both signals carry three ints, so one loop can connect them.
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(header, signal, bills, [bills] {
            for (QWidget *child : bills->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                child->update();
        });

    // The period menu of "全部记录".
    auto *periods = new QMenu(ui->But_findall1);
    periods->setObjectName(QStringLiteral("POPXSJL"));
    // The order must match PeriodItem, because the index is handed to periodClick as it is: entry
    // 3, 本年记录, is ThisYear.
    const std::pair<const char *, const char *> entries[] = {{"qbxsjl", "全部记录"}, {"jrxsjl", "今日记录"}, {"byxsjl", "本月记录"},
                                                             {"bnxsjl", "本年记录"}, {"syxsjl", "上月记录"}, {"qnxsjl", "去年记录"},
                                                             {"xsmrfw", "设置界面默认显示记录范围"}};
    for (int i = 0; i < int(std::size(entries)); ++i) {
        QAction *a = addAction(periods, entries[i].first, QString::fromUtf8(entries[i].second));
        // The first six entries can carry the mark; the last one opens a dialog and is no period.
        a->setCheckable(i < memberbills::PeriodCount);
        // Qt has already flipped the clicked action's check when triggered arrives, so the old
        // mark is restored before the period loads.
        on(a, &QAction::triggered, [this, i] {
            checkPeriod(m_checked); // a choice from the menu does not move the mark
            periodClick(i);
        });
        m_periods << a;
    }
    ui->But_findall1->setMenu(periods);
    // A click on the button itself lists all bills and, like a menu choice, leaves the mark on the
    // default period.
    on(ui->But_findall1, &QToolButton::clicked, [this] { periodClick(memberbills::All); });

    // The print button's menu and the bill list's own menu.
    const auto &w = window.form();
    auto *printMenu = new QMenu(ui->btdy);
    on(addAction(printMenu, "MenuItem1", QStringLiteral("补打销售单")), &QAction::triggered, [this] { MenuItem3Click(); });
    on(addAction(printMenu, "MenuItem7", QStringLiteral("批量打印该会员所有消费清单")), &QAction::triggered, [this] { N3Click(); });
    on(addAction(printMenu, "N4", QStringLiteral("批量打印所有会员所有消费清单")), &QAction::triggered, [this] { N4Click(); });
    connect(addAction(printMenu, "MenuItemDysz", QStringLiteral("打印信息等设置")), &QAction::triggered, w.BtnDYYJSZ, &QAbstractButton::click);
    ui->btdy->setMenu(printMenu);

    on(addAction(bills, "MenuItem3", QStringLiteral("补打小票")), &QAction::triggered, [this] { MenuItem3Click(); });
    on(addAction(bills, "N3", QStringLiteral("批量打印该会员所有消费清单")), &QAction::triggered, [this] { N3Click(); });
    // The commands of the buttons, which keep their rights and a disabled button's silence.
    connect(addAction(bills, "MenuItemAddxf", QStringLiteral("增加消费")), &QAction::triggered, w.btnaddxf, &QAbstractButton::click);
    connect(addAction(bills, "MenuItemEditxf", QStringLiteral("修改消费")), &QAction::triggered, w.Btneditxf, &QAbstractButton::click);
    connect(addAction(bills, "MenuItemDelxf", QStringLiteral("删除消费")), &QAction::triggered, w.Btndelxf, &QAbstractButton::click);

    on(w.Btndelxf, &QPushButton::clicked, [this] { BtndelxfClick(); });
    // Follows the current row when it moves by keyboard or by code; rowClicked below adds clicks
    // on a row that is already current. One click may cause both calls, and m_linesOf keeps the
    // second from querying again. The connection is to the grid's present selection model, so
    // giving the grid another model later would lose it.
    connect(bills->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            datafailure::guarded(&m_window, [this] { DBGridEh1CellClick(); }));
    on(bills, &ListGrid::rowClicked, [this] { DBGridEh1CellClick(); });
    connect(bills, &ListGrid::sorted, this, [this] { m_titleSorted = true; });
    // Remembered for the reprint, which prints the lines in the order the user sorted them.
    connect(ui->DBGridEh2, &ListGrid::sorted, this, [this](int column, Qt::SortOrder order) {
        m_lineSort = column;
        m_lineSortDescending = order == Qt::DescendingOrder;
    });
    window.watchHotKeys(bills);
    window.watchHotKeys(ui->DBGridEh2);
}

// Defined here because the unique_ptr needs the complete generated form class to destroy it.
MemberBillsPage::~MemberBillsPage() = default;

// Searches the tab by type, so the result is null as long as the page has not been built.
MemberBillsPage *MemberBillsPage::of(const TFrmhyxfmain &window) { return window.form().spSkinTabSheet1->findChild<MemberBillsPage *>(); }

// The other grid gets the same action objects, still owned by the bill list, so a command chosen
// there acts on the bill list's current row.
void MemberBillsPage::shareBillMenu(QWidget *grid) const
{
    grid->addActions(ui->DBGridEh1->actions());
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Without a current row the result is an invalid QVariant, which callers can tell from a stored
// value.
QVariant MemberBillsPage::currentBill(const QString &field) const
{
    const ListGrid *grid = ui->DBGridEh1;
    return grid->currentRow() >= 0 ? grid->value(grid->currentRow(), field) : QVariant();
}

QAction *MemberBillsPage::addAction(QWidget *owner, const char *name, const QString &text)
{
    auto *a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    owner->addAction(a);
    return a;
}

// An item of -1 matches no entry and so clears every mark. The value is also kept for
// billsWritten, which compares it with the default period.
void MemberBillsPage::checkPeriod(int item)
{
    m_checked = item;
    for (int i = 0; i < m_periods.size(); ++i)
        m_periods[i]->setChecked(i == item);
}

// ---- loading ------------------------------------------------------------------------------

void MemberBillsPage::spSkinTabSheet1Show()
{
    // Read at every showing, so a default changed in the settings dialog counts from the next
    // showing on.
    const int item = memberbills::defaultPeriodItem(IniFile().readInteger(Sys, QStringLiteral("XSCHJL"), 0));
    checkPeriod(item);
    periodClick(item);
}

void MemberBillsPage::periodClick(int item)
{
    // Has to be caught before periodOf, which would turn this entry into all bills.
    if (item == memberbills::ChooseDefault) {
        xsmrfwClick();
        return;
    }
    const memberbills::Period p = memberbills::periodOf(item, Clock::today());
    LoadMemberBills(p.year, p.period);
}

void MemberBillsPage::clearLists()
{
    ui->DBGridEh1->clear();
    ui->DBGridEh2->clear();
    ui->pnlypckfb->setText(QStringLiteral("会员消费记录"));
    // Without these two resets the window would go on pointing at a bill of the member shown
    // before.
    m_linesOf.clear();
    m_window.SelectedBillId.clear();
    m_window.form().Btneditxf->setEnabled(false);
    m_window.form().Btndelxf->setEnabled(false);
}

void MemberBillsPage::LoadMemberBills(const QString &year, const QString &period)
{
    const QString card = m_window.shownCard();
    if (card.isEmpty()) {
        // No member: no bills of an earlier member stay listed for an edit or a delete.
        clearLists();
        return;
    }
    // Built before the caption or grid is touched: if the period texts are refused with an
    // AppError, the earlier list stays as it was.
    const memberbills::BillList list = memberbills::billList(card, {year, period}, Clock::today());
    ListGrid *grid = ui->DBGridEh1;
    m_linesOf.clear();
    ui->pnlypckfb->setText(list.caption);
    grid->load(list.sql, list.values, billSums(), list.totals);
    grid->setColumnHidden(0, true);
    // These columns, 金额积分 to 找零金额, are loaded but not shown; currentBill can still read them by
    // name.
    for (int c = FirstHiddenBillColumn; c < grid->listModel()->fieldCount(); ++c)
        grid->setColumnHidden(c, true);
    // The part before the bar is the upper title shared by neighbours, so columns 9 and 10 stand
    // together under 客户扫码.
    grid->setTitle(9, QStringLiteral("客户扫码|微信"));
    grid->setTitle(10, QStringLiteral("客户扫码|支付宝"));
    grid->setTitle(11, QStringLiteral("商家扫码|微信"));
    grid->setTitle(12, QStringLiteral("商家扫码|支付宝"));
    // The fresh list is in the statement's own order again, which billsWritten requires for
    // refreshing single rows.
    m_titleSorted = false;
    showFooters();
}

void MemberBillsPage::showFooters()
{
    ListGrid *grid = ui->DBGridEh1;
    if (grid->hasRows()) {
        grid->setFooterText(1, QStringLiteral("合计"));
        for (int c = FirstSummed; c <= LastSummed; ++c)
            grid->setFooterSum(c);
        // Only the marker is set here; the order itself comes from the statement, which sorts by
        // ID and then 单据号, both descending.
        grid->setSortMarker(1, Qt::DescendingOrder);
    } else {
        grid->clearFooter();
        grid->setSortMarker(-1, Qt::AscendingOrder);
    }
    grid->fitColumns(BillWidths);
    grid->clearSelection();
    if (grid->hasRows())
        grid->selectRow(0, false);
    m_linesOf.clear(); // the first bill's lines as stored now
    // Called directly because selecting row 0 need not change the current row, and an empty list
    // has no row to select. The line list must follow in both cases.
    DBGridEh1CellClick();
}

void MemberBillsPage::billsWritten(const billwatch::BillWatch &watch)
{
    const QString card = m_window.shownCard();
    const int item = memberbills::defaultPeriodItem(IniFile().readInteger(Sys, QStringLiteral("XSCHJL"), 0));
    ListGrid *grid = ui->DBGridEh1;
    ListModel *model = grid->listModel();
    // What the show handler would load now.
    std::optional<memberbills::BillList> list;
    if (!card.isEmpty() && item != memberbills::ChooseDefault)
        list = memberbills::billList(card, memberbills::periodOf(item, Clock::today()), Clock::today());
    // Single rows can be refreshed only when the grid holds exactly what a new showing would load.
    // Another period chosen from the menu changes the statement or its values, and so does
    // midnight: with 今日记录 as default, a list loaded yesterday carries yesterday's range. All such
    // cases take the full load.
    if (!list || m_titleSorted || m_checked != item || model->holdsRows() || model->statement() != list->sql.trimmed() ||
        model->statementValues() != list->values) {
        spSkinTabSheet1Show();
        return;
    }
    const QList<billwatch::Written> written = watch.written();
    // No bill changed, so the rows stand; showFooters still reads the first bill's lines again.
    if (written.isEmpty()) {
        showFooters();
        return;
    }
    // The IDs are numbers turned into text, so they can be joined straight into the IN list below.
    QStringList ids;
    for (const billwatch::Written &w : written)
        ids << QString::number(w.id);
    // The written bills as the list showed them: the list's own statement over their old rows.
    QHash<qint64, QVector<QVariant>> before;
    {
        // The WITH clause names the old rows ypckfb, so the list's statement reads them instead of
        // the table, without being rewritten. For bills 7 and 9 the old rows are narrowed by AND
        // ID IN (7,9). Member and period conditions still apply, so a bill the list did not show
        // gives no row.
        db::Cursor old(QStringLiteral("WITH ypckfb AS (") + billwatch::BillWatch::before() + QStringLiteral(" AND ID IN (") +
                           ids.join(QLatin1Char(',')) + QStringLiteral(")) ") + model->statement(),
                       model->statementValues());
        while (old.next()) {
            QVector<QVariant> row(model->fieldCount());
            for (int c = 0; c < row.size(); ++c)
                row[c] = old.value(c);
            // Keyed by column 0, the bill's ID; the values are copied out because the cursor moves
            // on.
            before.insert(row.value(0).toLongLong(), row);
        }
    }
    QList<ListModel::Written> changes;
    for (const billwatch::Written &w : written) {
        ListModel::Written change;
        change.key = w.id;
        // A bill without an old row was not in the list before: it is new, or it belonged to
        // another member or period. Its before part is left unset.
        if (before.contains(w.id))
            change.before = before.value(w.id);
        changes << change;
    }
    model->refreshWritten(0, changes);
    showFooters();
}

void MemberBillsPage::DBGridEh1CellClick()
{
    ListGrid *bills = ui->DBGridEh1;
    const int row = bills->currentRow();
    const QString number = row >= 0 ? bills->value(row, QStringLiteral("单据号")).toString().trimmed() : QString();
    // Set at every call, even when the lines are kept, so that the window's selected bill always
    // matches the current row.
    m_window.SelectedBillId = row >= 0 ? bills->value(row, QStringLiteral("ID")).toString() : QString();
    // Lines are read when no bill is current, when the bill differs from the one shown, or when
    // the line grid has no columns yet. The last test matters at the start, when a blank number
    // would equal the still empty m_linesOf.
    if (row < 0 || number != m_linesOf || ui->DBGridEh2->listModel()->fieldCount() == 0) {
        m_linesOf = number;
        ListGrid *lines = ui->DBGridEh2;
        // Without a bill a null is bound. 单据号 = NULL matches no row, so the grid gets its columns
        // but stays empty.
        lines->load(memberbills::lineListSql(), {row >= 0 ? QVariant(number) : QVariant()}, {8, 9});
        m_lineSort = -1; // the marker set below shows, but the lines keep the statement's order
        lines->setColumnHidden(0, true);
        if (lines->hasRows()) {
            lines->setFooterText(1, QStringLiteral("合计"));
            lines->setFooterSum(8);
            lines->setFooterSum(9);
            lines->setSortMarker(5, Qt::DescendingOrder);
        }
        lines->fitColumns(LineWidths);
    }
    m_window.form().Btneditxf->setEnabled(true);
    m_window.form().Btndelxf->setEnabled(true);
}

void MemberBillsPage::xsmrfwClick()
{
    TFrmJMCSSZ &d = TFrmJMCSSZ::instance();
    // The mark goes while the dialog is open. If it is cancelled, m_checked stays -1, and the next
    // billsWritten therefore does a full load, which sets the mark again.
    checkPeriod(-1);
    d.ListKind = 0;
    if (ui::runModal(d) == QDialog::Accepted)
        spSkinTabSheet1Show();
}

// ---- delete -------------------------------------------------------------------------------

void MemberBillsPage::BtndelxfClick()
{
    TFrmhyxfmain &w = m_window;
    // The menu's 删除消费 clicks the same button, so it passes through this check as well.
    if (w.NoEditDelete) {
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), &w);
        return;
    }
    ListGrid *grid = ui->DBGridEh1;
    const QList<int> rows = grid->rowsToDelete();
    // A single row of another operator refuses the whole deletion: with three rows selected and
    // one of them foreign, none is deleted. Blanks around the names do not count.
    if (w.LockHandler)
        for (int row : rows)
            if (grid->value(row, QStringLiteral("出库人")).toString().trimmed() != w.OperatorName.trimmed()) {
                ui::showMessage(QStringLiteral("您无权删除其他出库人录入的记录。"), QString(), &w);
                return;
            }
    if (rows.isEmpty()) {
        ui::showMessage(QStringLiteral("尚未指定要删除的记录，请选中记录！"), QString(), &w);
        return;
    }
    const QString question =
        rows.size() > 1 ? QStringLiteral("您确定要删除选中的这") + QString::number(rows.size()) +
                              QStringLiteral("条消费记录吗？删除消费将一并删除消费单下对应的详细商品消费记录！！")
                        : QStringLiteral("您确定要删除这条消费记录记录吗？删除该消费将一并删除该消费单下对应的详细商品消费记录！");
    if (!ui::ask(question, QString(), &w))
        return;
    // Row numbers lose their meaning once the list is refreshed, so the IDs are collected first.
    QStringList ids;
    for (int row : rows)
        ids << grid->value(row, QStringLiteral("ID")).toString();
    // Must exist before the deletion, because it later supplies the written bills and their old
    // rows. When deleteBills throws, neither the success message nor the refresh is reached.
    const billwatch::BillWatch watch;
    memberbills::deleteBills(ids, w.OperatorName);
    ui::showMessage(QStringLiteral("删除消费记录成功！"), QString(), &w);
    // The shown member's level, points and stored value as stored now; its totals and the
    // list without the deleted bills.
    w.billsWritten(watch, true);
    // Comes after the refresh, because DBGridEh1CellClick enables both buttons each time it runs.
    w.form().Btneditxf->setEnabled(false);
    w.form().Btndelxf->setEnabled(false);
    // The disabled button gave the focus away: the keys go on from the bill list.
    grid->setFocus(Qt::OtherFocusReason);
}

// ---- prints -------------------------------------------------------------------------------

void MemberBillsPage::MenuItem3Click()
{
    ListGrid *grid = ui->DBGridEh1;
    const int row = grid->currentRow();
    if (row < 0)
        return;
    billprint::BillPrint bill;
    bill.billNumber = grid->value(row, QStringLiteral("单据号")).toString().trimmed();
    bill.kind = billprint::BillPrintKind::Reprint;
    bill.operatorName = m_window.OperatorName;
    // The lines print in the order the line list shows them.
    if (m_lineSort >= 0) {
        // m_lineSort is set back to -1 whenever lines are loaded, so an order is passed only if
        // the user sorted the lines now on screen. It goes by field name, not by position.
        bill.order.column = ui->DBGridEh2->listModel()->fieldName(m_lineSort);
        bill.order.descending = m_lineSortDescending;
    }
    billprint::PrintBill(bill, &m_window);
}

void MemberBillsPage::N3Click()
{
    billprint::BatchPrint batch;
    batch.scope = billprint::BatchScope::Member;
    batch.card = m_window.shownCard();
    batch.operatorName = m_window.OperatorName;
    // The bill numbers come from the grid, so they follow its period and order: after 今日记录 they
    // are today's bills of this member.
    const ListGrid *grid = ui->DBGridEh1;
    for (int row = 0; row < grid->rowCount(); ++row)
        batch.listedBills << grid->value(row, QStringLiteral("单据号")).toString().trimmed();
    if (!billprint::PrintBatch(batch, &m_window))
        m_window.form().poskh->setFocus();
}

void MemberBillsPage::N4Click()
{
    // No card is set, as the scope is everyone.
    billprint::BatchPrint batch;
    batch.scope = billprint::BatchScope::Everyone;
    batch.operatorName = m_window.OperatorName;
    const ListGrid *grid = ui->DBGridEh1;
    // The fixed receipt goes through the listed bills, as the window shows them.
    for (int row = 0; row < grid->rowCount(); ++row)
        batch.listedBills << grid->value(row, QStringLiteral("单据号")).toString().trimmed();
    billprint::PrintBatch(batch, &m_window);
}

// ---- registration -------------------------------------------------------------------------

void checkout::registerBillsPage()
{
    // Building the page loads nothing; the first bills come with the tab's show handler. The page
    // widget is the parent of the bill page, which the handlers hold by plain pointer.
    TFrmhyxfmain::setPageBuilder(QStringLiteral("spSkinTabSheet1"), [](TFrmhyxfmain &w, QWidget &page) {
        auto *bills = new MemberBillsPage(w, &page);
        w.form().billsArea->layout()->addWidget(bills);
        w.setTabShowHandler(&page, [bills] { bills->spSkinTabSheet1Show(); });
        // Takes in bills written elsewhere in the window as well as the deletions made on this
        // page, which report through the window too.
        w.setBillsWrittenHandler([bills](const billwatch::BillWatch &watch) { bills->billsWritten(watch); });
    });
}
