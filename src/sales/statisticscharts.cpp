#include "sales/statisticscharts.h"

#include "platform/numbers.h"
#include "sales/salesstatistics.h"
#include "widgets/listgrid.h"
#include "widgets/listmodel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QColor SeriesColours[3] = {QColor(Qt::blue), QColor(Qt::yellow).darker(110), QColor(Qt::red)};

void fitAxis(QValueAxis *axis, const QList<QList<double>> &columns)
{
    double lo = 0, hi = 0;
    for (const QList<double> &values : columns)
        for (double v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (lo == hi)
        hi = lo + 1;
    axis->setRange(lo, hi);
    axis->applyNiceNumbers();
    // The marks are whole numbers: a span shorter than one unit a mark (an empty chart, a
    // few yuan) would show the same number several times.
    const int steps = axis->tickCount() - 1;
    if (steps > 0 && axis->max() - axis->min() < steps)
        axis->setRange(std::floor(axis->min()), std::floor(axis->min()) + steps);
}

// A bar series' marks show up to 15 significant digits, the plain number text of the grid
// (its own default rounds to six: "30299.8", "1.52803e+06").
constexpr int MarkDigits = 15;

}

QString chartMarkText(double value, const QString &format) { return ListModel::formatNumber(format, value + 0.0); }

double chartMarkValue(double value, const QString &format)
{
    // The value the grid's text stands for, so that a mark drawn from it reads as the grid.
    return Numbers::parse(chartMarkText(value, format)).value_or(value) + 0.0;
}

QStringList distinctCategories(const QStringList &labels)
{
    QSet<QString> seen;
    QStringList out;
    for (QString label : labels) {
        while (seen.contains(label))
            label += QChar(0x200B); // a zero-width space: reads the same, names another bar
        seen.insert(label);
        out << label;
    }
    return out;
}

TrendChartView::TrendChartView(QWidget *parent) : QChartView(parent)
{
    auto *chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, QColor(0xf4, 0xf8, 0xff));
    background.setColorAt(1, QColor(0xd8, 0xe4, 0xf4));
    chart->setBackgroundBrush(background);
    m_axisX = new QBarCategoryAxis(chart);
    m_axisY = new QValueAxis(chart);
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    QFont small = m_axisX->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_axisX->setLabelsFont(small);
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    const QStringList titles = seriesTitles();
    for (int i = 0; i < 3; ++i) {
        m_bars[i] = new QBarSeries(chart);
        m_bars[i]->setName(titles[i]);
        m_bars[i]->setBarWidth(0.5);
        m_bars[i]->setLabelsVisible(true);
        m_bars[i]->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        m_bars[i]->setLabelsPrecision(MarkDigits);
        auto *set = new QBarSet(titles[i]);
        set->setColor(SeriesColours[i]);
        set->setLabelColor(Qt::black);
        m_bars[i]->append(set);
        chart->addSeries(m_bars[i]);
        m_bars[i]->attachAxis(m_axisX);
        m_bars[i]->attachAxis(m_axisY);
    }
    for (int i = 0; i < 3; ++i) {
        m_lines[i] = new QLineSeries(chart);
        m_lines[i]->setName(titles[i]);
        QPen pen(SeriesColours[i]);
        pen.setWidth(3);
        m_lines[i]->setPen(pen);
        m_lines[i]->setPointsVisible(true);
        // The marks are the chart's own items (placeLineMarks).
        m_lines[i]->setPointLabelsVisible(false);
        chart->addSeries(m_lines[i]);
        m_lines[i]->attachAxis(m_axisX);
        m_lines[i]->attachAxis(m_axisY);
    }
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(300, 220);
    // The marks follow the points wherever the chart puts them.
    connect(chart, &QChart::plotAreaChanged, this, [this] { placeLineMarks(); });
    connect(m_axisY, &QValueAxis::rangeChanged, this, [this] { placeLineMarks(); });
    const bool none[3] = {false, false, false};
    applyOptions(-1, none);
}

void TrendChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    fitLabels();
    placeLineMarks();
}

void TrendChartView::placeLineMarks()
{
    if (m_placing)
        return;
    m_placing = true;
    // Each mark above its point; a mark that would cover one placed before it goes above that
    // one, so the marks of lines running close all stay readable.
    QList<QRectF> placed;
    for (int i = 0; i < 3; ++i) {
        const bool shown = m_lines[i]->isVisible() && chart()->plotArea().isValid();
        const QList<QPointF> points = m_lines[i]->points();
        for (int p = 0; p < m_lineMarks[i].size() && p < points.size(); ++p) {
            QGraphicsItem *card = m_lineMarks[i][p]->parentItem();
            card->setVisible(shown);
            if (!shown)
                continue;
            const QPointF at = chart()->mapToPosition(points[p], m_lines[i]);
            const QRectF box = card->boundingRect();
            QRectF where(at.x() - box.width() / 2, at.y() - box.height() - 4, box.width(), box.height());
            for (bool moved = true; moved;) {
                moved = false;
                for (const QRectF &other : std::as_const(placed))
                    if (where.intersects(other)) {
                        where.moveBottom(other.top() - 1);
                        moved = true;
                    }
            }
            placed << where;
            card->setPos(where.topLeft());
        }
    }
    m_placing = false;
}

QStringList TrendChartView::markTexts() const
{
    QStringList out;
    for (int i = 0; i < 3; ++i)
        if (m_bars[i]->isVisible())
            for (double v : values(i))
                out << chartMarkText(v, m_format);
    for (int i = 0; i < 3; ++i)
        if (m_lines[i]->isVisible())
            for (const QGraphicsSimpleTextItem *mark : m_lineMarks[i])
                out << mark->text();
    return out;
}

void TrendChartView::fitLabels()
{
    // The axis names each month or day in full where there is room, else by its number alone
    // (the chart's points keep their full labels).
    const QFontMetrics metrics(m_axisX->labelsFont());
    int widest = 0;
    for (const QString &label : std::as_const(m_labels))
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const double plot = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() - 120.0;
    const double room = m_labels.isEmpty() ? 0 : plot / m_labels.size();
    // Upright value marks where a bar is narrower than its mark (the shown bar series share
    // each month's or day's room).
    int barSeries = 0, widestMark = 0;
    for (int i = 0; i < 3; ++i)
        if (m_bars[i]->isVisible()) {
            ++barSeries;
            const QFontMetrics markMetrics(m_bars[i]->barSets().constFirst()->labelFont());
            for (double v : values(i))
                widestMark = std::max(widestMark, markMetrics.horizontalAdvance(chartMarkText(v, m_format)));
        }
    const double perBar = room / std::max(barSeries, 1);
    for (QBarSeries *bars : m_bars)
        bars->setLabelsAngle(room < 28 || perBar < widestMark + 4 ? -90 : 0);
    QStringList shown = m_labels;
    if (widest + 6 > room)
        for (QString &label : shown)
            label.chop(1);
    if (shown.isEmpty())
        shown << QString();
    shown = distinctCategories(shown);
    if (m_axisX->categories() != shown)
        m_axisX->setCategories(shown);
}

QStringList TrendChartView::seriesTitles()
{
    return {QStringLiteral("实际销售金额"), QStringLiteral("销售出货金额"), QStringLiteral("销售退货金额")};
}

QString TrendChartView::title() const { return chart()->title(); }

void TrendChartView::setTitle(const QString &title)
{
    chart()->setTitle(title);
    describe();
}

void TrendChartView::clearPoints() { setPoints({}, {}, {}, {}); }

void TrendChartView::setPoints(const QStringList &labels, const QList<double> &net, const QList<double> &sales, const QList<double> &returns)
{
    m_labels = labels;
    const QList<double> *columns[3] = {&net, &sales, &returns};
    fitLabels();
    for (int i = 0; i < 3; ++i) {
        QBarSet *set = m_bars[i]->barSets().constFirst();
        set->remove(0, set->count());
        QList<QPointF> points;
        for (QGraphicsSimpleTextItem *mark : std::as_const(m_lineMarks[i]))
            delete mark->parentItem();
        m_lineMarks[i].clear();
        for (int p = 0; p < columns[i]->size(); ++p) {
            // Each point has the value its mark and the grid show.
            const double v = chartMarkValue(columns[i]->at(p), m_format);
            set->append(v);
            points << QPointF(p, v);
            // A mark is its text on a small card edged in the series' colour, so that marks
            // of lines that run close stay readable where they overlap.
            auto *card = new QGraphicsRectItem(chart());
            auto *mark = new QGraphicsSimpleTextItem(chartMarkText(v, m_format), card);
            mark->setFont(set->labelFont());
            mark->setBrush(Qt::black);
            const QRectF text = mark->boundingRect();
            mark->setPos(2, 0);
            card->setRect(0, 0, text.width() + 4, text.height());
            card->setBrush(QColor(255, 255, 255, 225));
            card->setPen(QPen(SeriesColours[i], 1));
            card->setZValue(100);
            card->setVisible(false);
            m_lineMarks[i] << mark;
        }
        m_lines[i]->replace(points);
    }
    placeLineMarks();
    describe();
}

void TrendChartView::applyOptions(int style, const bool shown[3])
{
    QChart *c = chart();
    QList<QList<double>> drawn;
    for (int i = 0; i < 3; ++i) {
        const bool bar = style == 0 && shown[i];
        // Bars of hidden series would still take their share of each category's width: only
        // the shown bar series stay in the chart, in their order.
        if (c->series().contains(m_bars[i])) {
            c->removeSeries(m_bars[i]);
            m_bars[i]->setParent(this);
        }
        m_bars[i]->setVisible(bar);
        m_lines[i]->setVisible(style == 1 && shown[i]);
        if (bar || m_lines[i]->isVisible())
            drawn << values(i);
    }
    for (int i = 0; i < 3; ++i)
        if (m_bars[i]->isVisible()) {
            c->addSeries(m_bars[i]);
            m_bars[i]->attachAxis(m_axisX);
            m_bars[i]->attachAxis(m_axisY);
        }
    fitAxis(m_axisY, drawn);
    fitLabels();
    placeLineMarks();
    // Once the chart has laid the series out again.
    QTimer::singleShot(0, this, [this] { placeLineMarks(); });
    // The legend names only what is drawn.
    for (int i = 0; i < 3; ++i) {
        for (QLegendMarker *marker : chart()->legend()->markers(m_bars[i]))
            marker->setVisible(m_bars[i]->isVisible());
        for (QLegendMarker *marker : chart()->legend()->markers(m_lines[i]))
            marker->setVisible(m_lines[i]->isVisible());
    }
    describe();
}

QAbstractSeries *TrendChartView::series(int index) const
{
    if (index >= 0 && index < 3)
        return m_bars[index];
    if (index >= 3 && index < 6)
        return m_lines[index - 3];
    return nullptr;
}

QList<double> TrendChartView::values(int index) const
{
    QList<double> out;
    if (index >= 0 && index < 3) {
        const QBarSet *set = m_bars[index]->barSets().constFirst();
        for (int i = 0; i < set->count(); ++i)
            out << set->at(i);
    } else if (index >= 3 && index < 6) {
        for (const QPointF &p : m_lines[index - 3]->points())
            out << p.y();
    }
    return out;
}

void TrendChartView::describe()
{
    setAccessibleName(chart()->title());
    QStringList lines;
    for (int i = 0; i < 6; ++i) {
        if (!series(i)->isVisible())
            continue;
        const QList<double> v = values(i);
        QStringList points;
        for (int p = 0; p < v.size() && p < m_labels.size(); ++p)
            points << m_labels[p] + QLatin1Char(' ') + chartMarkText(v[p], m_format);
        lines << series(i)->name() + QStringLiteral(": ") + points.join(QStringLiteral(", "));
    }
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
}

// ---- persons ---------------------------------------------------------------------------------

PersonChartView::PersonChartView(QWidget *parent) : QChartView(parent)
{
    auto *chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_pie = new QPieSeries(chart);
    chart->addSeries(m_pie);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(300, 220);
}

void PersonChartView::setWithBars(bool withBars)
{
    if (!withBars || m_bars)
        return;
    QChart *c = chart();
    m_bars = new QBarSeries(c);
    m_bars->setLabelsVisible(true);
    m_bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    m_bars->setLabelsPrecision(MarkDigits);
    auto *set = new QBarSet(QStringLiteral("销售金额"));
    set->setColor(QColor(0x2e, 0x9b, 0x3c));
    set->setLabelColor(Qt::black);
    m_bars->append(set);
    c->addSeries(m_bars);
    m_axisX = new QBarCategoryAxis(c);
    m_axisY = new QValueAxis(c);
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    m_bars->attachAxis(m_axisX);
    m_bars->attachAxis(m_axisY);
    showBars(true);
}

QString PersonChartView::title() const { return chart()->title(); }

void PersonChartView::setTitle(const QString &title)
{
    chart()->setTitle(title);
    describe();
}

void PersonChartView::setPoints(const QStringList &labels, const QList<double> &values, const QStringList &shares)
{
    m_labels.clear();
    m_values.clear();
    QStringList kept;
    const double total = Numbers::roundTo(std::accumulate(values.cbegin(), values.cend(), 0.0), 4);
    const auto shareOf = [&](int i) { return i < shares.size() ? shares[i] : salesstats::shareText(values[i], total); };
    QList<int> order(labels.size());
    std::iota(order.begin(), order.end(), 0);
    if (labels.size() > ChartPersons) {
        // The largest amounts, in the order they came; the others in one point.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] > values[b]; });
        QList<int> largest = order.mid(0, ChartPersons - 1);
        std::sort(largest.begin(), largest.end());
        double rest = 0;
        for (int i = ChartPersons - 1; i < order.size(); ++i)
            rest += values[order[i]];
        for (int i : largest) {
            m_labels << labels[i];
            m_values << values[i];
            kept << shareOf(i);
        }
        m_labels << QStringLiteral("其他");
        m_values << Numbers::roundTo(rest, 4);
        kept << salesstats::shareText(m_values.last(), total);
    } else {
        m_labels = labels;
        m_values = values;
        for (int i = 0; i < labels.size(); ++i)
            kept << shareOf(i);
    }
    // Each point has the value its mark and the grid show.
    for (double &v : m_values)
        v = chartMarkValue(v);

    // Marks: the label and its share as the grid shows it.
    m_pie->clear();
    // All slices in one append: the chart lays its labels out once, not once per slice.
    QList<QPieSlice *> slices;
    for (int i = 0; i < m_labels.size(); ++i) {
        auto *slice = new QPieSlice(m_labels[i] + QLatin1Char(' ') + kept[i], std::max(0.0, m_values[i]));
        slice->setLabelVisible(true);
        slices << slice;
    }
    m_pie->append(slices);
    if (m_bars) {
        QBarSet *set = m_bars->barSets().constFirst();
        set->remove(0, set->count());
        set->append(m_values);
        m_axisX->clear();
        m_axisX->append(m_labels.isEmpty() ? QStringList{QString()} : distinctCategories(m_labels));
        fitAxis(m_axisY, {m_values});
    }
    showBars(m_barsShown);
    describe();
}

void PersonChartView::showBars(bool bars)
{
    m_barsShown = bars;
    const bool withBars = bars && m_bars;
    m_pie->setVisible(!withBars);
    if (m_bars) {
        m_bars->setVisible(withBars);
        m_axisX->setVisible(withBars);
        m_axisY->setVisible(withBars);
    }
    // The legend stands at the bottom: the pie's names the persons, the bars' the amount.
    chart()->legend()->setAlignment(Qt::AlignBottom);
    for (QLegendMarker *marker : chart()->legend()->markers(m_pie))
        marker->setVisible(!withBars);
    if (m_bars)
        for (QLegendMarker *marker : chart()->legend()->markers(m_bars))
            marker->setVisible(withBars);
}

void PersonChartView::describe()
{
    setAccessibleName(chart()->title());
    QStringList points;
    for (int i = 0; i < m_labels.size(); ++i)
        points << m_labels[i] + QLatin1Char(' ') + chartMarkText(m_values[i]);
    setAccessibleDescription(points.join(QStringLiteral(", ")));
}

QStringList PersonChartView::categories() const { return m_axisX ? m_axisX->categories() : QStringList(); }

void shareSplit(QSplitter *split, const ListGrid &grid)
{
    // Once: a handle the operator moved afterwards stays where he put it.
    if (!split || split->property("shared").toBool())
        return;
    split->setProperty("shared", true);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    const int total = split->width() > 0 ? split->width() : 1120;
    const int forGrid = std::min(grid.columnsWidth(), total / 2);
    split->setSizes({forGrid, std::max(total - forGrid - split->handleWidth(), 1)});
}
