/*
 * Shows the money taken in on two tabs, one for cash and one for a chosen payment method. Showing
 * a tab or pressing its buttons runs statement(), for today or for all dates, which fills the grid
 * and writes the sum into a label; the query panel builds its own conditions and fills the same
 * grid. Both tabs share the helpers at the top, which rely on fixed column positions, with the
 * amount in column 4, and on the alias b in their conditions. An operator limited to his own
 * records is held to an exact match on his name on each of these paths.
 */
#include "checkout/huiyuanxf_income.h"

#include "ui_huiyuanxf_cash.h"
#include "ui_huiyuanxf_methods.h"

#include "checkout/huiyuanxf.h"
#include "checkout/memberbillspage.h"
#include "core/OLEExpExcel.h"
#include "members/UfindHY.h"
#include "members/datafailure.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "widgets/listgrid.h"
#include "widgets/staffcombo.h"

#include <QSqlQuery>
#include <cmath>

namespace {

const QString CashTitle = QStringLiteral("现金收入明细");
const QString MethodTitle = QStringLiteral("银行卡/微信/支付宝收入明细");

// The statements draw on sales, recharges and repayments, so the years come from the date columns
// of all three tables. A year with entries in just one of them can then still be chosen.
QStringList incomeYears()
{
    return period::yearsIn({{QStringLiteral("ypckfb"), QStringLiteral("日期")},
                            {QStringLiteral("hycz"), QStringLiteral("充值日期")},
                            {QStringLiteral("hkjl"), QStringLiteral("HKRQ")}});
}

PeriodFilter::Names cashNames()
{
    // These object names differ from those of the method tab's filter throughout, so a lookup by
    // name in the window can tell the two filters apart. Keep them distinct when adding one.
    PeriodFilter::Names n;
    n.kind = QStringLiteral("RB_SeltimeType1");
    n.prompt = QStringLiteral("LABQXZ1");
    n.day = QStringLiteral("com_selday1");
    n.monthOrYear = QStringLiteral("com_seltime1");
    n.yearPanel = QStringLiteral("cgpansely");
    n.year = QStringLiteral("cgcbbcomyear");
    n.rangePanel = QStringLiteral("PnlAsjdCxJH");
    n.from = QStringLiteral("DateEditFromJH");
    n.to = QStringLiteral("DateEditToJH");
    return n;
}

PeriodFilter::Names methodNames()
{
    PeriodFilter::Names n;
    n.kind = QStringLiteral("RB_SeltimeTypeXstj");
    n.prompt = QStringLiteral("LABQXZXstj");
    n.day = QStringLiteral("com_seldayXSTJ");
    n.monthOrYear = QStringLiteral("com_seltimeXSTJ");
    n.yearPanel = QStringLiteral("pansely");
    n.year = QStringLiteral("cbbcomyear");
    n.rangePanel = QStringLiteral("PnlAsjdCx");
    n.from = QStringLiteral("DateEditFrom");
    n.to = QStringLiteral("DateEditTo");
    return n;
}

// Exactly the operator's own rows: "张" never sees "张三".
SqlCondition ownRecords(const TFrmhyxfmain &w)
{
    // Without the restriction the condition is empty and adds nothing when joined with another by
    // &.
    return w.OwnRecordsOnly ? SqlCondition::equals(QStringLiteral("b.经手人"), w.OperatorName) : SqlCondition();
}

// Takes the day from Clock rather than from the database. The alias b has to be the one used in
// the SQL that income::statement builds.
SqlCondition today() { return period::DateRange::day(Clock::today()).condition(QStringLiteral("b.日期")); }

// The panel's handler filter: fixed to the operator (an equality) when he sees only his own
// rows, else the text typed.
SqlCondition handlerFilter(const TFrmhyxfmain &w, const QString &typed)
{
    // For a restricted operator the typed text is ignored altogether, so the content of the
    // handler box cannot widen his view.
    return w.OwnRecordsOnly ? ownRecords(w) : SqlCondition::containsIfGiven(QStringLiteral("b.经手人"), typed);
}

void showStatement(ListGrid *grid, const income::Statement &s, const QMap<int, int> &widths)
{
    // The count and the footer's sum in one pass, reading no member row.
    grid->listModel()->load(s.sql, s.values, QList<int>{4}, {}, s.totals());
    // The id stays in the model at position 0 but out of sight, which is why the visible columns
    // and the width maps start at 1. The numbers below rely on the statement's column order, so a
    // column inserted before the amount would shift the sum to the wrong one.
    grid->setColumnHidden(QStringLiteral("id"), true);
    grid->setDefaultWidths(widths);
    grid->applyDefaultWidths();
    // An empty statement gets no footer caption or sum, and callers that write a total check
    // hasRows() again for the same reason.
    if (grid->hasRows()) {
        grid->setFooterText(1, QStringLiteral("合计"));
        grid->setFooterSum(4);
        grid->setSortMarker(1, Qt::DescendingOrder);
    }
}

// The amounts' total as the labels write it: to four decimals, shortest text.
QString total(const ListGrid *grid) { return Numbers::plainText(std::round(grid->footerSum(4) * 10000.0) / 10000.0); }

QString nameLabel(const QString &card)
{
    // Compares the whole card number after trimming, so a partial or unknown number gives an empty
    // label.
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {card.trimmed()});
    return q.next() ? QStringLiteral("会员姓名：") + q.value(0).toString() : QString();
}

void openPanel(QWidget *panel, QLineEdit *member, StaffCombo *handler, const TFrmhyxfmain &w)
{
    // Clearing a filled box fires its textChanged signal, and the tab's change handler then
    // empties the name label. The time, event and note choices are not touched and keep their last
    // values.
    member->clear();
    // The restricted operator's name is handed to the box for display; the filter itself comes
    // from handlerFilter(), which does not depend on it.
    if (w.OwnRecordsOnly)
        handler->reload(w.OperatorName, true);
    else {
        handler->reload();
        handler->setEnabled(true);
    }
    panel->show();
}

// Wide enough for a date with its time and the longest event text.
const QMap<int, int> CashWidths{{1, 150}, {2, 80}, {3, 100}, {4, 100}, {5, 170}, {6, 80}, {7, 120}};
// Wider than the cash grid in columns 5 and 6: 200 and 100 instead of 170 and 80.
const QMap<int, int> MethodWidths{{1, 150}, {2, 80}, {3, 100}, {4, 100}, {5, 200}, {6, 100}, {7, 120}};

}

CashPeriodFilter::CashPeriodFilter(QWidget *parent) : PeriodFilter(cashNames(), period::Kind::Day, parent) { setYearSource(incomeYears); }

// Starts with the kind All, whereas the cash filter starts with a single day.
MethodPeriodFilter::MethodPeriodFilter(QWidget *parent) : PeriodFilter(methodNames(), period::Kind::All, parent)
{
    setYearSource(incomeYears);
}

// ---- cash ---------------------------------------------------------------------------------

CashIncomeTab::CashIncomeTab(TFrmhyxfmain &window, QWidget *parent)
    : QWidget(parent), m_window(window), ui(std::make_unique<Ui::CashIncomeTab>())
{
    ui->setupUi(this);
    ui->DGSZ->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No event is preselected, so the box's text is empty and the query does not filter by event
    // until one is chosen.
    ui->comsj->setCurrentIndex(-1);
    window.watchHotKeys(ui->DGSZ);
    // The bills page is looked up once, here. If the window has none at this moment, the grid goes
    // without the shared bill menu.
    if (const MemberBillsPage *bills = MemberBillsPage::of(window))
        bills->shareBillMenu(ui->DGSZ);
    // Every handler that may query runs inside datafailure::guarded; closing the panel touches no
    // data and is connected directly.
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, datafailure::guarded(&m_window, handler));
    };
    on(ui->BTDRXJSR, &QPushButton::clicked, [this] { BTDRXJSRClick(); });
    on(ui->BTQBXJSR, &QPushButton::clicked, [this] { BTQBXJSRClick(); });
    on(ui->spSkinButton3, &QPushButton::clicked, [this] { BTQBXJSRClick(); });
    on(ui->BTXJSRCX, &QPushButton::clicked, [this] { BTXJSRCXClick(); });
    on(ui->btnczcx, &QPushButton::clicked, [this] { btnczcxClick(); });
    connect(ui->blczcxqx, &QPushButton::clicked, ui->plxjsrcx, &QWidget::hide);
    on(ui->Btfindhy, &QPushButton::clicked, [this] { BtfindhyClick(); });
    on(ui->EDHYKH, &QLineEdit::textChanged, [this] { EDHYKHChange(); });
    on(ui->btxjsrexcel, &QPushButton::clicked, [this] { btxjsrexcelClick(); });
    on(ui->BTPRINTXJSRMX, &QPushButton::clicked, [this] { BTPRINTXJSRMXClick(); });
}

CashIncomeTab::~CashIncomeTab() = default;

void CashIncomeTab::build(TFrmhyxfmain &window, QWidget &page)
{
    // Owned by the page as its Qt child. The page's layout must exist before this call.
    auto *tab = new CashIncomeTab(window, &page);
    page.layout()->addWidget(tab);
    // Each showing of the page runs today's statement afresh and so replaces an earlier query
    // result.
    window.setTabShowHandler(&page, [tab] { tab->BTDRXJSRClick(); });
}

void CashIncomeTab::statement(bool forToday)
{
    // The panel and the old total go first, so an empty statement leaves no sum from the previous
    // one standing.
    ui->plxjsrcx->hide();
    ui->LTS->clear();
    // For all dates and an unrestricted operator both parts are empty, and the statement covers
    // every cash entry.
    const SqlCondition filter = (forToday ? today() : SqlCondition()) & ownRecords(m_window);
    showStatement(ui->DGSZ, income::statement({income::Method::Cash}, filter), CashWidths);
    if (!ui->DGSZ->hasRows())
        return;
    // Names the operator whose rows are summed. For the operator 张 today's label begins
    // 经手人:'张'录入的当日现金收入累计为：￥, followed by the total.
    const QString own = m_window.OwnRecordsOnly ? QStringLiteral("经手人:'") + m_window.OperatorName + QStringLiteral("'录入的") : QString();
    const QString caption = own + (forToday ? QStringLiteral("当日现金收入累计为：￥") : QStringLiteral("全部现金收入为：￥"));
    // A long statement is summed after its first screen: the label follows the footer.
    ui->DGSZ->whenCounted(this, [this, caption] { ui->LTS->setText(caption + total(ui->DGSZ)); });
}

void CashIncomeTab::BTDRXJSRClick() { statement(true); }

void CashIncomeTab::BTQBXJSRClick() { statement(false); }

void CashIncomeTab::BTXJSRCXClick() { openPanel(ui->plxjsrcx, ui->EDHYKH, ui->comxjsrjsr, m_window); }

void CashIncomeTab::btnczcxClick()
{
    // The criteria are joined with AND, so a row has to meet each one that is filled in.
    SqlCondition c = ui->timeFilter->condition(QStringLiteral("b.日期"));
    c &= SqlCondition::containsIfGiven(QStringLiteral("b.会员卡号"), ui->EDHYKH->text());
    c &= handlerFilter(m_window, ui->comxjsrjsr->handler());
    // Matches a piece of the event text, unlike the method tab, where the payment method is chosen
    // separately.
    c &= SqlCondition::containsIfGiven(QStringLiteral("b.事件"), ui->comsj->currentText());
    c &= SqlCondition::containsIfGiven(QStringLiteral("b.备注"), ui->edbz->text());
    showStatement(ui->DGSZ, income::statement({income::Method::Cash}, c), CashWidths);
    // Closed only after loading, so if the statement throws, the panel stays open with its
    // criteria.
    ui->plxjsrcx->hide();
}

void CashIncomeTab::EDHYKHChange() { ui->EDHYXM->setText(nameLabel(ui->EDHYKH->text())); }

void CashIncomeTab::BtfindhyClick()
{
    // Setting the text runs EDHYKHChange, which looks up the name; a cancelled pick changes
    // nothing.
    if (const std::optional<QString> card = TFrmfindhy::pickMember())
        ui->EDHYKH->setText(*card);
}

// Exports the grid's model, so the rows are those of the statement or query loaded last.
void CashIncomeTab::btxjsrexcelClick() { TOLEExcel::exportDataSource(*ui->DGSZ->listModel(), CashTitle); }

void CashIncomeTab::BTPRINTXJSRMXClick() { ui->DGSZ->printPreview(CashTitle); }

// ---- by method ------------------------------------------------------------------------------

MethodIncomeTab::MethodIncomeTab(TFrmhyxfmain &window, QWidget *parent)
    : QWidget(parent), m_window(window), ui(std::make_unique<Ui::MethodIncomeTab>())
{
    ui->setupUi(this);
    // The captions must stand in the order of income::Method: the enum value serves as the box
    // index here, and income::methodAt turns the index back into a method.
    const QStringList methods = income::methodCaptions();
    ui->comfs->addItems(methods);
    ui->comfs->setCurrentIndex(int(income::Method::All));
    // A second, independent choice for the query panel; changing it affects neither the buttons
    // nor the statements of today and of all dates.
    ui->comsyfs->addItems(methods);
    ui->comsyfs->setCurrentIndex(int(income::Method::All));
    ui->comsjyh->setCurrentIndex(-1);
    ui->DGYHK->setSelectionMode(QAbstractItemView::ExtendedSelection);
    window.watchHotKeys(ui->DGYHK);
    if (const MemberBillsPage *bills = MemberBillsPage::of(window))
        bills->shareBillMenu(ui->DGYHK);
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, datafailure::guarded(&m_window, handler));
    };
    // activated fires only on the user's own choice, so setting the index in code runs no
    // statement.
    on(ui->comfs, &QComboBox::activated, [this] { comfsClick(); });
    on(ui->BTDRYHK, &QPushButton::clicked, [this] { BTDRYHKClick(); });
    on(ui->BTQBYHK, &QPushButton::clicked, [this] { BTQBYHKClick(); });
    on(ui->spSkinButton12, &QPushButton::clicked, [this] { BTQBYHKClick(); });
    on(ui->btyhsrcx, &QPushButton::clicked, [this] { BTYHSRCXClick(); });
    on(ui->BTYHKCX, &QPushButton::clicked, [this] { BTYHKCXClick(); });
    connect(ui->BTESCyhsrCX, &QPushButton::clicked, ui->plYHsrcx, &QWidget::hide);
    on(ui->spSkinSpeedButton2, &QPushButton::clicked, [this] { spSkinSpeedButton2Click(); });
    on(ui->EDHYKHyh, &QLineEdit::textChanged, [this] { EDHYKHyhChange(); });
    on(ui->BTYHKDCEXCEL, &QPushButton::clicked, [this] { BTYHKDCEXCELClick(); });
    on(ui->BTPRINTYHKSRMX, &QPushButton::clicked, [this] { BTPRINTYHKSRMXClick(); });
}

MethodIncomeTab::~MethodIncomeTab() = default;

void MethodIncomeTab::build(TFrmhyxfmain &window, QWidget &page)
{
    auto *tab = new MethodIncomeTab(window, &page);
    page.layout()->addWidget(tab);
    // Today's statement uses the method still selected in comfs, so that choice survives leaving
    // the tab and coming back.
    window.setTabShowHandler(&page, [tab] { tab->BTDRYHKClick(); });
}

income::Method MethodIncomeTab::method() const { return income::methodAt(ui->comfs->currentIndex()); }

void MethodIncomeTab::comfsClick()
{
    // The two buttons carry the chosen method in their captions: a method X gives 当日X and 全部X.
    // Today's statement then runs at once, so that grid and captions agree.
    ui->BTDRYHK->setText(QStringLiteral("当日") + ui->comfs->currentText());
    ui->BTQBYHK->setText(QStringLiteral("全部") + ui->comfs->currentText());
    BTDRYHKClick();
}

void MethodIncomeTab::statement(bool forToday)
{
    ui->plYHsrcx->hide();
    ui->LTS1->clear();
    const income::Method m = method();
    const SqlCondition filter = (forToday ? today() : SqlCondition()) & ownRecords(m_window);
    // Today's amount comes from a column expression that depends on the method, while the
    // statement for all dates uses the fixed one. The footer sum and the label follow whichever is
    // passed.
    const QString amount = forToday ? income::todaysAmountColumn(m) : QString::fromUtf8(income::AmountColumn);
    // One choice may stand for several methods, so it is expanded into the list that the statement
    // expects; the cash tab passes its single method directly.
    showStatement(ui->DGYHK, income::statement(income::methodsOf(m), filter, amount), MethodWidths);
    if (!ui->DGYHK->hasRows())
        return;
    const QString text = ui->comfs->currentText();
    const QString when = forToday ? QStringLiteral("当日") : QStringLiteral("全部");
    // Both branches are converted to QString explicitly, because with QStringBuilder enabled the
    // two chains of + would have different types and the conditional would not compile.
    const QString caption = m_window.OwnRecordsOnly ? QString(QStringLiteral("经手人:'") + m_window.OperatorName + QStringLiteral("'录入的") +
                                                              when + text + QStringLiteral("收入累计为："))
                                                    : QString(when + text + QStringLiteral("累计为："));
    // The caption is captured by value since the callback can run after this method has returned.
    // total() rounds to four decimals first, so a floating-point sum of 0.30000000000000004 is
    // written as 0.3.
    ui->DGYHK->whenCounted(this, [this, caption] { ui->LTS1->setText(caption + total(ui->DGYHK)); });
}

void MethodIncomeTab::BTDRYHKClick() { statement(true); }

void MethodIncomeTab::BTQBYHKClick() { statement(false); }

void MethodIncomeTab::BTYHSRCXClick() { openPanel(ui->plYHsrcx, ui->EDHYKHyh, ui->comYHsrjsr, m_window); }

void MethodIncomeTab::BTYHKCXClick()
{
    SqlCondition c = ui->timeFilter->condition(QStringLiteral("b.日期"));
    c &= SqlCondition::containsIfGiven(QStringLiteral("b.会员卡号"), ui->EDHYKHyh->text());
    // Uses the same rule as the cash panel, so a restricted operator cannot reach other handlers'
    // rows through a query.
    c &= handlerFilter(m_window, ui->comYHsrjsr->handler());
    c &= SqlCondition::containsIfGiven(QStringLiteral("b.事件"), ui->comsjyh->currentText());
    c &= SqlCondition::containsIfGiven(QStringLiteral("b.备注"), ui->edyhbz->text());
    // The method chosen picks its own rows (sales, recharges and repayments of that method),
    // rather than matching a piece of the event text.
    const income::Method m = income::methodAt(ui->comsyfs->currentIndex());
    showStatement(ui->DGYHK, income::statement(income::methodsOf(m), c), MethodWidths);
    // As on the cash tab, a failed load leaves the panel and its criteria open.
    ui->plYHsrcx->hide();
}

void MethodIncomeTab::EDHYKHyhChange() { ui->EDHYxmyh->setText(nameLabel(ui->EDHYKHyh->text())); }

void MethodIncomeTab::spSkinSpeedButton2Click()
{
    // The name label follows through the box's textChanged signal, so it is not set here.
    if (const std::optional<QString> card = TFrmfindhy::pickMember())
        ui->EDHYKHyh->setText(*card);
}

void MethodIncomeTab::BTYHKDCEXCELClick() { TOLEExcel::exportDataSource(*ui->DGYHK->listModel(), QStringLiteral("银行卡收入明细")); }

// The title is the same for every method; the chosen one does not appear in it.
void MethodIncomeTab::BTPRINTYHKSRMXClick() { ui->DGYHK->printPreview(MethodTitle); }
