// The goods boxes of the query and search panels take what the operator types as typed: a part
// of a class or a code stays a part once the box's list is filled, and the query matches it
// inside every class or code that holds it.
#include "checkout/huiyuanxf.h"
#include "checkout/huiyuanxf_gifts.h"
#include "checkout/registration_consumption.h"
#include "goods/purchaselist.h"
#include "goods/purchasepage.h"
#include "goods/registration_purchasing.h"
#include "members/UHYGL.h"
#include "members/memberconsumptionpage.h"
#include "members/registration_members.h"
#include "sales/profitreportpage.h"
#include "sales/registration_salespage.h"
#include "sales/saleslist.h"
#include "sales/salespage.h"
#include "sales/stockprofitpage.h"
#include "salesfixture.h"
#include "support/comboitems.h"
#include "support/events.h"
#include "support/typing.h"
#include "ui_UHYGL.h"
#include "ui_customerprofitpage.h"
#include "ui_huiyuanxf.h"
#include "ui_huiyuanxf_gifts.h"
#include "ui_memberconsumptionpage.h"
#include "ui_purchaselist.h"
#include "ui_saleslist.h"
#include "ui_salespage.h"
#include "ui_staffperformancepage.h"
#include "ui_stockprofitpage.h"
#include "widgets/goodscascade.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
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

// The quantity a profit list's rows add up to.
QString quantities(const ListGrid &grid)
{
    double sum = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
        sum += grid.value(r, "销售数量合计").toDouble();
    return QString::number(sum);
}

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
            catalogue(k);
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

// ---- a spec chosen from the lists, panel by panel ------------------------------------------

namespace {

// One class, name and spec under two codes, and a pen of another class. Each is bought, sold
// (quantities 1, 2 and 4) and given for points (8, 16 and 32).
const GoodsKey Loaf1{"食品", "面包", "大", "1001"};
const GoodsKey Loaf2{"食品", "面包", "大", "1011"};
const GoodsKey Ink{"文具", "笔", "黑", "4004"};

class ChosenSpecTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        goods::registerPurchasingWindows();
        sales::registerSalesPage();
        members::registerMemberWindows();
        checkout::registerConsumptionWindows();
        db::exec("DELETE FROM spxx");
        double quantity = 1;
        for (const GoodsKey &k : {Loaf1, Loaf2, Ink}) {
            catalogue(k);
            purchase(k, 100, 100, "2026-12-01");
            sale(k, quantity, 10 * quantity, "2026-12-02 10:00:00", "001");
            gift(k, 8 * quantity, "2026-12-03");
            quantity *= 2;
        }
    }

    static QString column(const ListGrid *grid, const char *field)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->value(r, QString::fromUtf8(field)).toString();
        out.sort();
        out.removeDuplicates();
        return out.join(',');
    }
    // An entry chosen from the box's list with the mouse, as the operator does.
    static void choose(QComboBox *box, const QString &text)
    {
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        box->showPopup();
        QAbstractItemView *list = box->view();
        ASSERT_TRUE(events::until([list] { return list->isVisible(); }));
        const QRect cell = list->visualRect(list->model()->index(row, box->modelColumn()));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_TRUE(events::until([list] { return !list->isVisible(); }));
        EXPECT_EQ(box->currentText(), text);
    }
};

}

// Class, name and spec chosen from the lists of every query panel with the shared goods boxes:
// the code box shows what the panel's own rule puts there (nothing, or the first code of the
// spec), its list holds both codes of the spec, and the query finds the goods the boxes say.
TEST_F(ChosenSpecTest, EachPanelLeavesTheCodeBoxAsItsRuleSaysAndItsQueryFindsWhatTheBoxesSay)
{
    open();
    const auto stock = [this] { return StockProfitPage::of(*window); };
    const auto customers = [this] { return CustomerProfitPage::of(*window); };
    const auto staff = [this] { return StaffPerformancePage::of(*window); };
    const auto sales = [this] { return SalesPage::of(*window); };
    const auto purchases = [this] { return PurchasePage::of(*window); };
    const auto consumption = [] { return &TFrmHYGL::instance().consumptionPage(); };
    const auto gifts = [] { return TFrmhyxfmain::instance().form().spSkinTabSheet2->findChild<GiftExchangeTab *>(); };
    // A page of the main window runs the script at once; a window of its own while it is shown.
    const auto onPage = [](std::function<void()> open) {
        return [open](const std::function<void()> &script) {
            open();
            script();
        };
    };
    const auto inWindow = [this](const char *dialog, const char *handler, std::function<void()> open) {
        return [this, dialog, handler, open](const std::function<void()> &script) {
            bool ran = false;
            ui->dialogs[dialog] = [&](QDialog &d) {
                QApplication::setActiveWindow(&d);
                open();
                script();
                ran = true;
                return int(QDialog::Rejected);
            };
            window->trigger(handler);
            EXPECT_TRUE(ran) << dialog;
            ui->dialogs.remove(dialog);
        };
    };
    using Boxes = std::array<QComboBox *, 4>;
    const auto boxesOf = [](const GoodsFilterGroup *g) { return Boxes{g->categoryBox(), g->nameBox(), g->specBox(), g->codeBox()}; };
    const struct {
        const char *panel;
        std::function<void(const std::function<void()> &)> within;
        std::function<Boxes()> boxes;
        std::function<void()> query;
        std::function<QString()> result;
        QString code;  // the code box after the spec is chosen
        QString found; // what the query then finds
    } panels[] = {
        {"sales search (spec chosen: code cleared)", onPage([&] {
             window->trigger("SBXschClick");
             sales()->form().cButton_find->click();
             sales()->list().form().timeFilter->setKind(period::Kind::All);
         }),
         [&] { return boxesOf(sales()->list().form().goodsFilter); }, [&] { sales()->list().form().But_find->click(); },
         [&] { return column(sales()->list().form().DBGridEh2, "商品编码"); }, "", "1001,1011"},
        {"member consumption query (spec chosen: codes listed)", inWindow("TFrmHYGL", "MHYXFCXClick", [&] {
             consumption()->form().btnjfhzp->click();
             consumption()->form().timeFilter->setKind(period::Kind::All);
         }),
         [&] { return boxesOf(consumption()->form().goodsFilter); }, [&] { consumption()->form().But_find1->click(); },
         [&] { return column(consumption()->form().DBGridEhXF, "商品编码"); }, "", "1001,1011"},
        {"gift exchange records (first entry selected)", inWindow("TFrmhyxfmain", "SBHYXfClick", [&] {
             TFrmhyxfmain &w = TFrmhyxfmain::instance();
             w.form().pageconxf->setCurrentWidget(w.form().spSkinTabSheet2);
             gifts()->form().cButton_find->click();
             gifts()->form().timeFilter->setKind(period::Kind::All);
         }),
         [&] { return boxesOf(gifts()->form().goodsFilter); }, [&] { gifts()->form().But_find->click(); },
         [&] { return column(gifts()->form().DBGridEh4, "商品编码"); }, "1001", "1001"},
        {"purchase search (first code selected)", onPage([&] {
             window->trigger("SBCgjhClick");
             purchases()->list().Button_findClick();
             purchases()->list().form().timeFilter->setKind(period::Kind::All);
         }),
         [&] { return boxesOf(purchases()->list().form().goodsFilter); }, [&] { purchases()->list().form().But_find1->click(); },
         [&] { return column(purchases()->list().form().DBGridEh1, "商品编码"); }, "1001", "1001"},
        {"stock and product profit (first code selected)", onPage([&] {
             window->trigger("SBKCLRClick");
             stock()->form().BtnFindXSTJ->click();
             stock()->form().timeFilter->setKind(period::Kind::All);
         }),
         [&] {
             const auto &f = stock()->form();
             return Boxes{f.Com_productClassXSTJ, f.Com_productXSTJ, f.Com_modelXSTJ, f.Com_numberXSTJ};
         },
         [&] { stock()->form().ButXstjFind->click(); }, [&] { return column(&stock()->grid(), "商品编码"); }, "1001", "1001"},
        {"customer profit (first code selected)", onPage([&] {
             window->trigger("MenuKHLRClick");
             QTest::keyClick(customers()->form().DGkhlr, Qt::Key_F5);
             customers()->form().timeFilter->button(period::Kind::All)->click();
         }),
         [&] {
             const auto &f = customers()->form();
             return Boxes{f.Com_productClassKHLR, f.Com_productKHLR, f.Com_modelKHLR, f.Com_numberKHLR};
         },
         [&] { customers()->form().btnCXKHLR->click(); }, [&] { return quantities(customers()->master()); }, "1001", "9"},
        {"staff performance (first code selected)", onPage([&] {
             window->trigger("MenuYGLRClick");
             staff()->form().BTFindYGLR->click();
             staff()->form().timeFilter->button(period::Kind::All)->click();
         }),
         [&] {
             const auto &f = staff()->form();
             return Boxes{f.Com_productClassYGLR, f.Com_productYGLR, f.Com_modelYGLR, f.Com_numberYGLR};
         },
         [&] { staff()->form().btnCXYGLR->click(); }, [&] { return quantities(staff()->master()); }, "1001", "9"},
    };
    for (const auto &p : panels) {
        SCOPED_TRACE(p.panel);
        p.within([&] {
            const auto [category, name, spec, code] = p.boxes();
            category->window()->show();
            choose(category, "食品");
            choose(name, "面包");
            choose(spec, "大");
            EXPECT_EQ(code->currentText(), p.code);
            EXPECT_EQ(comboItems(code), QStringList({"1001", "1011"}));
            p.query();
            EXPECT_EQ(p.result(), p.found);
        });
    }
}

// Enter after a part of an entry typed into a goods box of a profit page takes the part as the
// box's text and adds nothing to the box's list; the query then matches the part.
TEST_F(ChosenSpecTest, EnterAfterAPartTypedIntoAProfitPagesGoodsBoxAddsNothingToItsList)
{
    open();
    window->show();
    const struct {
        const char *page;
        std::function<std::array<QComboBox *, 2>()> open; // the class and name boxes, shown
        std::function<void()> query;
        std::function<QString()> result;
    } pages[] = {
        {"商品利润",
         [&] {
             window->trigger("SBKCLRClick");
             StockProfitPage *p = StockProfitPage::of(*window);
             p->form().BtnFindXSTJ->click();
             p->form().timeFilter->setKind(period::Kind::All);
             return std::array{p->form().Com_productClassXSTJ, p->form().Com_productXSTJ};
         },
         [&] { StockProfitPage::of(*window)->form().ButXstjFind->click(); },
         [&] { return column(&StockProfitPage::of(*window)->grid(), "商品编码"); }},
        {"客户利润",
         [&] {
             window->trigger("MenuKHLRClick");
             CustomerProfitPage *p = CustomerProfitPage::of(*window);
             QTest::keyClick(p->form().DGkhlr, Qt::Key_F5);
             p->form().timeFilter->button(period::Kind::All)->click();
             return std::array{p->form().Com_productClassKHLR, p->form().Com_productKHLR};
         },
         [&] { CustomerProfitPage::of(*window)->form().btnCXKHLR->click(); },
         [&] { return quantities(CustomerProfitPage::of(*window)->master()); }},
        {"员工业绩",
         [&] {
             window->trigger("MenuYGLRClick");
             StaffPerformancePage *p = StaffPerformancePage::of(*window);
             p->form().BTFindYGLR->click();
             p->form().timeFilter->button(period::Kind::All)->click();
             return std::array{p->form().Com_productClassYGLR, p->form().Com_productYGLR};
         },
         [&] { StaffPerformancePage::of(*window)->form().btnCXYGLR->click(); },
         [&] { return quantities(StaffPerformancePage::of(*window)->master()); }},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        const auto [category, name] = p.open();
        ASSERT_EQ(comboItems(category), QStringList({"文具", "食品"}));
        choose(category, "食品");
        ASSERT_EQ(comboItems(name), QStringList{"面包"});
        for (QComboBox *box : {name, category}) {
            const QStringList before = comboItems(box);
            box->lineEdit()->setFocus();
            box->lineEdit()->selectAll();
            typeText(box->lineEdit(), box == name ? "面" : "食");
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(comboItems(box), before) << box->objectName().toStdString();
            EXPECT_EQ(box->currentText(), box == name ? "面" : "食");
        }
        p.query();
        EXPECT_EQ(p.result(), QString(p.page == QStringLiteral("商品利润") ? "1001,1011" : "27")) << "the loaves, found by the parts typed";
    }
}
