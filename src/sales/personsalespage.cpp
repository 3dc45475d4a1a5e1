/*
 * Shows sales per person for a chosen year and month as a grid and a chart. A derived page calls
 * setUp once its form exists; pageShow then fills the boxes and loads, and later box changes pass
 * through boxesConfirmed, which skips a pair already tried. loadStatistics feeds grid and chart
 * from the same rows, and printing and export take the grid with the chart's title. m_filling
 * silences the box handlers while code sets their texts.
 */
#include "sales/personsalespage.h"

#include "core/OLEExpExcel.h"
#include "core/tillwick.h"
#include "platform/clock.h"
#include "sales/statisticsbuttons.h"
#include "sales/statisticscharts.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

PersonSalesPage::PersonSalesPage(salesstats::Person kind, TFrm_shopmanage &main, QWidget &page)
    : QWidget(&page), m_kind(kind), m_main(main)
{
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
}

PersonSalesPage::~PersonSalesPage() = default;

void PersonSalesPage::setUp(const Controls &c)
{
    m_c = c;
    c.buttons->attach(m_main);
    for (QComboBox *box : {c.year, c.month}) {
        connect(box, &QComboBox::textActivated, this, guarded([this] {
                    if (!m_filling)
                        boxesConfirmed();
                }));
        // editingFinished also fires when the box loses focus with nothing changed; boxesConfirmed
        // filters those repeats out.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
                    if (!m_filling)
                        boxesConfirmed();
                }));
    }
    // Null on a page without a display choice; its chart then keeps its own style.
    if (c.bars) {
        m_c.chart->setWithBars(true);
        connect(c.bars, &QAbstractButton::toggled, this, guarded([this] { applyChartStyle(); }));
    }
    connect(c.print, &QPushButton::clicked, this, guarded([this] { printClick(); }));
    connect(c.excel, &QPushButton::clicked, this, guarded([this] { excelClick(); }));
}

void PersonSalesPage::pageShow()
{
    m_main.clearcolumns();
    const QDate today = Clock::today();
    m_filling = true;
    m_c.year->clear();
    m_c.year->addItems(salesstats::salesYears());
    m_c.year->addItem(salesstats::AllYears);
    m_c.month->clear();
    for (int m = 1; m <= 12; ++m)
        m_c.month->addItem(QString::number(m));
    m_c.month->addItem(salesstats::AllMonths);
    // Set as edit text, which works even when the current year is not among the listed sales
    // years.
    m_c.year->setEditText(QString::number(today.year()));
    m_c.month->setEditText(QString::number(today.month()));
    m_filling = false;
    m_loaded.clear();
    loadStatistics();
}

void PersonSalesPage::loadStatistics()
{
    const QString y = m_c.year->currentText().trimmed();
    // All years leaves no single month to choose: the month is forced to all and its box locked.
    // Going back to one year unlocks the box but keeps all months.
    if (y == salesstats::AllYears) {
        m_filling = true;
        m_c.month->setEditText(salesstats::AllMonths);
        m_filling = false;
    }
    m_c.month->setEnabled(y != salesstats::AllYears);
    const QString m = m_c.month->currentText().trimmed();
    if (y.isEmpty() || m.isEmpty())
        return;
    // Noted before the period check can throw, so a wrong text is reported once and not again when
    // the box then loses focus. May 2024 is stored as "2024|5".
    m_loaded = y + QLatin1Char('|') + m;
    // Checked before anything changes: a wrong text leaves the last result.
    const period::DateRange range = salesstats::personPeriod(y, m);

    const bool staff = m_kind == salesstats::Person::Staff;
    const QList<salesstats::PersonRow> rows = salesstats::personRows(m_kind, range);
    QList<QVariantList> cells;
    QStringList labels;
    QList<double> values;
    QStringList shares;
    for (const salesstats::PersonRow &r : rows) {
        cells << QVariantList{r.person, r.amount, r.share};
        // Only the chart gives a label to sales without a member; the grid cell stays empty.
        labels << (!staff && r.person.isEmpty() ? QStringLiteral("未知客户") : r.person);
        values << r.amount;
        shares << r.share;
    }
    m_c.grid->setRows({staff ? QStringLiteral("员工") : QStringLiteral("会员"), QStringLiteral("销售金额"), QStringLiteral("所占百分比")}, cells);
    m_c.grid->setDefaultWidths({{0, 80}, {1, 80}, {2, 100}});
    m_c.grid->applyDefaultWidths();
    shareSplit(findChild<QSplitter *>(), *m_c.grid);
    m_c.grid->clearFooter();
    if (!rows.isEmpty()) {
        m_c.grid->setFooterText(0, QStringLiteral("合计"));
        m_c.grid->setFooterSum(1);
    }
    const QString words = staff ? QStringLiteral("各员工销售成绩统计") : QStringLiteral("会员销售统计");
    const bool oneMonth = m != salesstats::AllMonths;
    // On the member page, year 2024 and month 5 give "2024年5月会员销售统计"; with all months the 月 after
    // the month is left out.
    m_c.chart->setTitle(y + QStringLiteral("年") + m + (oneMonth ? QStringLiteral("月") : QString()) + words);
    m_c.chart->setPoints(labels, values, shares);
    applyChartStyle();
}

void PersonSalesPage::boxesConfirmed()
{
    // Enter in a box both confirms the text and chooses it: one load (or one message) each.
    const QString y = m_c.year->currentText().trimmed();
    // Applies the same all-years rule as loadStatistics, so the pair compares equal to the one
    // stored there even if the month box says otherwise.
    const QString m = y == salesstats::AllYears ? salesstats::AllMonths : m_c.month->currentText().trimmed();
    if (y + QLatin1Char('|') + m != m_loaded)
        loadStatistics();
}

void PersonSalesPage::applyChartStyle()
{
    if (m_c.bars)
        m_c.chart->showBars(m_c.bars->isChecked());
}

void PersonSalesPage::printClick()
{
    // The chart's title stands above the table in place of the left and centre header texts, which
    // are cleared.
    tableprint::Document doc = m_c.grid->printDocument(QString());
    doc.textBefore = QStringList{m_c.chart->title()};
    doc.headerLeft.clear();
    doc.headerCentre.clear();
    ListGrid::preview(doc, this);
}

void PersonSalesPage::excelClick()
{
    if (m_main.NoExcelExport) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    TOLEExcel::exportGrid(*m_c.grid, m_c.chart->title());
}
