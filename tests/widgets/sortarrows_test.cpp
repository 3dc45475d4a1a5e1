// Column titles: a list sorted descending shows an arrow pointing down, ascending one pointing up.
#include "widgets/groupedheader.h"
#include "widgets/listgrid.h"
#include "widgets/sortarrows.h"

#include <QCommonStyle>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A style that keeps the arrow each header section asks it to draw.
class ArrowRecorder : public QCommonStyle {
public:
    // Mutable because drawPrimitive is const and still has to record.
    mutable QList<QStyleOptionHeader::SortIndicator> arrows;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        // Other primitives pass through here as well; the cast gives null when the option is not a
        // header's, and then nothing is recorded.
        if (element == PE_IndicatorHeaderArrow)
            if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option))
                arrows << header->sortIndicator;
        QCommonStyle::drawPrimitive(element, option, painter, widget);
    }
};

}

TEST(SortArrowsTest, ADescendingListShowsAnArrowPointingDown)
{
    const struct {
        Qt::SortOrder order;
        // QHeaderView by itself marks ascending order as SortDown, so these pairs hold only if
        // SortArrowStyle turns the arrow round before the recorder beneath it sees it.
        QStyleOptionHeader::SortIndicator arrow;
    } cases[] = {{Qt::DescendingOrder, QStyleOptionHeader::SortDown}, {Qt::AscendingOrder, QStyleOptionHeader::SortUp}};
    for (const auto &c : cases) {
        auto *recorder = new ArrowRecorder;
        // Declared before the view so that it outlives it: setStyle does not take ownership of a
        // style.
        SortArrowStyle style(recorder);
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("单据号"), QStringLiteral("日期")});
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->setStyle(&style);
        view.horizontalHeader()->setSortIndicatorShown(true);
        view.horizontalHeader()->setSortIndicator(0, c.order);
        view.resize(300, 200);
        // Grabbing renders the view at once without showing it, which is what makes the header
        // draw its arrow.
        view.grab();
        // Has to stop the test, since first() on an empty list is invalid.
        ASSERT_FALSE(recorder->arrows.isEmpty());
        EXPECT_EQ(recorder->arrows.first(), c.arrow) << int(c.order);
    }
}

// A grid with two-level titles (the stock page's) keeps what its own header did: the marker
// shows, a title click sorts.
TEST(SortArrowsTest, AGridWithTwoLevelTitlesShowsTheMarkerAndSortsOnAClick)
{
    auto *recorder = new ArrowRecorder;
    SortArrowStyle style(recorder);
    ListGrid grid;
    // The header is replaced before style and marker are set, as both would otherwise go to the
    // header being discarded.
    grid.setHorizontalHeader(new GroupedHeader(&grid));
    grid.setRows({QStringLiteral("商品大类"), QStringLiteral("进货数量")}, {{QStringLiteral("酒"), 2.0}, {QStringLiteral("饮料"), 1.0}});
    grid.setTitle(1, QStringLiteral("进货统计|进货数"));
    grid.horizontalHeader()->setStyle(&style);
    grid.setSortMarker(0, Qt::DescendingOrder);
    grid.resize(300, 200);
    grid.grab();
    ASSERT_FALSE(recorder->arrows.isEmpty());
    EXPECT_EQ(recorder->arrows.first(), QStyleOptionHeader::SortDown);

    // The signal is emitted directly in place of a mouse click, so no pixel position is needed.
    Q_EMIT grid.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(grid.sortedColumn(), 1);
    // Sorted ascending by quantity, the row with 1.0 moves above the one with 2.0, the reverse of
    // the order in which they were given.
    EXPECT_EQ(grid.value(0, QStringLiteral("商品大类")), QStringLiteral("饮料"));
}
