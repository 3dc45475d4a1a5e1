// The totals of the owner's pages as an assistive tool reads them: walking the window from
// its top, past each grid's rows, it reaches the grid's footer under the grid's column titles.
#include "sales/statisticsfixture.h"

#include "sales/UYGTC.h"
#include "sales/customerprofitpage.h"
#include "sales/registration_profit.h"
#include "support/accessiblewalk.h"
#include "support/events.h"
#include "ui_UYGTC.h"
#include "widgets/listgrid.h"
#include "widgets/rowdetail.h"


namespace {

class FooterAccessTest : public StatisticsTest {
protected:
    void SetUp() override
    {
        StatisticsTest::SetUp();
        sales::registerProfitWindows();
        purchase(QStringLiteral("2026-12-01"), 10, 30, 30);
        sale(QStringLiteral("2026-12-02 09:00:00"), 2, 12.5, QStringLiteral("超级用户"), QStringLiteral("8001"));
        sale(QStringLiteral("2026-12-03 09:00:00"), -1, -6, QStringLiteral("超级用户"), QStringLiteral("8001"));
        entry(QStringLiteral("2026-12-04"), QStringLiteral("房租(经营支出)"), -2000);
    }

    // The footers reached from the top of `top` match, grid by grid, what each grid's footer
    // shows under its shown columns.
    static void expectReached(QWidget *top, const QList<ListGrid *> &grids)
    {
        for (ListGrid *g : grids)
            ASSERT_TRUE(events::until([g] { return !g->listModel()->totalsPending(); }));
        const QList<accessiblewalk::Footer> reached = accessiblewalk::footers(top);
        for (ListGrid *g : grids) {
            SCOPED_TRACE(g->objectName().toStdString());
            QStringList titles, texts;
            for (int c : g->visibleColumns()) {
                titles << g->listModel()->title(c);
                texts << g->footerText(c);
            }
            const auto it = std::find_if(reached.cbegin(), reached.cend(), [g](const accessiblewalk::Footer &f) {
                return f.table->parent() && f.table->parent()->object() == g;
            });
            ASSERT_NE(it, reached.cend());
            EXPECT_EQ(it->titles, titles);
            EXPECT_EQ(it->texts, texts);
            EXPECT_TRUE(texts.contains(QStringLiteral("合计")));
            EXPECT_FALSE(it->table->state().invisible);
        }
    }

    static QList<ListGrid *> footedGrids(QWidget *within)
    {
        QList<ListGrid *> out;
        for (ListGrid *g : within->findChildren<ListGrid *>())
            if (g->isVisible() && g->hasFooter())
                out << g;
        return out;
    }
};

}

TEST_F(FooterAccessTest, EveryFooterOfTheOwnersPagesIsReachedFromTheWindow)
{
    TFrm_shopmanage &w = open();
    show();
    const char *const pages[] = {"SBKCLRClick", "MenuKHLRClick", "MenuYGLRClick", "N1Click",
                                 "NRXSTJClick", "N2Click",       "NKHXSTJClick",  "SBSZClick"};
    for (const char *handler : pages) {
        SCOPED_TRACE(handler);
        w.trigger(QString::fromUtf8(handler));
        QCoreApplication::processEvents();
        if (QString::fromUtf8(handler) == QStringLiteral("MenuKHLRClick")) {
            CustomerProfitPage::of(w)->rows().expand(0); // the member's sales under the row
            QCoreApplication::processEvents();
        }
        const QList<ListGrid *> grids = footedGrids(w.activePage());
        ASSERT_FALSE(grids.isEmpty());
        expectReached(&w, grids);
    }

    // The commission form is a window of its own.
    bool walked = false;
    ui->dialogs["TFrmYGTC"] = [&](QDialog &d) {
        walked = true;
        expectReached(&d, footedGrids(&d));
        EXPECT_FALSE(footedGrids(&d).isEmpty());
        return int(QDialog::Rejected);
    };
    w.trigger(QStringLiteral("BTYGTCClick"));
    EXPECT_TRUE(walked);
}
