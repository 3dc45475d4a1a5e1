// Column titles mark a list sorted descending (newest or largest first) with an arrow pointing
// down and one sorted ascending with an arrow pointing up. Qt's own styles draw them the other
// way round, so the program's style passes the header's arrow on turned over.
#pragma once
#include <QProxyStyle>

class SortArrowStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps `base` (taking it over), or the application's style when none is given.
    explicit SortArrowStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

namespace sortarrows {

// Makes the application's style a SortArrowStyle over the style in use.
void install();

}
