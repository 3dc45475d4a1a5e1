#include "core/pagecontrol.h"

#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>

namespace {

// The tab row draws its visible tabs only: while a working page (whose tab is hidden) is
// active, no scrap of that page's tab shows and no tab looks chosen. The navigation tab
// carries the opener's hint line, which can be longer than the window is wide: the tab
// keeps to a readable width, elides the rest and shows the whole line as its tooltip.
class PageTabBar : public QTabBar {
public:
    explicit PageTabBar(QWidget *parent) : QTabBar(parent) { setElideMode(Qt::ElideRight); }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        const int widest = fontMetrics().horizontalAdvance(QStringLiteral("界")) * 40;
        size.setWidth(std::min(size.width(), widest));
        return size;
    }

    void paintEvent(QPaintEvent *event) override
    {
        const int current = currentIndex();
        if (current < 0 || isTabVisible(current)) {
            QTabBar::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            painter.drawControl(QStyle::CE_TabBarTab, tab);
        }
    }
};

} // namespace

PageControl::PageControl(QWidget *parent) : QTabWidget(parent) { setTabBar(new PageTabBar(this)); }
