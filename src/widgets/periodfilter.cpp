/*
 * Turns a choice of day, month, year, span or all time into a half-open range of days, and that
 * range into an SQL condition with bound date texts. A click or setKind() stores the kind in
 * m_kind, then apply() shows the controls that belong to it and fills in their defaults. The
 * checked button, m_kind and the visible controls have to agree, so they are changed together
 * before kindChanged goes out. Typed months and years are checked when range() is called, which is
 * where a bad entry surfaces as an AppError.
 */
#include "widgets/periodfilter.h"

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "widgets/guard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The zero-padded form with the year first makes text order equal date order, which the
// comparisons in the conditions rely on.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QDateEdit *makeDateEdit(const QString &name, QWidget *parent)
{
    auto *e = new QDateEdit(Clock::today(), parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

}

// The position of each caption is the number of its Kind, since build() uses the index as the
// button id; a new or moved caption needs the same change in the enum.
QStringList period::kindCaptions()
{
    return {QStringLiteral("按日查询"), QStringLiteral("按月查询"), QStringLiteral("按年查询"), QStringLiteral("按时间段查询"),
            QStringLiteral("所有时间")};
}

// The column goes into the SQL text twice as given, so it must already be a usable column
// expression; only the two dates are bound, first before end. For 2026-12-12 the bounds are
// "2026-12-12" and "2026-12-13": "2026-12-12 09:30:00" sorts after the first and before the
// second, while an end bound of <= "2026-12-12" would lose it.
SqlCondition period::DateRange::condition(const QString &column) const
{
    if (isAll())
        return {};
    return {column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?"), {dayText(first), dayText(end)}};
}

SqlCondition period::DateRange::upToEnd(const QString &column) const
{
    if (isAll())
        return {};
    return {column + QStringLiteral(" < ?"), {dayText(end)}};
}

period::DateRange period::DateRange::day(const QDate &day) { return {day, day.addDays(1)}; }

// The end is the first day of the next month, so month lengths and the turn of the year need no
// special case: 2026 and 12 give 2026-12-01 up to, not including, 2027-01-01.
period::DateRange period::DateRange::month(int year, int month)
{
    const QDate first(year, month, 1);
    return {first, first.addMonths(1)};
}

period::DateRange period::DateRange::year(int year) { return {QDate(year, 1, 1), QDate(year + 1, 1, 1)}; }

// Moves the included last day to the excluded end: 2026-03-10 to 2026-03-12 ends at 2026-03-13.
// The wrong way round, 2026-03-12 to 2026-03-10 becomes first = end = 2026-03-12, which no date
// satisfies; both dates stay valid, so it isn't mistaken for all time.
period::DateRange period::DateRange::between(const QDate &from, const QDate &to)
{
    // A start after the end gives an empty range, as the comparison would.
    return {from, from > to ? from : to.addDays(1)};
}

int period::parseMonth(const QString &text)
{
    bool ok = false;
    const int m = text.trimmed().toInt(&ok);
    if (!ok || m < 1 || m > 12)
        throw AppError(QStringLiteral("月份输入有误,应为1到12的数字！"));
    return m;
}

int period::parseYear(const QString &text)
{
    bool ok = false;
    const int y = text.trimmed().toInt(&ok);
    // The upper limit is 9998 because a range may end on 1 January of the following year, and that
    // year must still have four digits for the text comparison to hold.
    if (!ok || y < 1000 || y > 9998)
        throw AppError(QStringLiteral("年份输入有误,应为四位数字！"));
    return y;
}

// Takes the first four characters of each stored date and merges the results of all the columns in
// one set, so a year found in several tables is listed once.
QStringList period::yearsIn(const QList<QPair<QString, QString>> &tableColumns)
{
    QSet<QString> seen;
    for (const auto &[table, column] : tableColumns) {
        const QString c = db::quoteName(column);
        // Both names are filled in by one arg() call, so a "%2" inside a column name would not be
        // taken for the table's place.
        QSqlQuery q = db::exec(QStringLiteral("SELECT DISTINCT substr(%1, 1, 4) FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''")
                                   .arg(c, db::quoteName(table)));
        while (q.next()) {
            const QString y = q.value(0).toString();
            bool ok = false;
            y.toInt(&ok);
            // Drops prefixes that are no number or are shorter than four characters, such as "202"
            // from a cut-off date. The equal length also lets the text sort below give ascending
            // years.
            if (ok && y.size() == 4)
                seen.insert(y);
        }
    }
    QStringList out(seen.cbegin(), seen.cend());
    out.sort();
    return out;
}

PeriodFilter::PeriodFilter(QWidget *parent) : PeriodFilter(Names(), period::Kind::All, parent) {}

PeriodFilter::PeriodFilter(const Names &names, period::Kind initial, QWidget *parent) : QGroupBox(QStringLiteral("按时间查询"), parent)
{
    build(names);
    m_kind = initial;
    m_group->button(int(initial))->setChecked(true);
    // No year source can be set this early, so a filter that starts as Month or Year offers an
    // empty year list until reapply() or a change of kind.
    apply(initial);
}

void PeriodFilter::build(const Names &names)
{
    auto *outer = new QVBoxLayout(this);
    auto *kinds = new QWidget(this);
    kinds->setObjectName(names.kind);
    auto *kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    m_group = new QButtonGroup(this);
    const QStringList captions = period::kindCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), kinds);
        b->setObjectName(names.kind + QLatin1Char('_') + QString::number(i));
        // The id equals the Kind's number, which lets the click handler and button() convert
        // between them by a plain cast.
        m_group->addButton(b, i);
        kindRow->addWidget(b);
    }
    kindRow->addStretch();
    outer->addWidget(kinds);

    auto *inputs = new QHBoxLayout;
    m_prompt = new QLabel(names.promptText, this);
    m_prompt->setObjectName(names.prompt);
    inputs->addWidget(m_prompt);

    m_day = makeDateEdit(names.day, this);
    inputs->addWidget(m_day);

    m_monthOrYear = new QComboBox(this);
    m_monthOrYear->setObjectName(names.monthOrYear);
    m_monthOrYear->setEditable(true);
    m_monthOrYear->setInsertPolicy(QComboBox::NoInsert); // Enter takes the text, it adds no entry
    m_monthOrYear->setMinimumContentsLength(5);
    inputs->addWidget(m_monthOrYear);

    m_yearPanel = new QWidget(this);
    m_yearPanel->setObjectName(names.yearPanel);
    auto *yearRow = new QHBoxLayout(m_yearPanel);
    yearRow->setContentsMargins(0, 0, 0, 0);
    yearRow->addWidget(new QLabel(QStringLiteral("月"), m_yearPanel));
    m_year = new QComboBox(m_yearPanel);
    m_year->setObjectName(names.year);
    m_year->setEditable(true);
    m_year->setInsertPolicy(QComboBox::NoInsert); // Enter takes the text, it adds no entry
    m_year->setMinimumContentsLength(5);
    yearRow->addWidget(m_year);
    yearRow->addWidget(new QLabel(QStringLiteral("年"), m_yearPanel));
    inputs->addWidget(m_yearPanel);

    m_rangePanel = new QWidget(this);
    m_rangePanel->setObjectName(names.rangePanel);
    auto *rangeRow = new QHBoxLayout(m_rangePanel);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    rangeRow->addWidget(new QLabel(QStringLiteral("从"), m_rangePanel));
    m_from = makeDateEdit(names.from, m_rangePanel);
    rangeRow->addWidget(m_from);
    rangeRow->addWidget(new QLabel(QStringLiteral("至"), m_rangePanel));
    m_to = makeDateEdit(names.to, m_rangePanel);
    rangeRow->addWidget(m_to);
    inputs->addWidget(m_rangePanel);
    inputs->addStretch();
    outer->addLayout(inputs);

    // idClicked comes from clicks and not from setChecked(), so setKind() does not run through
    // here a second time. A click on the kind already chosen is ignored, which keeps the dates and
    // texts entered so far.
    connect(m_group, &QButtonGroup::idClicked, this, guarded([this](int id) {
                if (id >= 0 && id <= int(period::Kind::All) && period::Kind(id) != m_kind) {
                    m_kind = period::Kind(id);
                    apply(m_kind);
                    Q_EMIT kindChanged(m_kind);
                }
            }));
}

void PeriodFilter::setKind(period::Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_group->button(int(kind))->setChecked(true);
    apply(kind);
    // Sent last, so that a listener calling range() already reads the new kind with its defaults.
    Q_EMIT kindChanged(kind);
}

// Without a source the lists are empty, but the boxes are editable and a year can still be typed.
QStringList PeriodFilter::years() const { return m_yearSource ? m_yearSource() : QStringList(); }

void PeriodFilter::apply(period::Kind kind)
{
    using period::Kind;
    const QDate today = Clock::today();
    const QString thisYear = QString::number(today.year());
    m_prompt->setVisible(kind != Kind::All);
    m_day->setVisible(kind == Kind::Day);
    // One box serves two kinds: it lists month numbers for Month and years for Year. That is why
    // both cases clear it first.
    m_monthOrYear->setVisible(kind == Kind::Month || kind == Kind::Year);
    m_yearPanel->setVisible(kind == Kind::Month);
    m_rangePanel->setVisible(kind == Kind::Range);
    switch (kind) {
    case Kind::Day:
        m_day->setDate(today);
        break;
    case Kind::Month: {
        m_monthOrYear->clear();
        for (int m = 1; m <= 12; ++m)
            m_monthOrYear->addItem(QString::number(m));
        m_monthOrYear->setCurrentIndex(today.month() - 1);
        m_year->clear();
        m_year->addItems(years());
        // Set after the items, because filling an empty box selects its first entry; this way the
        // current year shows even when the data has none of it.
        m_year->setEditText(thisYear);
        break;
    }
    case Kind::Year:
        m_monthOrYear->clear();
        m_monthOrYear->addItems(years());
        m_monthOrYear->setEditText(thisYear);
        break;
    case Kind::Range:
        m_from->setDate(today.addDays(-30));
        break;
    case Kind::All:
        break;
    }
}

QRadioButton *PeriodFilter::button(period::Kind kind) const { return qobject_cast<QRadioButton *>(m_group->button(int(kind))); }

QDate PeriodFilter::day() const { return m_day->date(); }

// In an editable box this is the text in the edit line, which need not be one of the entries.
QString PeriodFilter::monthOrYearText() const { return m_monthOrYear->currentText(); }

QString PeriodFilter::yearText() const { return m_year->currentText(); }

QDate PeriodFilter::from() const { return m_from->date(); }

QDate PeriodFilter::to() const { return m_to->date(); }

period::DateRange PeriodFilter::range() const
{
    using period::Kind;
    switch (m_kind) {
    case Kind::Day:
        return period::DateRange::day(day());
    case Kind::Month: {
        // Parsed in a statement of its own before the year, so when both entries are bad the
        // message is the one about the month.
        const int m = period::parseMonth(monthOrYearText());
        return period::DateRange::month(period::parseYear(yearText()), m);
    }
    case Kind::Year:
        return period::DateRange::year(period::parseYear(monthOrYearText()));
    case Kind::Range:
        return period::DateRange::between(from(), to());
    case Kind::All:
        break;
    }
    return period::DateRange::all();
}
