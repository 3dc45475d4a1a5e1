/*
 * Swaps the up and down sort arrows on a copy of the header's option and lets the wrapped style
 * paint that copy; other primitives pass through as they come.
 */
#include "widgets/sortarrows.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOptionHeader>

namespace {

template<typename Option>
QStyleOptionHeader::SortIndicator turned(const Option &option)
{
    switch (option.sortIndicator) {
    case QStyleOptionHeader::SortUp:
        return QStyleOptionHeader::SortDown;
    case QStyleOptionHeader::SortDown:
        return QStyleOptionHeader::SortUp;
    default:
        return option.sortIndicator;
    }
}

}

// With no base, a second instance of the running style is made by name: the proxy owns its base,
// and QApplication::setStyle deletes the style it replaces.
SortArrowStyle::SortArrowStyle(QStyle *base)
    : QProxyStyle(base ? base : QStyleFactory::create(QApplication::style()->name()))
{
}

void SortArrowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == PE_IndicatorHeaderArrow) {
        // Tried first, since the plain cast below accepts a V2 option too and its copy would drop
        // the V2 fields.
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeaderV2 *>(option)) {
            QStyleOptionHeaderV2 copy(*header);
            copy.sortIndicator = turned(copy);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            return;
        }
        if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
            QStyleOptionHeader copy(*header);
            copy.sortIndicator = turned(copy);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void sortarrows::install()
{
    // A second wrapper would turn the arrows back.
    if (!qobject_cast<SortArrowStyle *>(QApplication::style()))
        QApplication::setStyle(new SortArrowStyle);
}
