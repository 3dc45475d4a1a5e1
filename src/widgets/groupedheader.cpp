/*
 * Draws column titles in two storeys: paintSection() takes a section's full title from the model,
 * splits it at the bar and paints the group's band in the upper half and the caption in the lower.
 * No grouping is stored. Each section looks up its run of neighbours again while it paints, so a
 * changed title or a moved column shows at the next repaint. sizeHint() makes room for the two
 * lines.
 */
#include "widgets/groupedheader.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>

GroupedHeader::GroupedHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // A group's title is placed in the visible part of its band, so scrolling repaints it all.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent))
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
}

QString GroupedHeader::groupOf(const QString &title)
{
    // The first bar splits the title: "A|B|C" has the group "A" and the caption "B|C".
    const int bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : title.left(bar);
}

QString GroupedHeader::captionOf(const QString &title)
{
    const int bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? title : title.mid(bar + 1);
}

QString GroupedHeader::title(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

QSize GroupedHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(fontMetrics().height() * 2 + 12);
    return size;
}

void GroupedHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const QString full = title(logical);
    const QString group = groupOf(full);
    if (group.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    const int half = rect.height() / 2;

    // The group's band spans the run of visible neighbours with the same group; each section
    // draws its own slice of it.
    int first = visualIndex(logical), last = first;
    // Neighbours are walked in visual order, so a group split by a column moved between its
    // members gets two bands.
    while (first > 0 && groupOf(title(logicalIndex(first - 1))) == group)
        --first;
    while (last + 1 < count() && groupOf(title(logicalIndex(last + 1))) == group)
        ++last;
    // Within the visible part, so the group's title stays in sight while scrolling.
    const int left = std::max(0, sectionViewportPosition(logicalIndex(first)));
    const int right = std::min(viewport()->width(), sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last)));
    QStyleOptionHeader band;
    initStyleOption(&band);
    // The sections of a run lay out the same wide band and clip it to themselves. With sections of
    // 100 and 60 pixels the title is centred in 160, and the second section paints pixels 100 to
    // 160 of it.
    band.rect = QRect(left, rect.top(), right - left, half);
    band.text = group;
    band.textAlignment = Qt::AlignCenter;
    band.position = QStyleOptionHeader::Middle;
    band.section = logical;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
    style()->drawControl(QStyle::CE_Header, &band, painter, this);
    painter->restore();

    QStyleOptionHeader lower;
    initStyleOptionForIndex(&lower, logical);
    // The lower part takes what the halving leaves: a height of 41 gives 20 above and 21 below.
    lower.rect = QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    lower.text = captionOf(full);
    lower.textAlignment = Qt::AlignCenter;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &lower, painter, this);
    painter->restore();
}
