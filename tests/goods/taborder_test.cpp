#include "goods/UCGHK.h"
#include "goods/UGHSqkhk.h"
#include "goods/USPXX.h"
#include "goods/Uwldw.h"
#include "goods/peoplepage.h"
#include "goods/registration_catalogue.h"
#include "purchasefixture.h"
#include "ui_UGHSqkhk.h"
#include "ui_peoplepage.h"

#include <QApplication>
#include <QTabWidget>

namespace {

// A control that Tab stops at while the window is as it is now.
bool tabStop(const QWidget *window, const QWidget *w)
{
    return w != window && window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus);
}

// The names of the controls Tab reaches from the window, in order, and of those it never
// reaches (a tab order that falls apart into separate rings leaves some out).
struct TabRing {
    QStringList reached;
    QStringList unreached;
};

TabRing tabRing(QWidget *window)
{
    TabRing ring;
    QList<const QWidget *> seen;
    int steps = 0;
    for (QWidget *w = window->nextInFocusChain(); w && w != window && steps < 2000; w = w->nextInFocusChain(), ++steps)
        if (tabStop(window, w) && !seen.contains(w)) {
            seen << w;
            ring.reached << w->objectName();
        }
    for (const QWidget *w : window->findChildren<QWidget *>())
        if (tabStop(window, w) && !seen.contains(w))
            ring.unreached << w->objectName();
    return ring;
}

}

class TabOrderTest : public PurchaseTest {
protected:
    void SetUp() override
    {
        PurchaseTest::SetUp();
        goods::registerCatalogueWindows();
    }
    void TearDown() override
    {
        instances::reset();
        PurchaseTest::TearDown();
    }
};

// Every control of a window in the order of its form, and none left out of the ring that
// Tab runs through, whichever panels the window shows.
TEST_F(TabOrderTest, TabReachesEveryControlOfEachWindowInReadingOrder)
{
    open();
    const auto check = [](QWidget &window, const QStringList &order) {
        window.show();
        QApplication::processEvents();
        const TabRing ring = tabRing(&window);
        EXPECT_TRUE(ring.unreached.isEmpty()) << window.objectName().toStdString() << ": "
                                              << ring.unreached.join(' ').toStdString();
        QStringList listed;
        for (const QString &name : ring.reached)
            if (order.contains(name))
                listed << name;
        EXPECT_EQ(listed, order) << window.objectName().toStdString();
    };

    TFrmSPXXXX &editor = TFrmSPXXXX::instance();
    editor.prepareAdd();
    check(editor, {"Com_number", "Com_productClass", "Com_product", "RGGGOne", "Com_model", "Edcgdj", "Edxsdj",
                   "Com_numbernbbm", "Com_Ghs", "memo_rk", "RBLXBC", "SBSAVE", "sbexit"});
    editor.hide();

    TFrmSPXX &list = TFrmSPXX::instance();
    list.CanEditGoods = true;
    check(list, {"TreeView1", "SBAddLB", "Edbh", "DBGridEh7", "btnadd", "cButton_spint", "btn_Excel", "sbcancel"});
    list.hide();

    TFrmWLDW &party = TFrmWLDW::instance();
    check(party, {"EdPeoName", "MemoPeoAddr", "EdPeoEmail", "MemoPeoMemo", "spSkinButton7", "spSkinButton1"});
    party.hide();

    TFrmcgHK &repayment = instances::get<TFrmcgHK>();
    check(repayment, {"hykh", "btmhcxkh", "edbz", "btmhcx", "DBqkhk", "hkje", "btnqbhq", "HKRQ", "SZJSR", "BZ",
                      "spSkinExPanel1", "btnbc", "But_findcancel"});
    repayment.hide();

    // Both query panels of the debt statistics open, each tab in turn.
    TFrmGHSqkhk &debts = instances::get<TFrmGHSqkhk>();
    debts.show();
    debts.form().spSkinButton10->click();
    check(debts, {"btqbhyqk", "spSkinButton9", "RB_SeltimeType1_4", "Com_Kh1", "But_find1", "spSkinButton1", "DBGridEh1"});
    debts.form().pgqkhk->setCurrentWidget(debts.form().spSkinTabSheet2);
    debts.form().spSkinButton3->click();
    check(debts, {"BTNXFALL", "spSkinButton2", "RB_SeltimeType_4", "Com_Kh", "EDDJH", "edbz", "btnczcx", "blhkcxqx",
                  "DBhkjl"});
    debts.hide();

    show();
    window->trigger("MenuItem6Click");
    PeoplePage &people = *PeoplePage::of(*window);
    people.form().SBKHGLQuery->click();
    check(*window, {"EdPeoName", "MemoPeoMemo", "SBKHGLAdd", "SBKHGLExcel", "spSkinButton53", "EdfindKh", "SBFindKH",
                    "SBFINDKhglALL", "Memokhfind", "DBGridEh5"});
}
