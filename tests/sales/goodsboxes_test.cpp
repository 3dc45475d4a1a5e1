// The goods boxes of the query and search panels take what the operator types as typed: a part
// of a class or a code stays a part once the box's list is filled, and the query matches it
// inside every class or code that holds it.
#include "goods/purchaselist.h"
#include "goods/purchasepage.h"
#include "goods/registration_purchasing.h"
#include "sales/profitreportpage.h"
#include "sales/registration_salespage.h"
#include "sales/saleslist.h"
#include "sales/salespage.h"
#include "sales/stockprofitpage.h"
#include "salesfixture.h"
#include "support/events.h"
#include "support/typing.h"
#include "ui_customerprofitpage.h"
#include "ui_purchaselist.h"
#include "ui_saleslist.h"
#include "ui_salespage.h"
#include "ui_staffperformancepage.h"
#include "ui_stockprofitpage.h"
#include "widgets/goodscascade.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Bread of one class, name and spec under three codes, and a pen of another class; each bought
// and sold once: quantities 1, 2, 4 and 8.
const GoodsKey Bread1{"食品", "面包", "大", "1001"};
const GoodsKey Bread2{"食品", "面包", "大", "2100"};
const GoodsKey Bread3{"食品", "面包", "大", "3003"};
const GoodsKey Pen{"文具", "笔", "黑", "4004"};

class GoodsBoxesTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        goods::registerPurchasingWindows();
        sales::registerSalesPage();
        db::exec("DELETE FROM spxx");
        double quantity = 1;
        for (const GoodsKey &k : {Bread1, Bread2, Bread3, Pen}) {
            db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码) VALUES (?, ?, ?, ?)", {k.category, k.name, k.spec, k.code});
            purchase(k, 10 * quantity, 10 * quantity, "2026-12-01");
            sale(k, quantity, 10 * quantity, "2026-12-02 10:00:00");
            quantity *= 2;
        }
    }

    // One query panel as the operator meets it: how it is opened and shown, its goods boxes,
    // how its query runs over all time, and what its result says of the goods it holds.
    struct Panel {
        const char *name;
        std::function<void()> show;
        std::function<std::array<QComboBox *, 4>()> boxes;
        std::function<void()> query;
        std::function<QString()> result;
        QString ofCode10, ofClassWen;
    };

    static QString codes(const ListGrid *grid)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->value(r, "商品编码").toString();
        out.sort();
        return out.join(',');
    }
    static QString quantities(const ListGrid &grid)
    {
        double sum = 0;
        for (int r = 0; r < grid.rowCount(); ++r)
            sum += grid.value(r, "销售数量合计").toDouble();
        return QString::number(sum);
    }

    // Types into a box's edit key by key, over whatever it held.
    static void type(QComboBox *box, const QString &text)
    {
        // Focused as the operator's click focuses it, in the active window: the box's list
        // would complete what is typed from here on.
        QWidget *window = box->window();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(events::active(window));
        box->lineEdit()->setFocus();
        ASSERT_TRUE(box->lineEdit()->hasFocus());
        box->lineEdit()->selectAll();
        typeText(box->lineEdit(), text);
    }
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
};

}

TEST_F(GoodsBoxesTest, APartOfAClassOrACodeStaysAsTypedAndTheQueryFindsEveryGoodsHoldingIt)
{
    open();
    const auto stock = [this] { return StockProfitPage::of(*window); };
    const auto customers = [this] { return CustomerProfitPage::of(*window); };
    const auto staff = [this] { return StaffPerformancePage::of(*window); };
    const auto sales = [this] { return SalesPage::of(*window); };
    const auto purchases = [this] { return PurchasePage::of(*window); };
    const Panel panels[] = {
        {"stock and product profit",
         [&] {
             window->trigger("SBKCLRClick");
             stock()->form().BtnFindXSTJ->click();
             stock()->form().timeFilter->setKind(period::Kind::All);
         },
         [&] {
             const auto &f = stock()->form();
             return std::array{f.Com_productClassXSTJ, f.Com_productXSTJ, f.Com_modelXSTJ, f.Com_numberXSTJ};
         },
         [&] { stock()->form().ButXstjFind->click(); }, [&] { return codes(&stock()->grid()); }, "1001,2100", "4004"},
        {"customer profit",
         [&] {
             window->trigger("MenuKHLRClick");
             QTest::keyClick(customers()->form().DGkhlr, Qt::Key_F5);
             customers()->form().timeFilter->button(period::Kind::All)->click();
         },
         [&] {
             const auto &f = customers()->form();
             return std::array{f.Com_productClassKHLR, f.Com_productKHLR, f.Com_modelKHLR, f.Com_numberKHLR};
         },
         [&] { customers()->form().btnCXKHLR->click(); }, [&] { return quantities(customers()->master()); }, "3", "8"},
        {"staff performance",
         [&] {
             window->trigger("MenuYGLRClick");
             staff()->form().BTFindYGLR->click();
             staff()->form().timeFilter->button(period::Kind::All)->click();
         },
         [&] {
             const auto &f = staff()->form();
             return std::array{f.Com_productClassYGLR, f.Com_productYGLR, f.Com_modelYGLR, f.Com_numberYGLR};
         },
         [&] { staff()->form().btnCXYGLR->click(); }, [&] { return quantities(staff()->master()); }, "3", "8"},
        {"sales search",
         [&] {
             window->trigger("SBXschClick");
             sales()->form().cButton_find->click();
             sales()->list().form().timeFilter->setKind(period::Kind::All);
         },
         [&] {
             const GoodsFilterGroup *g = sales()->list().form().goodsFilter;
             return std::array{g->categoryBox(), g->nameBox(), g->specBox(), g->codeBox()};
         },
         [&] { sales()->list().form().But_find->click(); }, [&] { return codes(sales()->list().form().DBGridEh2); }, "1001,2100",
         "4004"},
        {"purchase search",
         [&] {
             window->trigger("SBCgjhClick");
             purchases()->list().Button_findClick();
             purchases()->list().form().timeFilter->setKind(period::Kind::All);
         },
         [&] {
             const GoodsFilterGroup *g = purchases()->list().form().goodsFilter;
             return std::array{g->categoryBox(), g->nameBox(), g->specBox(), g->codeBox()};
         },
         [&] { purchases()->list().form().But_find1->click(); }, [&] { return codes(purchases()->list().form().DBGridEh1); },
         "1001,2100", "4004"},
    };
    for (const Panel &p : panels) {
        SCOPED_TRACE(p.name);
        p.show();
        const auto [category, name, spec, code] = p.boxes();

        // "文" would complete to 文具 from the class list; it stays "文" and finds the pens.
        ASSERT_GE(category->findText("文具"), 0);
        type(category, "文");
        EXPECT_EQ(category->currentText(), "文");
        p.query();
        EXPECT_EQ(p.result(), p.ofClassWen);

        // With the bread chosen down to its spec, "10" would complete to 1001 from the code list.
        choose(category, "食品");
        choose(name, "面包");
        choose(spec, "大");
        ASSERT_GE(code->findText("1001"), 0);
        type(code, "10");
        EXPECT_EQ(code->currentText(), "10");
        EXPECT_EQ(category->currentText(), "食品");
        p.query();
        EXPECT_EQ(p.result(), p.ofCode10);
        // A list still drops down to pick from.
        EXPECT_GT(code->count(), 1);
    }
}
