// What the staff and the member sales statistics pages share: the year and month choice
// (with "所有年" and "所有月份"), the grid of each person's amount and share with its footer,
// the chart, printing and Excel export.
#pragma once
#include "sales/salesstatistics.h"

#include <QWidget>

class ListGrid;
class PersonChartView;
class QAbstractButton;
class QComboBox;
class QPushButton;
class StatisticsButtons;
class TFrm_shopmanage;

class PersonSalesPage : public QWidget {
    Q_OBJECT
public:
    ~PersonSalesPage() override;

    ListGrid *grid() const { return m_c.grid; }
    PersonChartView *chart() const { return m_c.chart; }

    void pageShow();
    // Loads the statistics of the year and month typed or chosen; an empty box does nothing,
    // a year or month that is no number is told and leaves the last result.
    void loadStatistics();
    // A box's text was chosen or confirmed: loads unless these texts were loaded (or tried) last.
    void boxesConfirmed();
    // Member page: bars or the pie, as the display style says.
    void applyChartStyle();
    void printClick();
    void excelClick();

protected:
    struct Controls {
        QComboBox *year, *month;
        QAbstractButton *bars; // member page only
        ListGrid *grid;
        PersonChartView *chart;
        QPushButton *print, *excel;
        StatisticsButtons *buttons;
    };
    PersonSalesPage(salesstats::Person kind, TFrm_shopmanage &main, QWidget &page);
    void setUp(const Controls &c);

private:
    salesstats::Person m_kind;
    TFrm_shopmanage &m_main;
    Controls m_c{};
    bool m_filling = false;
    QString m_loaded;
};
