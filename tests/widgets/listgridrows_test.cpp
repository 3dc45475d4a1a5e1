// The list grid over a statement of a few thousand rows: what it shows, sums, sorts, selects,
// prints and exports must be what a full load of the statement gives, while it reads only
// the rows that come into view.
#include "core/OLEExpExcel.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/xlsx.h"
#include "support/events.h"
#include "support/fixture.h"
#include "widgets/listgrid.h"
#include "widgets/listquery.h"

#include <QAccessible>
#include <QCollator>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <random>
#include <sqlite3.h>

namespace {

using Rows = QList<QVariantList>;

const QString Lines = QStringLiteral("SELECT ID AS id, 商品名称, 商品编码, 入库数量 AS 数量, 合计, 是否还款 FROM ypRk "
                                     "WHERE 入库数量 IS NULL OR 入库数量 > ? ORDER BY ID");
const QString NewestFirst = QStringLiteral("SELECT ID AS id, 商品名称, 商品编码, 入库数量 AS 数量, 合计, 是否还款 FROM ypRk "
                                           "WHERE 入库数量 IS NULL OR 入库数量 > ? ORDER BY ID DESC");
const QVariantList Floor{-50};
constexpr int Name = 1, Code = 2, Qty = 3, Total = 4;

class ListGridRowsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        // Names with repeats, Latin letters in both cases, empty and missing ones; numbers
        // whole and not, negative and missing; codes that are texts of digits.
        const QStringList names = {"白菜", "苹果", "香蕉", "西瓜", "绿茶", "矿泉水", "上衣", "白酒", "Apple", "apple", "橙汁", "酸奶"};
        const QStringList codes = {"00012", "00003", "S7060", "A1", "", "7"};
        std::mt19937 rng(12);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        db::Transaction tx;
        for (int i = 0; i < 3000; ++i) {
            const int n = pick(100);
            const QVariant name = n < 3 ? QVariant() : n < 6 ? QVariant(QString()) : QVariant(names.at(pick(int(names.size()))));
            const QVariant qty = pick(40) == 0 ? QVariant() : pick(4) == 0 ? QVariant(pick(2000) / 10.0 - 60) : QVariant(pick(160) - 60);
            const QVariant total = qty.isNull() || pick(10) == 0 ? QVariant() : QVariant(std::round(qty.toDouble() * 110) / 100);
            db::exec(QStringLiteral("INSERT INTO ypRk (商品名称, 商品编码, 入库数量, 合计, 是否还款) VALUES (?,?,?,?,?)"),
                     {name, pick(3) == 0 ? QVariant(QString::number(pick(500))) : QVariant(codes.at(pick(int(codes.size())))),
                      qty, total, pick(2)});
        }
        tx.commit();
    }

    // The statement's rows as a full load gives them.
    static Rows fullLoad(const QString &sql, const QVariantList &values = Floor)
    {
        Rows out;
        QSqlQuery q = db::exec(sql, values);
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c);
            out << row;
        }
        return out;
    }

    // Every row the grid shows, read as the view reads them.
    static Rows shown(const ListGrid &grid)
    {
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < grid.listModel()->fieldCount(); ++c)
                row << grid.listModel()->value(r, c);
            out << row;
        }
        return out;
    }

    // A title click's order worked out here: empty values, then numbers, then texts in
    // Chinese collation order; rows alike keep the statement's order.
    static Rows sorted(Rows rows, int column, Qt::SortOrder order)
    {
        QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        auto kind = [](const QVariant &v) {
            if (v.isNull() || v.toString().isEmpty())
                return 0;
            return v.typeId() == QMetaType::QString ? 2 : 1;
        };
        auto less = [&](const QVariantList &a, const QVariantList &b) {
            const QVariant &x = a.at(column), &y = b.at(column);
            if (kind(x) != kind(y))
                return kind(x) < kind(y);
            if (kind(x) == 1)
                return x.toDouble() < y.toDouble();
            return kind(x) == 2 && collator.compare(x.toString(), y.toString()) < 0;
        };
        if (order == Qt::AscendingOrder)
            std::stable_sort(rows.begin(), rows.end(), less);
        else
            std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList &a, const QVariantList &b) { return less(b, a); });
        return rows;
    }

    static double sumOf(const Rows &rows, int column)
    {
        double total = 0, carry = 0;
        for (const auto &r : rows)
            if (!r.at(column).isNull()) {
                const double n = r.at(column).toDouble(), t = total + n;
                carry += std::fabs(total) >= std::fabs(n) ? (total - t) + n : (n - t) + total;
                total = t;
            }
        return total + carry;
    }

    static int rowOfId(const Rows &rows, qint64 id)
    {
        for (int r = 0; r < rows.size(); ++r)
            if (rows.at(r).at(0).toLongLong() == id)
                return r;
        return -1;
    }

    static void expectSameRows(const Rows &actual, const Rows &expected, const char *what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (int r = 0; r < actual.size(); ++r)
            ASSERT_EQ(actual.at(r), expected.at(r)) << what << ": row " << r << " id " << expected.at(r).at(0).toLongLong();
    }

    static void expectFooterOf(const ListGrid &grid, const Rows &rows)
    {
        EXPECT_EQ(grid.rowCount(), rows.size());
        EXPECT_EQ(grid.footerText(Qty), ListModel::formatNumber(QString(), sumOf(rows, Qty)));
        EXPECT_EQ(grid.footerText(Total), ListModel::formatNumber(QStringLiteral("0.00"), sumOf(rows, Total)));
    }

    static void withFooter(ListGrid &grid)
    {
        grid.setFooterText(Name, QStringLiteral("合计"));
        grid.setFooterSum(Qty);
        grid.setFooterSum(Total, QStringLiteral("0.00"));
    }

    // The count passes (statements that count the rows) run while `work` runs.
    template <typename Work>
    static int countsRun(Work work)
    {
        int counts = 0;
        sqlite3_trace_v2(db::engine(), SQLITE_TRACE_STMT, [](unsigned, void *n, void *, void *sql) {
            if (std::strstr(static_cast<const char *>(sql), "count(*)"))
                ++*static_cast<int *>(n);
            return 0;
        }, &counts);
        work();
        sqlite3_trace_v2(db::engine(), 0, nullptr, nullptr);
        return counts;
    }

    static bool counted(const ListGrid &grid)
    {
        return events::until([&] { return !grid.listModel()->totalsPending(); });
    }

    static QString footerRead(const ListGrid &grid)
    {
        QAccessibleInterface *footer = QAccessible::queryAccessibleInterface(grid.findChild<QWidget *>(QStringLiteral("footer")));
        return footer ? footer->text(QAccessible::Description) : QStringLiteral("(none)");
    }

    // The rows the engine hands out while `work` runs.
    template <typename Work>
    static int rowsStepped(Work work)
    {
        int rows = 0;
        sqlite3_trace_v2(db::engine(), SQLITE_TRACE_ROW, [](unsigned, void *n, void *, void *) {
            ++*static_cast<int *>(n);
            return 0;
        }, &rows);
        work();
        sqlite3_trace_v2(db::engine(), 0, nullptr, nullptr);
        return rows;
    }
};

}

TEST_F(ListGridRowsTest, StatementsSplitBeforeTheirOwnOrder)
{
    const struct {
        const char *sql, *body, *orderBy;
    } cases[] = {
        {"SELECT a FROM t ORDER BY a DESC, b", "SELECT a FROM t", "a DESC, b"},
        {"SELECT a FROM t WHERE x = 'ORDER BY' ORDER BY ID;", "SELECT a FROM t WHERE x = 'ORDER BY'", "ID"},
        {"SELECT a, (SELECT max(b) FROM u ORDER BY b) AS m FROM t", "SELECT a, (SELECT max(b) FROM u ORDER BY b) AS m FROM t", ""},
        {"SELECT a FROM t ORDER BY a LIMIT 10", "SELECT a FROM t ORDER BY a LIMIT 10", ""},
        {"SELECT a FROM t -- ORDER BY a\n", "SELECT a FROM t -- ORDER BY a", ""},
        {"SELECT a FROM t UNION ALL SELECT b FROM u ORDER BY 1", "SELECT a FROM t UNION ALL SELECT b FROM u", "1"},
        {"SELECT \"ORDER\" FROM t order by \"ORDER\"", "SELECT \"ORDER\" FROM t", "\"ORDER\""},
    };
    for (const auto &c : cases) {
        const listquery::Parts parts = listquery::split(QString::fromUtf8(c.sql));
        EXPECT_EQ(parts.body, QString::fromUtf8(c.body)) << c.sql;
        EXPECT_EQ(parts.orderBy, QString::fromUtf8(c.orderBy)) << c.sql;
    }
    // A statement whose text holds a placeholder-like "%1" and ends in a comment is shown whole.
    const QString odd = QStringLiteral("SELECT 商品名称 FROM ypRk WHERE length('%1') = 2 -- 末尾的注释");
    ListGrid grid;
    grid.load(odd);
    EXPECT_EQ(grid.rowCount(), db::count(odd + QStringLiteral("\n")));
    EXPECT_GT(grid.rowCount(), ListModel::StretchRows);

    const QList<listquery::Term> terms = listquery::plainTerms(QStringLiteral("ypRk.ID DESC, \"商品名称\" COLLATE NOCASE, 2, abs(x), y"));
    ASSERT_EQ(terms.size(), 3); // a term that computes ends the plain ones
    EXPECT_EQ(terms.at(0).name, QStringLiteral("ID"));
    EXPECT_TRUE(terms.at(0).descending);
    EXPECT_EQ(terms.at(1).collation, QStringLiteral("NOCASE"));
    EXPECT_EQ(terms.at(2).number, 2);
}

TEST_F(ListGridRowsTest, RowsComeIntoViewAsAFullLoadHasThem)
{
    const Rows full = fullLoad(Lines);
    ListGrid grid;
    // The first stretch and the count are read, not the rows of the whole statement.
    EXPECT_LT(rowsStepped([&] { grid.load(Lines, Floor); }), 2 * ListModel::StretchRows + 2);
    ASSERT_EQ(grid.rowCount(), full.size());
    ASSERT_GT(full.size(), 5 * ListModel::StretchRows);

    // Scrolled to the end, the rows in sight are the last ones.
    grid.resize(700, 400);
    grid.show();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const int last = grid.indexAt(QPoint(5, grid.viewport()->height() - 5)).row();
    EXPECT_EQ(last, full.size() - 1);
    const int top = grid.indexAt(QPoint(5, 5)).row();
    for (int r = top; r <= last; ++r)
        EXPECT_EQ(grid.model()->index(r, Name).data().toString(), full.at(r).at(Name).toString()) << r;

    // Rows asked for out of order and then one after another.
    for (int r : {1234, 17, int(full.size()) - 1, 999, 2 * ListModel::StretchRows})
        EXPECT_EQ(grid.value(r, QStringLiteral("id")), full.at(r).at(0)) << r;
    expectSameRows(shown(grid), full, "in order");
    EXPECT_FALSE(grid.value(full.size(), QStringLiteral("id")).isValid());
}

TEST_F(ListGridRowsTest, FooterSumsAndCountAreThoseOfAFullLoad)
{
    const Rows full = fullLoad(Lines);
    ListGrid grid;
    grid.load(Lines, Floor);
    withFooter(grid);
    expectFooterOf(grid, full);
    EXPECT_NEAR(grid.footerSum(Qty), sumOf(full, Qty), 1e-9);

    // Rows deleted from the database and taken out of the list: count and sums follow.
    QVariantList gone;
    for (int r : {3, 4, 5, 2000})
        gone << full.at(r).at(0);
    db::exec(QStringLiteral("DELETE FROM ypRk WHERE ID IN (?,?,?,?)"), gone);
    grid.listModel()->removeRowNumbers({2000, 3, 5, 4});
    const Rows after = fullLoad(Lines);
    expectFooterOf(grid, after);
    expectSameRows(shown(grid), after, "after the delete");
}

TEST_F(ListGridRowsTest, TitleClicksSortNumbersTextsAndEmptyValuesBothWays)
{
    const Rows full = fullLoad(Lines);
    ListGrid grid;
    grid.load(Lines, Floor);
    // The row selected goes where the order takes it, still selected.
    const QVariant selected = grid.value(1234, QStringLiteral("id"));
    grid.selectRow(1234, false);
    for (int column : {Qty, Name, Code}) {
        grid.titleClick(column);
        EXPECT_EQ(grid.selectedValues(QStringLiteral("id")), QVariantList{selected});
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), column);
        EXPECT_EQ(grid.sortedOrder(), Qt::AscendingOrder);
        expectSameRows(shown(grid), sorted(full, column, Qt::AscendingOrder), grid.listModel()->fieldName(column).toUtf8());
        grid.titleClick(column);
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        expectSameRows(shown(grid), sorted(full, column, Qt::DescendingOrder), grid.listModel()->fieldName(column).toUtf8());
    }
    // A row far down comes as directly as one near the top.
    grid.titleClick(Name);
    const Rows byName = sorted(full, Name, Qt::AscendingOrder);
    for (int r : {int(full.size()) - 1, int(full.size()) / 2, 3})
        EXPECT_EQ(grid.value(r, QStringLiteral("id")), byName.at(r).at(0)) << r;
    // The sums do not change with the order.
    withFooter(grid);
    expectFooterOf(grid, full);
}

TEST_F(ListGridRowsTest, ASelectionOverRowsNotYetReadIsCountedPrintedAndExportedWhole)
{
    const Rows full = fullLoad(NewestFirst);
    ListGrid grid;
    grid.load(NewestFirst, Floor);
    withFooter(grid);

    grid.selectAll();
    ui->answers.enqueue(true);
    EXPECT_TRUE(grid.confirmDelete());
    EXPECT_EQ(ui->lastText(), QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(full.size()));
    QVariantList ids;
    for (const auto &r : full)
        ids << r.at(0);
    EXPECT_EQ(grid.selectedValues(QStringLiteral("id")), ids);

    // A stretch selected from near the top to near the end.
    const QModelIndex from = grid.model()->index(10, 0), to = grid.model()->index(full.size() - 10, 0);
    grid.selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(grid.confirmDelete());
    EXPECT_EQ(ui->lastText(), QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(full.size() - 19));
    EXPECT_EQ(grid.selectedValues(QStringLiteral("id")), ids.mid(10, full.size() - 19));

    // The printout holds every row of the list, read through a cursor on each pass.
    grid.setColumnHidden(0, true);
    const tableprint::Document doc = grid.printDocument(QStringLiteral("采购进货清单"));
    ASSERT_TRUE(doc.readRows);
    EXPECT_TRUE(doc.rows.isEmpty());
    int printed = 0;
    QStringList cells, lastCells;
    for (auto rows = doc.readRows(); rows->next(cells); ++printed) {
        if (printed == 0) {
            EXPECT_EQ(cells.value(Name - 1), full.first().at(Name).toString());
        }
        lastCells = cells;
    }
    EXPECT_EQ(printed, full.size());
    EXPECT_EQ(lastCells.value(Code - 1), full.last().at(Code).toString());
    EXPECT_EQ(doc.footer.value(Qty - 1), ListModel::formatNumber(QString(), sumOf(full, Qty)));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    tableprint::setUpPrinter(printer, doc);
    EXPECT_GT(tableprint::pageCount(printer, doc), full.size() / 60);

    // The workbook holds every row too, under the title row, an empty one and the titles.
    QString exported;
    TOLEExcel::setOpener([&](const QString &path) {
        exported = path;
        return true;
    });
    ASSERT_TRUE(TOLEExcel::exportGrid(grid, QStringLiteral("采购进货记录")));
    TOLEExcel::setOpener({});
    const auto sheet = xlsx::readFirstSheet(exported);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rowCount(), full.size() + 3);
    EXPECT_EQ(sheet->rows.last().value(Code - 1).text, full.last().at(Code).toString());
    EXPECT_EQ(sheet->rows.at(3).value(Name - 1).text, full.first().at(Name).toString());
}

TEST_F(ListGridRowsTest, ASavedRowComesWhereAReloadWouldPutIt)
{
    const auto insert = [](const QString &name, double qty) {
        db::exec(QStringLiteral("INSERT INTO ypRk (商品名称, 商品编码, 入库数量, 合计, 是否还款) VALUES (?, '0001', ?, ?, 0)"),
                 {name, qty, qty * 2});
        return db::scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    };
    ListGrid grid;
    grid.load(NewestFirst, Floor);
    withFooter(grid);
    const int before = grid.rowCount();

    // In the statement's own order a new line comes first.
    const qint64 first = insert(QStringLiteral("白菜"), 7);
    EXPECT_EQ(grid.refreshRow(QStringLiteral("id"), first), 0);
    Rows full = fullLoad(NewestFirst);
    EXPECT_EQ(grid.rowCount(), before + 1);
    expectFooterOf(grid, full);
    expectSameRows(shown(grid), full, "newest first");

    // Sorted by name, each way: a new line goes among its like, the selected row stays selected.
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        grid.sortBy(Name, order);
        const qint64 kept = grid.value(1500, QStringLiteral("id")).toLongLong();
        grid.selectRow(1500, false);
        const qint64 added = insert(QStringLiteral("苹果"), 3.5);
        const int at = grid.refreshRow(QStringLiteral("id"), added);
        full = sorted(fullLoad(NewestFirst), Name, order);
        EXPECT_EQ(at, rowOfId(full, added));
        EXPECT_EQ(grid.selectedValues(QStringLiteral("id")), QVariantList{kept});
        expectFooterOf(grid, full);
        expectSameRows(shown(grid), full, order == Qt::AscendingOrder ? "name ascending" : "name descending");
    }

    // An edit that moves the selected row: it moves with its selection.
    const qint64 edited = grid.selectedValues(QStringLiteral("id")).value(0).toLongLong();
    db::exec(QStringLiteral("UPDATE ypRk SET 商品名称 = '香蕉', 入库数量 = 1 WHERE ID = ?"), {edited});
    const int moved = grid.refreshRow(QStringLiteral("id"), edited);
    full = sorted(fullLoad(NewestFirst), Name, Qt::DescendingOrder);
    EXPECT_EQ(moved, rowOfId(full, edited));
    EXPECT_EQ(grid.selectedValues(QStringLiteral("id")), QVariantList{edited});
    expectFooterOf(grid, full);

    // An edit that takes a row out of the statement, and a delete: the row goes.
    db::exec(QStringLiteral("UPDATE ypRk SET 入库数量 = -99 WHERE ID = ?"), {edited});
    EXPECT_EQ(grid.refreshRow(QStringLiteral("id"), edited), -1);
    db::exec(QStringLiteral("DELETE FROM ypRk WHERE ID = ?"), {first});
    EXPECT_EQ(grid.refreshRow(QStringLiteral("id"), first), -1);
    full = sorted(fullLoad(NewestFirst), Name, Qt::DescendingOrder);
    expectFooterOf(grid, full);
    expectSameRows(shown(grid), full, "after the row went");
    EXPECT_EQ(grid.sortedColumn(), Name);
    EXPECT_EQ(grid.rowOf(QStringLiteral("id"), full.at(2222).at(0)), 2222);
}

// Opening a long list with its footer runs two statements: the first stretch of rows, then
// the count and every sum together. Its widths come from the titles, the footer and the
// first screenful: a long name further down does not widen its column, a long one at the
// top is cut at the widest fitted width and shown whole in a tool tip.
TEST_F(ListGridRowsTest, OneAggregatePassAndWidthsFromTheFirstScreen)
{
    const Rows full = fullLoad(NewestFirst);
    const QString longName = QString(200, QChar(0x5BBD));
    db::exec(QStringLiteral("UPDATE ypRk SET 商品名称 = ? WHERE ID = ?"), {longName, full.at(2500).at(0)});
    ListGrid grid;
    int statements = 0;
    sqlite3_trace_v2(db::engine(), SQLITE_TRACE_STMT, [](unsigned, void *n, void *, void *) {
        ++*static_cast<int *>(n);
        return 0;
    }, &statements);
    grid.load(NewestFirst, Floor, QList<int>{Qty, Total});
    withFooter(grid);
    const QString footer = grid.footerText(Qty) + grid.footerText(Total); // painted as shown
    Q_UNUSED(footer);
    sqlite3_trace_v2(db::engine(), 0, nullptr, nullptr);
    EXPECT_EQ(statements, 2);
    expectFooterOf(grid, full);

    grid.resize(600, 400);
    grid.fitColumns({{Code, 77}});
    EXPECT_LT(grid.columnWidth(Name), grid.fontMetrics().horizontalAdvance(longName));
    EXPECT_GE(grid.columnWidth(Code), 77);
    EXPECT_GE(grid.columnWidth(Total), grid.fontMetrics().horizontalAdvance(grid.footerText(Total)));
    EXPECT_FALSE(grid.isElided(grid.listModel()->index(0, Name)));

    db::exec(QStringLiteral("UPDATE ypRk SET 商品名称 = ? WHERE ID = ?"), {longName, full.at(0).at(0)});
    grid.load(NewestFirst, Floor);
    grid.fitColumns();
    EXPECT_EQ(grid.columnWidth(Name), ListGrid::MaxFittedWidth);
    EXPECT_TRUE(grid.isElided(grid.listModel()->index(0, Name)));
    EXPECT_FALSE(grid.isElided(grid.listModel()->index(1, Name)));
}

// A long list shows its first screen before it is counted: the grid paints the first stretch
// with the footer's caption, then one pass reads the count and every sum. The scroll range,
// the footer and what accessibility reads of it then are those of a full load.
TEST_F(ListGridRowsTest, TheFirstScreenShowsBeforeTheCountAndTheSums)
{
    const Rows full = fullLoad(NewestFirst);
    ListGrid grid;
    grid.resize(600, 400);
    grid.show();
    ASSERT_TRUE(events::exposed(&grid));
    int paints = 0, paintsBeforeCount = -1;
    struct Paints : QObject {
        int *n;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*n;
            return false;
        }
    } filter;
    filter.n = &paints;
    grid.viewport()->installEventFilter(&filter);
    QObject::connect(grid.listModel(), &ListModel::totalsChanged, &grid, [&] {
        if (paintsBeforeCount < 0)
            paintsBeforeCount = paints;
    });

    EXPECT_EQ(countsRun([&] {
        grid.load(NewestFirst, Floor);
        withFooter(grid);
        grid.fitColumns();
        grid.selectRow(0, false);
    }), 0);
    EXPECT_TRUE(grid.hasRows());
    EXPECT_EQ(grid.model()->rowCount(), ListModel::StretchRows + 1);
    EXPECT_EQ(grid.shownFooterText(Name), QStringLiteral("合计"));
    EXPECT_EQ(grid.shownFooterText(Qty), QString());
    EXPECT_EQ(footerRead(grid), QStringLiteral("商品名称：合计"));

    int counts = countsRun([&] { ASSERT_TRUE(counted(grid)); });
    EXPECT_EQ(counts, 1);
    EXPECT_GT(paintsBeforeCount, 0);
    EXPECT_EQ(grid.model()->rowCount(), full.size());
    EXPECT_EQ(grid.currentRow(), 0);
    const QString qty = ListModel::formatNumber(QString(), sumOf(full, Qty));
    const QString total = ListModel::formatNumber(QStringLiteral("0.00"), sumOf(full, Total));
    EXPECT_EQ(grid.shownFooterText(Qty), qty);
    EXPECT_EQ(grid.shownFooterText(Total), total);
    EXPECT_EQ(footerRead(grid), QStringLiteral("商品名称：合计，数量：%1，合计：%2").arg(qty, total));
    EXPECT_GE(grid.columnWidth(Total), grid.fontMetrics().horizontalAdvance(total));
    // Scrolled to the end: the last row of the statement.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.indexAt(QPoint(5, grid.viewport()->height() - 5)).row(), full.size() - 1);
    expectSameRows(shown(grid), full, "once counted");

    // Sorted by a title before the count comes: the count and the sums are the same, the
    // rows those of the order.
    grid.load(NewestFirst, Floor);
    withFooter(grid);
    grid.titleClick(Name);
    ASSERT_TRUE(counted(grid));
    expectFooterOf(grid, full);
    expectSameRows(shown(grid), sorted(full, Name, Qt::AscendingOrder), "sorted before the count");

    // Asked for outright (a window's own label, a loop over every row), the count and the
    // sums are read at once.
    grid.load(NewestFirst, Floor);
    withFooter(grid);
    EXPECT_EQ(countsRun([&] { expectFooterOf(grid, full); }), 1);
    EXPECT_EQ(countsRun([&] { QCoreApplication::processEvents(); }), 0);
}

// A newer load, or the grid going away, before the pass: the stale pass never runs, and what
// waited for the first count is dropped with it.
TEST_F(ListGridRowsTest, ALoadBeforeTheCountDropsTheStalePass)
{
    const QVariantList higher{40};
    const Rows fewer = fullLoad(Lines, higher);
    ASSERT_GT(fewer.size(), ListModel::StretchRows);
    ListGrid grid;
    QStringList labels;
    int counts = countsRun([&] {
        grid.load(Lines, Floor);
        withFooter(grid);
        grid.whenCounted(&grid, [&] { labels << QStringLiteral("first"); });
        grid.load(Lines, higher);
        withFooter(grid);
        grid.whenCounted(&grid, [&] { labels << QStringLiteral("second ") + grid.footerText(Qty); });
        ASSERT_TRUE(counted(grid));
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(counts, 1);
    expectFooterOf(grid, fewer);
    EXPECT_EQ(labels, QStringList{QStringLiteral("second ") + ListModel::formatNumber(QString(), sumOf(fewer, Qty))});
    // Once counted, what waits runs at once.
    grid.whenCounted(&grid, [&] { labels << QStringLiteral("now"); });
    EXPECT_EQ(labels.size(), 2);

    // A short list has nothing to count; a grid closed before its pass takes it along.
    counts = countsRun([&] {
        grid.load(Lines + QStringLiteral(" LIMIT 5"), Floor);
        auto *closed = new ListGrid;
        closed->load(Lines, Floor);
        closed->whenCounted(closed, [&] { labels << QStringLiteral("closed"); });
        delete closed;
        events::settle();
    });
    EXPECT_EQ(counts, 0);
    EXPECT_EQ(labels.size(), 2);
    EXPECT_FALSE(grid.listModel()->totalsPending());
}

// A save that brings its row in, before the pass and after it: count and footer as a reload.
TEST_F(ListGridRowsTest, ASavedRowIsCountedBeforeAndAfterThePass)
{
    const auto insert = [](double qty) {
        db::exec(QStringLiteral("INSERT INTO ypRk (商品名称, 商品编码, 入库数量, 合计, 是否还款) VALUES ('白菜', '0001', ?, ?, 0)"),
                 {qty, qty * 2});
        return db::scalar(QStringLiteral("SELECT last_insert_rowid()"));
    };
    ListGrid grid;
    grid.load(NewestFirst, Floor, QList<int>{Qty, Total});
    withFooter(grid);
    const QVariant first = insert(7);
    grid.listModel()->refreshWritten(0, {ListModel::Written{first, std::nullopt}});
    EXPECT_FALSE(grid.listModel()->totalsPending());
    Rows full = fullLoad(NewestFirst);
    expectFooterOf(grid, full);
    expectSameRows(shown(grid), full, "saved before the count");

    grid.load(NewestFirst, Floor, QList<int>{Qty, Total});
    withFooter(grid);
    ASSERT_TRUE(counted(grid));
    // An edit of a row at hand and a new row, after the count: changed by those rows alone.
    const QVariant edited = grid.value(3, QStringLiteral("id"));
    QVector<QVariant> before;
    for (int c = 0; c < grid.listModel()->fieldCount(); ++c)
        before << grid.value(3, grid.listModel()->fieldName(c));
    db::exec(QStringLiteral("UPDATE ypRk SET 入库数量 = 55, 合计 = 0.25 WHERE ID = ?"), {edited});
    const QVariant second = insert(2.5);
    EXPECT_EQ(countsRun([&] {
        grid.listModel()->refreshWritten(0, {ListModel::Written{edited, before}, ListModel::Written{second, std::nullopt}});
    }), 0);
    full = fullLoad(NewestFirst);
    expectFooterOf(grid, full);
    expectSameRows(shown(grid), full, "saved after the count");
}
