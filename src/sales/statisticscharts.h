// The charts of the statistics pages, drawn with Qt Charts: the turnover chart of the monthly
// and daily pages (three bar and three line series, one of each per amount, shown by style
// and content) and the persons' chart of the staff and member pages (a pie, and on the member
// page bars as well). Each chart's title and values are given to accessibility too.
#pragma once
#include <QChartView>
#include <QList>
#include <QString>
#include <QStringList>

class QGraphicsSimpleTextItem;

class ListGrid;
class QAbstractSeries;
class QSplitter;
class QBarCategoryAxis;
class QBarSeries;
class QLineSeries;
class QPieSeries;
class QValueAxis;

class TrendChartView : public QChartView {
    Q_OBJECT
public:
    explicit TrendChartView(QWidget *parent = nullptr);

    // The series titles, in the order of their index (0-2 bars, 3-5 lines).
    static QStringList seriesTitles();

    QString title() const;
    void setTitle(const QString &title);
    // How the grid beside the chart shows the amounts ("" the plain number text, or a format
    // such as "#0.##"): each point's mark shows its value the same way.
    void setValueFormat(const QString &format) { m_format = format; }
    // Empties all six series (the title stays).
    void clearPoints();
    // One point per label in each series: the net amount to series 0 and 3, the sales to 1
    // and 4, the returns to 2 and 5.
    void setPoints(const QStringList &labels, const QList<double> &net, const QList<double> &sales, const QList<double> &returns);
    // Style 0 bars, 1 lines, any other none; the series of each checked amount are shown.
    void applyOptions(int style, const bool shown[3]);

    QAbstractSeries *series(int index) const;
    // The labels and values of a series (for bars its one set).
    QStringList labels() const { return m_labels; }
    QList<double> values(int index) const;
    // The texts of the marks over the points of the shown series, in the order of the series.
    QStringList markTexts() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void describe();
    void fitLabels();
    void placeLineMarks();

    QBarSeries *m_bars[3];
    QLineSeries *m_lines[3];
    QBarCategoryAxis *m_axisX;
    QValueAxis *m_axisY;
    QStringList m_labels;
    QString m_format;
    // The marks of the line series, drawn by the chart (the series' own labels round to six
    // digits).
    QList<QGraphicsSimpleTextItem *> m_lineMarks[3];
    bool m_placing = false;
};

// The text of a chart's mark: the value as the grid shows it with `format` ("" the plain
// number text), and the value that text stands for.
QString chartMarkText(double value, const QString &format = QString());
double chartMarkValue(double value, const QString &format = QString());
// Category names for a bar axis, one per bar in the same order: names that read alike are
// kept apart by invisible marks, so every bar keeps its own category.
QStringList distinctCategories(const QStringList &labels);

// At most this many persons get a slice or bar of their own; the others share one "其他".
inline constexpr int ChartPersons = 30;

class PersonChartView : public QChartView {
    Q_OBJECT
public:
    explicit PersonChartView(QWidget *parent = nullptr);

    // The member chart also offers bars (shown at first).
    void setWithBars(bool withBars);
    QString title() const;
    void setTitle(const QString &title);
    // One point per person (labels as shown); beyond ChartPersons the largest amounts keep
    // their own point and the rest are summed under "其他". The pie's marks show each
    // person's share as the grid does (`shares`, or worked out from the values).
    void setPoints(const QStringList &labels, const QList<double> &values, const QStringList &shares = {});
    // Bars (true) or the pie.
    void showBars(bool bars);

    QPieSeries *pie() const { return m_pie; }
    QBarSeries *bars() const { return m_bars; }
    QStringList labels() const { return m_labels; }
    QList<double> values() const { return m_values; }
    // The names under the bars, one per bar (they may carry invisible marks, see
    // distinctCategories).
    QStringList categories() const;

private:
    void describe();

    QPieSeries *m_pie;
    QBarSeries *m_bars = nullptr;
    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QStringList m_labels;
    QList<double> m_values;
    bool m_barsShown = false;
};

// A statistics page's grid beside its chart, set on its first load: the grid as wide as its
// columns need (at most half the split), the chart takes the rest and any later widening.
void shareSplit(QSplitter *split, const ListGrid &grid);
