// What the monthly and the daily sales statistics pages share: the year (and month) choice,
// the grid of net, sold and returned amounts per month or day with its footer sums, the chart
// with its display style and content kept in the settings, printing and Excel export.
#pragma once
#include <QWidget>

class ListGrid;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class StatisticsButtons;
class TFrm_shopmanage;
class TrendChartView;

class SalesTrendPage : public QWidget {
    Q_OBJECT
public:
    ~SalesTrendPage() override;

    bool daily() const { return m_month != nullptr; }
    ListGrid *grid() const { return m_grid; }
    TrendChartView *chart() const { return m_chart; }

    // The page is shown: years, settings, statistics.
    void pageShow();
    // Loads the statistics of the year (and month) typed or chosen; an empty box does nothing,
    // a year or month that is no number is told and leaves the last result.
    void loadStatistics();
    // A box's text was chosen or confirmed: loads unless these texts were loaded (or tried) last.
    void boxesConfirmed();
    // Applies the display style and content to the chart.
    void applyChartOptions();
    // The page is left: the style and content go to the settings where they changed.
    void storeOptions();
    void printClick();
    void excelClick();

protected:
    struct Controls {
        QComboBox *year;
        QComboBox *month; // none on the monthly page
        QAbstractButton *bars, *lines;
        QCheckBox *content[3];
        ListGrid *grid;
        TrendChartView *chart;
        QPushButton *print, *excel;
        StatisticsButtons *buttons;
    };
    SalesTrendPage(TFrm_shopmanage &main, QWidget &page);
    // Called by the page's constructor once its form is set up.
    void setUp(const Controls &c);

    void hideEvent(QHideEvent *event) override;

private:
    QString key(const char *monthly) const;
    int style() const;

    TFrm_shopmanage &m_main;
    QWidget &m_page;
    QComboBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QButtonGroup *m_styles = nullptr;
    QCheckBox *m_content[3] = {};
    ListGrid *m_grid = nullptr;
    TrendChartView *m_chart = nullptr;
    bool m_shown = false;     // options read from the settings since the last store
    bool m_filling = false;   // the boxes are being filled: no loads
    QString m_loaded;         // year (and month) texts of the last load or attempt
};
