// The time choice of the query panels: "按日查询", "按月查询", "按年查询", "按时间段查询",
// "所有时间", with the day, month, year and range controls each kind shows, and the date
// range it stands for as a condition on a date column with bound "yyyy-MM-dd" texts.
#pragma once
#include "widgets/sqlcondition.h"

#include <QDate>
#include <QGroupBox>
#include <QList>
#include <QPair>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;

namespace period {

enum class Kind { Day = 0, Month = 1, Year = 2, Range = 3, All = 4 };

// The captions of the five kinds, in the order they are offered.
QStringList kindCaptions();

// The days [first, end): end is the day after the last day. Both invalid: all time.
struct DateRange {
    QDate first;
    QDate end;

    bool isAll() const { return !first.isValid() && !end.isValid(); }
    // The last day inside (invalid for all time).
    QDate last() const { return end.isValid() ? end.addDays(-1) : QDate(); }
    // column >= first AND column < end. Texts with a time ("2026-12-12 09:30:00") fall on
    // their day, so a range holds both its ends. Nothing for all time.
    SqlCondition condition(const QString &column) const;
    // column < end: everything up to the end of the period. Nothing for all time.
    SqlCondition upToEnd(const QString &column) const;

    static DateRange day(const QDate &day);
    static DateRange month(int year, int month);
    static DateRange year(int year);
    // From and to both included; a start after the end holds no day.
    static DateRange between(const QDate &from, const QDate &to);
    static DateRange all() { return {}; }
};

// A typed month ("1" to "12", blanks ignored) or year; AppError with a message otherwise.
int parseMonth(const QString &text);
int parseYear(const QString &text);

// The years (as "yyyy" texts, ascending) that occur in the given date columns.
QStringList yearsIn(const QList<QPair<QString, QString>> &tableColumns);

}

class PeriodFilter : public QGroupBox {
    Q_OBJECT
public:
    // The object names of the controls, as each query panel names them.
    struct Names {
        QString kind = QStringLiteral("RB_SeltimeType");
        QString prompt = QStringLiteral("LABQXZ");
        QString day = QStringLiteral("com_selday");
        QString monthOrYear = QStringLiteral("com_seltime");
        QString yearPanel = QStringLiteral("xspansely");
        QString year = QStringLiteral("xscbbcomyear");
        QString rangePanel = QStringLiteral("PnlAsjdCx");
        QString from = QStringLiteral("DateEditFrom");
        QString to = QStringLiteral("DateEditTo");
        QString promptText = QStringLiteral("请选择(必填)");
    };

    explicit PeriodFilter(QWidget *parent = nullptr);
    PeriodFilter(const Names &names, period::Kind initial, QWidget *parent = nullptr);

    // Chooses a kind as a click on it does (controls shown, defaults set); nothing happens
    // when that kind is already chosen.
    void setKind(period::Kind kind);
    period::Kind kind() const { return m_kind; }
    // Sets the chosen kind's controls up again as a click on it does (today's defaults, the
    // years offered), for a panel that does so each time it is shown.
    void reapply() { apply(m_kind); }

    // Where the years offered for a month or a year come from (the years of the list's data).
    void setYearSource(std::function<QStringList()> source) { m_yearSource = std::move(source); }

    QDate day() const;
    QString monthOrYearText() const;
    QString yearText() const;
    QDate from() const;
    QDate to() const;

    // The chosen period; AppError with a message when a typed month or year is no number.
    period::DateRange range() const;
    SqlCondition condition(const QString &column) const { return range().condition(column); }

    QRadioButton *button(period::Kind kind) const;
    QDateEdit *dayEdit() const { return m_day; }
    QComboBox *monthOrYearBox() const { return m_monthOrYear; }
    QComboBox *yearBox() const { return m_year; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }

Q_SIGNALS:
    void kindChanged(period::Kind kind);

private:
    void build(const Names &names);
    void apply(period::Kind kind);
    QStringList years() const;

    period::Kind m_kind = period::Kind::All;
    std::function<QStringList()> m_yearSource;
    QButtonGroup *m_group = nullptr;
    QLabel *m_prompt = nullptr;
    QDateEdit *m_day = nullptr;
    QComboBox *m_monthOrYear = nullptr;
    QWidget *m_yearPanel = nullptr;
    QComboBox *m_year = nullptr;
    QWidget *m_rangePanel = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
};
