/*
 * Draws, measures and handles cells with a drop-down button and leaves the other cells to
 * QStyledItemDelegate. buttonRect() alone decides where the button sits: paint() draws it there,
 * sizeHint() adds its width and editorEvent() tests the mouse against it. A change to that
 * rectangle therefore moves the picture and the click area together.
 */
#include "widgets/griddelegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

const QStyle *styleOf(const QWidget *widget) { return widget ? widget->style() : QApplication::style(); }

}

GridDelegate::GridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// At most half the cell, so a narrow column keeps room for text. With a cell 100 wide and 20 high
// at 0,0 and a scroll bar extent of 17, width is 19 and the button covers x 81 to 98, leaving a
// pixel free at the right, top and bottom.
QRect GridDelegate::buttonRect(const QRect &cell, const QWidget *widget)
{
    const int width = qMin(cell.width() / 2, styleOf(widget)->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget) + 2);
    return QRect(cell.right() - width + 1, cell.top() + 1, width - 1, cell.height() - 2);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!hasButton(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background whole, its text beside the button (elided there), the button last.
    const QStyle *style = styleOf(option.widget);
    const QRect button = buttonRect(option.rect, option.widget);
    // Painted over the full cell, since the text pass below covers only the part left of the
    // button.
    QStyleOptionViewItem background(option);
    initStyleOption(&background, index);
    background.text.clear();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, option.widget);
    QStyleOptionViewItem text(option);
    text.rect.setRight(button.left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton bevel;
    bevel.rect = button;
    bevel.state = QStyle::State_Enabled | QStyle::State_Raised;
    bevel.palette = option.palette;
    style->drawControl(QStyle::CE_PushButtonBevel, &bevel, painter, option.widget);
    QStyleOption arrow;
    // Three pixels in on each side: a button of 18 by 18 gets an arrow of 12 by 12.
    arrow.rect = button.adjusted(3, 3, -3, -3);
    arrow.state = QStyle::State_Enabled;
    arrow.palette = option.palette;
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
}

// The 1000 wide trial cell keeps the half-cell limit out of play; the 1 added is the pixel
// buttonRect() leaves free.
QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (hasButton(index))
        size.rwidth() += buttonRect(QRect(0, 0, 1000, size.height()), option.widget).width() + 1;
    return size;
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Editors of other kinds, such as a spin box, pass through without the setup.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && editorSetup)
        editorSetup(line, index.column());
    return editor;
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Other events, other mouse buttons and releases beside the button go on to the base class.
    if (hasButton(index) && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect, option.widget).contains(mouse->position().toPoint())) {
            Q_EMIT buttonClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
