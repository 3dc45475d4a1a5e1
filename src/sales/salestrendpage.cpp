/*
 * Shows the sales amounts of a year by month, or of a month by day when a month box is given, as a
 * table with sums and as a chart. setUp has to run first, since it takes over the controls that
 * the other methods use. pageShow fills the boxes, restores the chart options and loads; later a
 * changed year or month goes through boxesConfirmed to loadStatistics, while style and content
 * choices only redraw the chart. Hiding the page stores those choices.
 */
#include "sales/salestrendpage.h"

#include "core/OLEExpExcel.h"
#include "core/tillwick.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "sales/salesstatistics.h"
#include "sales/statisticsbuttons.h"
#include "sales/statisticscharts.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString Sys = QStringLiteral("Sys");

}

// The widget lays itself into `page`, which is also its parent, so the page owns and deletes it.
SalesTrendPage::SalesTrendPage(TFrm_shopmanage &main, QWidget &page) : QWidget(&page), m_main(main), m_page(page)
{
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
}

SalesTrendPage::~SalesTrendPage() = default;

void SalesTrendPage::setUp(const Controls &c)
{
    // m_month is null on the page by months; the tests of m_month below tell the two kinds of page
    // apart.
    m_year = c.year;
    m_month = c.month;
    m_grid = c.grid;
    m_chart = c.chart;
    for (int i = 0; i < 3; ++i)
        m_content[i] = c.content[i];
    m_styles = new QButtonGroup(this);
    // The ids 0 and 1 are also the style numbers stored in the settings, so they must not change.
    m_styles->addButton(c.bars, 0);
    m_styles->addButton(c.lines, 1);
    c.buttons->attach(m_main);

    // A year or month chosen from the list, or typed and confirmed with Enter or by leaving
    // the box, loads the statistics.
    for (QComboBox *box : {m_year, m_month}) {
        if (!box)
            continue;
        connect(box, &QComboBox::textActivated, this, guarded([this] {
                    if (!m_filling)
                        boxesConfirmed();
                }));
        // lineEdit() exists only on an editable box, so both boxes have to be editable.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
                    if (!m_filling)
                        boxesConfirmed();
                }));
    }
    connect(m_styles, &QButtonGroup::idClicked, this, guarded([this] { applyChartOptions(); }));
    for (QCheckBox *box : m_content)
        connect(box, &QCheckBox::clicked, this, guarded([this] { applyChartOptions(); }));
    connect(c.print, &QPushButton::clicked, this, guarded([this] { printClick(); }));
    connect(c.excel, &QPushButton::clicked, this, guarded([this] { excelClick(); }));
}

// The daily page puts DAY in front, so XSFS becomes DAYXSFS and the two kinds of page keep
// separate choices in one section.
QString SalesTrendPage::key(const char *monthly) const
{
    const QString k = QString::fromUtf8(monthly);
    return daily() ? QString(QStringLiteral("DAY") + k) : k;
}

int SalesTrendPage::style() const { return m_styles->checkedId(); }

void SalesTrendPage::pageShow()
{
    m_main.clearcolumns();
    const QDate today = Clock::today();
    // Filling the boxes can raise their signals; the flag keeps that from loading before the texts
    // are in place.
    m_filling = true;
    m_year->clear();
    m_year->addItems(salesstats::salesYears());
    // Set as text, because a year without sales lines is not among the items.
    m_year->setEditText(QString::number(today.year()));
    if (m_month)
        m_month->setEditText(QString::number(today.month()));
    m_filling = false;

    IniFile ini;
    const int s = ini.readInteger(Sys, key("XSFS"), 0);
    if (QAbstractButton *b = m_styles->button(s))
        b->setChecked(true);
    else {
        // A style the page does not know shows no series.
        m_styles->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, so exclusivity is off
        // for this loop.
        for (QAbstractButton *b : m_styles->buttons())
            b->setChecked(false);
        m_styles->setExclusive(true);
    }
    const bool defaults[3] = {true, false, false};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        m_content[i]->setChecked(ini.readBool(Sys, key("XSNR") + QString::number(i + 1), defaults[i]));
        any = any || m_content[i]->isChecked();
    }
    // At least one series is switched on, even when the settings hold all three as off.
    if (!any)
        m_content[0]->setChecked(true);
    m_shown = true;
    m_loaded.clear();
    loadStatistics();
}

void SalesTrendPage::loadStatistics()
{
    const QString yearText = m_year->currentText().trimmed();
    const QString monthText = m_month ? m_month->currentText().trimmed() : QString();
    if (yearText.isEmpty() || (m_month && monthText.isEmpty()))
        return;
    // Noted before the texts are parsed, which can throw: the same wrong text confirmed twice then
    // gives one message. May 2024 is kept as 2024|5, a whole year as 2024|.
    m_loaded = yearText + QLatin1Char('|') + monthText;
    // Checked before anything changes: a wrong text leaves the last result.
    const int year = period::parseYear(yearText);
    const int month = m_month ? period::parseMonth(monthText) : 0;

    const QList<salesstats::TrendRow> rows = m_month ? salesstats::dailyRows(year, month) : salesstats::monthlyRows(year);
    const QString keyTitle = m_month ? QStringLiteral("日") : QStringLiteral("月份");
    QList<QVariantList> cells;
    QStringList labels;
    QList<double> net, sales, returns;
    for (const salesstats::TrendRow &r : rows) {
        cells << QVariantList{r.key, r.net, r.sales, r.returns};
        labels << QString::number(r.key) + (m_month ? QStringLiteral("日") : QStringLiteral("月"));
        net << r.net;
        sales << r.sales;
        returns << r.returns;
    }
    m_grid->setRows({keyTitle, QStringLiteral("实际销售金额"), QStringLiteral("销售出货金额"), QStringLiteral("销售退货金额")}, cells);
    m_grid->setDefaultWidths({{0, 40}, {1, 80}, {2, 80}, {3, 80}});
    m_grid->applyDefaultWidths();
    shareSplit(findChild<QSplitter *>(), *m_grid);
    m_grid->clearFooter();
    // The daily amounts show at most two decimals, the monthly ones as they are.
    const QString format = m_month ? QStringLiteral("#0.##") : QString();
    // Without rows there is neither a sum line nor a column format. With #0.## a daily amount of
    // 12.5 shows as 12.5, without a trailing zero.
    if (!rows.isEmpty()) {
        m_grid->setFooterText(0, QStringLiteral("合计"));
        for (int c = 1; c <= 3; ++c) {
            if (!format.isEmpty())
                m_grid->setDisplayFormat(c, format);
            m_grid->setFooterSum(c, format);
        }
    }
    const QString title = m_month ? QString(QString::number(year) + QStringLiteral("年") + QString::number(month) + QStringLiteral("月各日销售额统计"))
                                  : QString(QString::number(year) + QStringLiteral("年各月销售额统计"));
    m_chart->setTitle(title);
    m_chart->setValueFormat(format);
    m_chart->setPoints(labels, net, sales, returns);
    applyChartOptions();
}

void SalesTrendPage::boxesConfirmed()
{
    // Enter in a box both confirms the text and chooses it: one load (or one message) each.
    const QString attempt = m_year->currentText().trimmed() + QLatin1Char('|') + (m_month ? m_month->currentText().trimmed() : QString());
    // The text is put together as in loadStatistics, so leaving a box unchanged loads nothing.
    if (attempt != m_loaded)
        loadStatistics();
}

void SalesTrendPage::applyChartOptions()
{
    const bool shown[3] = {m_content[0]->isChecked(), m_content[1]->isChecked(), m_content[2]->isChecked()};
    m_chart->applyOptions(style(), shown);
}

void SalesTrendPage::storeOptions()
{
    // Without a pageShow before it the controls hold no restored choices, and storing them could
    // overwrite the settings. The flag also limits this to one store per showing.
    if (!m_shown)
        return;
    m_shown = false;
    // Only what differs from the stored value (or its default) is written; a settings file
    // that does not exist yet gets all four.
    IniFile ini;
    const bool all = !ini.existedAtOpen();
    const int s = style();
    // A stored style the page does not know stays as it is.
    if (s >= 0 && (all || ini.readInteger(Sys, key("XSFS"), 0) != s))
        ini.writeInteger(Sys, key("XSFS"), s);
    // These must equal the defaults in pageShow: a choice that matches its default may stay
    // unwritten, and is then read back through the default there.
    const bool defaults[3] = {true, false, false};
    for (int i = 0; i < 3; ++i) {
        const QString k = key("XSNR") + QString::number(i + 1);
        if (all || ini.readBool(Sys, k, defaults[i]) != m_content[i]->isChecked())
            ini.writeBool(Sys, k, m_content[i]->isChecked());
    }
    ini.sync();
}

void SalesTrendPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // An exception must not leave a Qt event handler, so the storing runs inside guard::run.
    guard::run([this] { storeOptions(); });
}

void SalesTrendPage::printClick()
{
    tableprint::Document doc = m_grid->printDocument(QString());
    doc.textBefore = QStringList{m_chart->title()};
    doc.headerLeft.clear();
    doc.headerCentre.clear();
    ListGrid::preview(doc, this);
}

void SalesTrendPage::excelClick()
{
    if (m_main.NoExcelExport) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    TOLEExcel::exportGrid(*m_grid, m_chart->title());
}
