#include "checkout/Uxzgg.h"
#include "checkout/checkoutgoods.h"
#include "checkout/huiyuanxf.h"
#include "checkout/hyxfglxx.h"
#include "checkout/registration_consumption.h"
#include "core/mainhooks.h"
#include "goods/USPXX.h"
#include "goods/USPXXXX.h"
#include "members/memberops.h"
#include "members/membersfixture.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "ui_USPXXXX.h"
#include "ui_Uxzgg.h"
#include "ui_huiyuanxf.h"
#include "ui_hyxfglxx.h"
#include "support/pty.h"
#include "widgets/listgrid.h"

#include <QListWidget>

namespace {

// The shipped scale layout with the scale on.
checkoutgoods::ScaleLayout scaleOn()
{
    checkoutgoods::ScaleLayout l;
    l.enabled = true;
    return l;
}

}

TEST(ScaleBarcode, SplitsGoodsCodeAndQuantityByTheLayout)
{
    struct Case {
        const char *text;
        bool enabled;
        const char *code;
        const char *quantity; // nullptr: none
        bool bad;
    } cases[] = {
        {"SP00012300150", true, "000123", "001.50", false},
        {"sp00012300150", true, "000123", "001.50", false},   // the flag matches in either case
        {"SP00012300150", false, "SP00012300150", nullptr, false}, // scale off: the code as it is
        {"6901263792834", true, "6901263792834", nullptr, false},  // no flag: an ordinary code
        {"SP000123", true, "000123", nullptr, false},              // no weight part
        {"SP0001230X150", true, "000123", "0X1.50", true},         // a weight that is no number
    };
    for (const Case &c : cases) {
        checkoutgoods::ScaleLayout layout = scaleOn();
        layout.enabled = c.enabled;
        const checkoutgoods::ScaleReading r = checkoutgoods::ParseScaleBarcode(QString::fromUtf8(c.text), layout);
        EXPECT_EQ(r.code, QString::fromUtf8(c.code)) << c.text;
        EXPECT_EQ(r.quantity.has_value(), c.quantity != nullptr) << c.text;
        if (c.quantity && r.quantity)
            EXPECT_EQ(*r.quantity, QString::fromUtf8(c.quantity)) << c.text;
        EXPECT_EQ(r.badQuantity, c.bad) << c.text;
    }
    // A flag that must stand elsewhere keeps the code but still reads the weight.
    checkoutgoods::ScaleLayout moved = scaleOn();
    moved.flagPosition = "2";
    const auto r = checkoutgoods::ParseScaleBarcode("SP00012300150", moved);
    EXPECT_EQ(r.code, "SP00012300150");
    EXPECT_EQ(r.quantity.value_or(QString()), "001.50");
    // An empty flag marks no bar code as a scale's.
    checkoutgoods::ScaleLayout noFlag = scaleOn();
    noFlag.flag.clear();
    EXPECT_FALSE(checkoutgoods::ParseScaleBarcode("6901263792834", noFlag).quantity.has_value());
}

class CheckoutFormTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        checkout::registerConsumptionWindows();
        // Goods of our own: a drink bought 5 times, shirts in two specs, a fixed-price tea.
        addGoods("饮料", "橙汁", "1L", "J001", "0101", 10, 0);
        addGoods("衣服", "衬衫", "S", "C100", "0102", 100, 0);
        addGoods("衣服", "衬衫", "L", "C100", "0103", 120, 0);
        addGoods("茶", "龙井", "250g", "T001", "0104", 50, 1);
        purchase("饮料", "橙汁", "1L", "J001", 5);
        purchase("衣服", "衬衫", "L", "C100", 2);
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf) VALUES ('V01', '贵宾', '贵宾会员', '可用', 6000)");
    }
    void TearDown() override
    {
        TFrmhyxfmain::setCheckoutOpener({});
        memberops::setRechargeCompletion({});
        mainhooks::reset();
        MembersTest::TearDown();
    }

    static void addGoods(const QString &category, const QString &name, const QString &spec, const QString &code,
                         const QString &inner, double price, double fixed)
    {
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 销售单价, 折扣率) VALUES (?,?,?,?,?,?,?)",
                 {category, name, spec, code, inner, price, fixed});
    }
    static void purchase(const QString &category, const QString &name, const QString &spec, const QString &code, double qty)
    {
        db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 入库日期) VALUES (?,?,?,?,?,'2026-01-01')",
                 {category, name, spec, code, qty});
    }

    // The consumption window with the member of `card` shown, F8 (sale) or F9 (return), and
    // the checkout form worked by `script`.
    void checkout(const QString &card, Qt::Key key, const std::function<void(TFrmhyxfglxx &)> &script, bool noNegativeStock = false)
    {
        db::exec("DELETE FROM cjyhpwd");
        db::exec("INSERT INTO cjyhpwd (pwd, fkc) VALUES ('', ?)", {noNegativeStock ? 1 : 0});
        whenShown<TFrmhyxfglxx>("TFrmhyxfglxx", script);
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", [card, key](TFrmhyxfmain &w) {
            w.form().poskh->setText(card);
            QTest::keyClick(w.form().poskh, Qt::Key_Return);
            QTest::keyClick(w.form().poskh, key);
        });
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.CanEditGoods = true;
        w.form().poskh->clear();
        w.showModal();
    }
    static QLineEdit *codeBox(TFrmhyxfglxx &f) { return f.form().poscode->lineEdit(); }
    // Types a code into the code box as a scanner does and presses Enter.
    static void scan(TFrmhyxfglxx &f, const QString &code)
    {
        retype(codeBox(f), code);
        QTest::keyClick(codeBox(f), Qt::Key_Return);
    }
    static void key(TFrmhyxfglxx &f, Qt::Key k) { QTest::keyClick(f.form().possl, k); }
    static void clickRow(TFrmhyxfglxx &f, int row)
    {
        ListGrid &grid = f.lineGrid();
        const QRect cell = grid.visualRect(grid.model()->index(row, grid.visibleColumns().first()));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }

    struct Row {
        QString code, spec;
        double qty, total, price, discount;
        bool issued, returnLine;
        QString card;
    };
    static QList<Row> lines()
    {
        QList<Row> out;
        QSqlQuery q = db::exec("SELECT 商品编码, 商品规格, 出库数量, 合计, 折后单价, 折扣率, 是否出库, fagth, 客户 FROM ypck ORDER BY ID");
        while (q.next())
            out << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(),
                       q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toBool(), q.value(7).toBool(), q.value(8).toString()};
        return out;
    }
};

TEST_F(CheckoutFormTest, ASaleLineIsStoredPendingWithTotalsStockAndPoints)
{
    IniFile().writeString("hyjf", "edmxfjf", "2");
    checkout("001", Qt::Key_F8, [this](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        EXPECT_EQ(f.windowTitle(), "增加消费");
        EXPECT_EQ(u.SBSure->text(), "结帐(F5)");
        EXPECT_EQ(u.Lhykh->text(), "001");
        EXPECT_EQ(u.posdjh->text().size(), 13);
        EXPECT_EQ(u.Com_chr->currentText(), "小王");
        scan(f, "J001");
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        retype(codeBox(f), "J001");
        EXPECT_EQ(u.Com_product->text(), "橙汁");
        EXPECT_EQ(u.EdYJ->text(), "10");
        EXPECT_EQ(u.Edzhdj->text(), "10");
        EXPECT_EQ(u.Labkc->text(), "4"); // 5 bought, 1 on this bill
        retype(u.possl, "2.5");
        key(f, Qt::Key_F6);
        EXPECT_EQ(u.EDZJE->text(), "35");
        EXPECT_EQ(u.Edhjje->text(), "35");
        EXPECT_EQ(u.edqkje->text(), "0");
        EXPECT_EQ(u.Labkc->text(), "1.5");
        EXPECT_EQ(u.labjf->text(), "17"); // 35 yuan at 2 yuan a point
        EXPECT_EQ(u.possl->text(), "1");
        EXPECT_TRUE(u.poscode->currentText().isEmpty());
        EXPECT_EQ(f.lineGrid().rowCount(), 2);
        EXPECT_EQ(f.lineGrid().footerText(f.lineGrid().column("合计")), "35");
        // Paid in part leaves a debt; more than the total is refused and the debt stays.
        retype(u.Edhjje, "30");
        EXPECT_EQ(u.edqkje->text(), "5");
        u.Edhjje->setText("40");
        EXPECT_EQ(u.edqkje->text(), "5");
        EXPECT_EQ(messages(), QStringList{"已付金额不能大于总金额，请重新输入"});
    });
    const QList<Row> rows = lines();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].qty, 2.5);
    EXPECT_EQ(rows[1].total, 25);
    EXPECT_FALSE(rows[1].issued);
    EXPECT_FALSE(rows[1].returnLine);
    EXPECT_EQ(rows[1].card, "001");
}

TEST_F(CheckoutFormTest, SellingBeyondStockIsRefusedWhenNegativeStockIsBarred)
{
    checkout(
        "001", Qt::Key_F8,
        [this](TFrmhyxfglxx &f) {
            const auto &u = f.form();
            EXPECT_TRUE(f.NoNegativeStock);
            retype(codeBox(f), "J001");
            retype(u.possl, "3");
            key(f, Qt::Key_Return);
            retype(codeBox(f), "J001");
            EXPECT_EQ(u.Labkc->text(), "2");
            retype(u.possl, "3"); // the lines already on the bill count
            key(f, Qt::Key_Return);
            retype(u.possl, "abc"); // the filter lets no letter in
            EXPECT_EQ(u.possl->text(), "");
            retype(u.possl, "１。５"); // full-width digits and stop go in plain
            EXPECT_EQ(u.possl->text(), "1.5");
            u.possl->setText("x");
            key(f, Qt::Key_Return);     // a quantity is a number before it is compared
            retype(codeBox(f), "T001");
            u.possl->setText("1");
            key(f, Qt::Key_Return);
        },
        true);
    EXPECT_EQ(messages(), (QStringList{"您录入的出货数量3大于该商品现有库存数2，不能销售出货", "出货数量输入有误,应为数字！",
                                       "该商品库存数为0,不能销售出货"}));
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(CheckoutFormTest, AReturnLineIsStoredWithItsSignsAndNeverRefusedForStock)
{
    checkout(
        "001", Qt::Key_F9,
        [](TFrmhyxfglxx &f) {
            const auto &u = f.form();
            EXPECT_EQ(f.windowTitle(), "会员退货");
            EXPECT_EQ(u.SBSure->text(), "退款(F5)");
            EXPECT_EQ(u.spSkinStdLabel8->text(), "退货数量");
            retype(codeBox(f), "T001"); // never bought
            retype(u.possl, "2");
            key(f, Qt::Key_F6);
            EXPECT_EQ(u.EDZJE->text(), "100");
            EXPECT_EQ(u.labjf->text(), "50");
            // Clicking the line shows its quantity as typed.
            clickRow(f, 0);
            EXPECT_EQ(u.possl->text(), "2");
            EXPECT_TRUE(u.EDITJL->isEnabled());
        },
        true);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    const QList<Row> rows = lines();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].qty, -2);
    EXPECT_EQ(rows[0].total, -100);
    EXPECT_TRUE(rows[0].returnLine);
    EXPECT_FALSE(rows[0].issued);
}

TEST_F(CheckoutFormTest, ACodeWithTwoSpecsOpensTheChooser)
{
    QStringList offered;
    int choice = 1;
    ui->dialogs["TFrmXZGG"] = [&](QDialog &d) {
        auto &c = static_cast<TFrmXZGG &>(d);
        auto *list = c.form().LBGG;
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        EXPECT_EQ(list->currentRow(), 0);
        if (choice < 0) {
            QTest::keyClick(list, Qt::Key_Escape);
        } else {
            list->setCurrentRow(choice);
            QTest::keyClick(list, Qt::Key_Return);
        }
        return d.result();
    };
    checkout(
        "001", Qt::Key_F8,
        [&](TFrmhyxfglxx &f) {
            scan(f, "C100");
            EXPECT_EQ(f.form().EDZJE->text(), "120");
            // The line's own spec and stock count when it is changed: 2 L bought, 1 on the bill.
            clickRow(f, 0);
            EXPECT_EQ(f.form().Com_model->currentText(), "L");
            retype(f.form().possl, "3");
            key(f, Qt::Key_F8);
            retype(f.form().possl, "2");
            key(f, Qt::Key_F8);
            EXPECT_EQ(f.form().EDZJE->text(), "240");
            choice = -1;
            scan(f, "C100"); // cancelled: nothing added
            EXPECT_EQ(f.lineGrid().rowCount(), 1);
        },
        true);
    EXPECT_EQ(offered, (QStringList{"S", "L", "S", "L"}));
    EXPECT_EQ(messages(), QStringList{"修改后该商品的库存数将为负数,此次修改不成功"});
    const QList<Row> rows = lines();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].spec, "L"); // the spec chosen, weighed against its own stock
    EXPECT_EQ(rows[0].total, 240);
}

TEST_F(CheckoutFormTest, AFixedPriceItemLocksItsPriceBoxesAndTheNextItemGetsTheDiscountBack)
{
    checkout("V01", Qt::Key_F8, [](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        EXPECT_EQ(u.EDZK->text(), "0.8");
        retype(codeBox(f), "T001");
        EXPECT_EQ(u.EDZK->text(), "1");
        EXPECT_EQ(u.Edzhdj->text(), "50");
        EXPECT_TRUE(u.EdYJ->isReadOnly() && u.EDZK->isReadOnly() && u.Edzhdj->isReadOnly());
        EXPECT_FALSE(u.Labgdjg->isHidden());
        key(f, Qt::Key_Return);
        retype(codeBox(f), "J001");
        EXPECT_EQ(u.EDZK->text(), "0.8");
        EXPECT_EQ(u.Edzhdj->text(), "8");
        EXPECT_FALSE(u.EdYJ->isReadOnly() || u.EDZK->isReadOnly() || u.Edzhdj->isReadOnly());
        EXPECT_TRUE(u.Labgdjg->isHidden());
        key(f, Qt::Key_Return);
        EXPECT_EQ(u.EDZJE->text(), "58");
    });
    const QList<Row> rows = lines();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].discount, 1);
    EXPECT_EQ(rows[1].discount, 0.8);
    EXPECT_EQ(rows[1].price, 8);
}

TEST_F(CheckoutFormTest, AScaleBarcodeEntersItsGoodsWithTheWeight)
{
    addGoods("水果", "苹果", "散装", "000123", "", 6, 0);
    IniFile ini;
    ini.writeBool("Sys", "RBDZC", true);
    ini.sync();
    checkout("000", Qt::Key_F8, [](TFrmhyxfglxx &f) {
        scan(f, "SP00012300150");
        // The walk-in customer earns no points.
        EXPECT_FALSE(f.form().LWKKH->isHidden());
        EXPECT_EQ(f.form().labjf->text(), "0");
        codeBox(f)->setText("SP0001230X150");
        QTest::keyClick(codeBox(f), Qt::Key_Return);
        EXPECT_EQ(f.form().possl->text(), "1");
    });
    // Told when the code comes in and again on Enter; no line is added.
    EXPECT_EQ(messages(), QStringList(2, "数量位有误,应为数字！"));
    const QList<Row> rows = lines();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].code, "000123");
    EXPECT_EQ(rows[0].qty, 1.5);
    EXPECT_EQ(rows[0].total, 9);
}

TEST_F(CheckoutFormTest, EditAndDeleteKeepTheBillPointsAndCancelPutsTheBillBack)
{
    IniFile().writeString("hyjf", "edmxfjf", "1");
    checkout("001", Qt::Key_F8, [this](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        scan(f, "J001");
        scan(f, "T001");
        EXPECT_EQ(u.labjf->text(), "60");
        // The line of T001 (listed first) changed to 2 pieces.
        clickRow(f, 0);
        retype(u.possl, "2");
        key(f, Qt::Key_F8);
        EXPECT_EQ(u.labjf->text(), "110");
        EXPECT_EQ(u.EDZJE->text(), "110");
        // Goods that are not in the catalogue stop the edit: line and points stay.
        db::exec("DELETE FROM spxx WHERE 商品编码 = 'T001'");
        key(f, Qt::Key_F8);
        EXPECT_EQ(u.labjf->text(), "110");
        EXPECT_EQ(messages().last(), "商品信息库中未找到此商品");
        // Delete the J001 line.
        clickRow(f, 1);
        key(f, Qt::Key_F7);
        EXPECT_EQ(u.labjf->text(), "100");
        EXPECT_EQ(u.EDZJE->text(), "100");
        EXPECT_EQ(count("SELECT count(*) FROM ypck"), 1);
        // Leaving without settling: the new bill's lines go.
        u.But_cancel->click();
    });
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);
}

TEST_F(CheckoutFormTest, NewGoodsAndThePickerFillTheEntryOnlyWithOk)
{
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码) VALUES ('饮料', '水', '', 'W9', '9999')");
    QStringList proposed;
    ui->dialogs["FrmSPXXXX"] = [&](QDialog &d) {
        proposed << static_cast<TFrmSPXXXX &>(d).NextInnerCode;
        return int(QDialog::Rejected);
    };
    ui->dialogs["FrmSPXX"] = [](QDialog &) { return int(QDialog::Rejected); };
    checkout("001", Qt::Key_F8, [](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        retype(codeBox(f), "J001");
        key(f, Qt::Key_F2); // cancelled pick: the entry stays
        EXPECT_EQ(u.poscode->currentText(), "J001");
        EXPECT_EQ(u.Com_product->text(), "橙汁");
        key(f, Qt::Key_F3);
        f.poscodeClick(0);
    });
    EXPECT_EQ(proposed, (QStringList{"00004", ""})); // the 4-digit sequence is used up at "9999"
    EXPECT_EQ(dialogsShown("FrmSPXX"), 1);
}

TEST_F(CheckoutFormTest, AnInternalCodeFindsGoodsOfTheSpecLastShown)
{
    // "C100" is the code of the shirts and the internal code of another item.
    addGoods("饮料", "可乐", "1L", "K1", "C100", 4, 0);
    checkout("001", Qt::Key_F8, [](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        retype(codeBox(f), "C100");
        EXPECT_EQ(u.Com_product->text(), "衬衫"); // the goods code comes first
        retype(codeBox(f), "J001");
        EXPECT_EQ(f.LastSpec, "1L");
        retype(codeBox(f), "0101"); // the internal code of J001, spec 1L
        EXPECT_EQ(u.poscode->currentText(), "J001");
        EXPECT_EQ(f.CurrentCode, "J001");
        EXPECT_EQ(u.EdYJ->text(), "10");
        retype(codeBox(f), "0104"); // T001 has another spec: not found, the entry empties
        EXPECT_TRUE(u.Com_product->text().isEmpty());
        EXPECT_TRUE(u.EdYJ->text().isEmpty());
        retype(codeBox(f), "C100");
        EXPECT_EQ(u.Com_product->text(), "衬衫");
    });
}

TEST_F(CheckoutFormTest, NewGoodsSavedWithOkComeIntoTheEntry)
{
    ui->dialogs["FrmSPXXXX"] = [](QDialog &d) {
        const Ui::FrmSPXXXX &e = static_cast<TFrmSPXXXX &>(d).form();
        e.Com_productClass->setEditText("饮料");
        e.Com_product->setText("酸梅汤");
        e.Com_number->setText("SM01");
        e.Com_model->setText("瓶");
        e.Edxsdj->setText("6");
        e.SBSAVE->click();
        return d.result();
    };
    checkout("001", Qt::Key_F8, [](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        key(f, Qt::Key_F3);
        EXPECT_EQ(u.poscode->currentText(), "SM01");
        EXPECT_EQ(f.CurrentCode, "SM01");
        EXPECT_EQ(u.Com_product->text(), "酸梅汤");
        EXPECT_EQ(u.Com_model->currentText(), "瓶");
        EXPECT_EQ(u.EdYJ->text(), "6");
    });
    EXPECT_EQ(count("SELECT count(*) FROM spxx WHERE 商品编码 = 'SM01' AND 商品内部编码 = '00004'"), 1);
}

TEST_F(CheckoutFormTest, EachLineShowsItsPriceOnTheCustomerDisplay)
{
    PseudoTerminal display;
    IniFile ini;
    ini.writeBool("Sys", "topdj8", true);
    ini.writeString("Sys", "GXJK", "COM2");
    ini.writeString("Ports", "COM2", display.path());
    ini.sync();
    checkout("V01", Qt::Key_F8, [&](TFrmhyxfglxx &f) {
        scan(f, "J001"); // 10 at the member's 0.8
        EXPECT_EQ(display.readAll(), QByteArray("\x1b\x73\x31\x1b\x51\x41" "8\x0d"));
        // A display that cannot be reached is told after the line is stored; the entry stays.
        IniFile().writeString("Ports", "COM2", file("no-folder/display"));
        scan(f, "J001");
        EXPECT_EQ(f.form().poscode->currentText(), "J001");
    });
    EXPECT_EQ(messages(), QStringList{"顾客显示屏连接失败，请检查顾客显示屏连接！"});
    EXPECT_EQ(lines().size(), 2);
}

// Every quantity and price is checked where it is used: pasted or scanned past the key
// filters, a refused value gets its field's message and no line is stored.
TEST_F(CheckoutFormTest, PastedQuantitiesAndPricesAreCheckedBeforeALineIsStored)
{
    struct Case {
        const char *name;
        Qt::Key kind; // F8 sale, F9 return
        QLineEdit *(*field)(const Ui::TFrmhyxfglxx &);
        QString pasted;
        QString refusal;
    };
    const auto quantity = [](const Ui::TFrmhyxfglxx &u) { return u.possl; };
    const auto listPrice = [](const Ui::TFrmhyxfglxx &u) { return u.EdYJ; };
    const auto discount = [](const Ui::TFrmhyxfglxx &u) { return u.EDZK; };
    const auto price = [](const Ui::TFrmhyxfglxx &u) { return u.Edzhdj; };
    const Case cases[] = {
        // A number out of range is told the range, as the purchase and sales entries tell it.
        {"a negative quantity", Qt::Key_F8, quantity, "-5", "出货数量输入有误,应为大于0且不超过99999的数字！"},
        {"a negative return quantity", Qt::Key_F9, quantity, "-5", "退货数量输入有误,应为大于0且不超过99999的数字！"},
        {"a bar code scanned into the quantity", Qt::Key_F8, quantity, "6901263792834", "出货数量输入有误,应为大于0且不超过99999的数字！"},
        {"a quantity of 0", Qt::Key_F8, quantity, "0", "出货数量输入有误,应为大于0且不超过99999的数字！"},
        {"a quantity of 100000 returned", Qt::Key_F9, quantity, "100000", "退货数量输入有误,应为大于0且不超过99999的数字！"},
        {"a word pasted into the quantity", Qt::Key_F8, quantity, "1x", "出货数量输入有误,应为数字！"},
        {"a blank list price", Qt::Key_F8, listPrice, " ", "销售原价输入有误,应为合法的数字值"},
        {"a negative list price", Qt::Key_F8, listPrice, "-10", "销售原价输入有误,应为合法的数字值"},
        {"a discount beyond any price", Qt::Key_F8, discount, "999999999999999", "折扣请输入0至1之间的小数 如0.6，0.85等"},
        {"a negative price", Qt::Key_F8, price, "-10", "折后单价输入有误,应为数字！"},
        // A money box takes at most 99,999,999.99: a bar code is no price.
        {"a bar code scanned into the list price", Qt::Key_F8, listPrice, "6901234567892", "销售原价输入有误,应为合法的数字值"},
        {"a bar code scanned into the price", Qt::Key_F8, price, "6901234567892", "折后单价输入有误,应为数字！"},
        {"a price beyond any box", Qt::Key_F9, price, "100000000", "折后单价输入有误,应为数字！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        checkout("001", c.kind, [this, &c](TFrmhyxfglxx &f) {
            retype(codeBox(f), "J001");
            paste(c.field(f.form()), c.pasted);
            f.form().ADDJL->click();
            EXPECT_TRUE(messages().contains(c.refusal)) << messages().join('|').toStdString();
            EXPECT_EQ(f.form().EDZJE->text().toDouble(), 0);
        });
        EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);
    }
}

TEST_F(CheckoutFormTest, APastedNegativePaidAmountSettlesNothing)
{
    checkout("001", Qt::Key_F8, [this](TFrmhyxfglxx &f) {
        scan(f, "J001");
        paste(f.form().Edhjje, "-50");
        key(f, Qt::Key_F5);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(messages().value(messages().size() - 1), "已付金额输入有误,应为数字！");
    });
    EXPECT_EQ(dialogsShown("TFrmhyfukuan"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 0);
}

TEST_F(CheckoutFormTest, APasteLongerThanAPriceOrAmountBoxIsRefusedNotCut)
{
    checkout("001", Qt::Key_F8, [this](TFrmhyxfglxx &f) {
        retype(codeBox(f), "J001");
        const QString listPrice = f.form().EdYJ->text(), paid = f.form().Edhjje->text();
        ui->clear();
        paste(f.form().EdYJ, "6901234567892123"); // longer than the box's 15
        paste(f.form().Edhjje, QString(21, QChar(u'9')));
        QCoreApplication::processEvents(); // the messages follow the pastes
        EXPECT_EQ(f.form().EdYJ->text(), listPrice);
        EXPECT_EQ(f.form().Edhjje->text(), paid);
        EXPECT_EQ(messages(), (QStringList{"销售原价输入有误,应为合法的数字值", "已付金额输入有误,应为数字！"}));
    });
}

// Goods that an older file holds at a price beyond what a money box takes are never sold at
// it: the checkout says where the price is mended. Goods not sold at a fixed price are sold
// at a price typed for them.
TEST_F(CheckoutFormTest, GoodsStoredAtAPriceBeyondTheRuleAreToldWhereThePriceIsMended)
{
    addGoods("茶", "大红袍", "1kg", "T900", "0190", 100000000, 1);
    addGoods("茶", "小红袍", "", "T901", "0191", 6901234567892, 0);
    purchase("茶", "大红袍", "1kg", "T900", 5);
    purchase("茶", "小红袍", "", "T901", 5);
    checkout("001", Qt::Key_F8, [this](TFrmhyxfglxx &f) {
        scan(f, "T900");
        EXPECT_TRUE(f.form().EdYJ->text().isEmpty());
        scan(f, "T901");
        EXPECT_EQ(messages(), QStringList({"商品“大红袍（1kg）”的销售单价100000000超过99999999.99，不能按此价格销售，请先在“商品管理”中修改该商品的销售单价！",
                                           "商品“小红袍”的销售单价6901234567892超过99999999.99，不能按此价格销售，请先在“商品管理”中修改该商品的销售单价！"}));
        EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);
        retype(codeBox(f), "T901");
        retype(f.form().EdYJ, "88");
        key(f, Qt::Key_F6);
        EXPECT_EQ(messages().size(), 2) << messages().join('|').toStdString();
    });
    EXPECT_EQ(value("SELECT group_concat(商品编码 || ':' || 出库单价) FROM ypck").toString(), "T901:88.0");
}

// A price of blanks is no price: adding or changing a line with it is refused once, naming the
// price box, and nothing is stored.
TEST_F(CheckoutFormTest, ABlankPriceIsRefusedNamingItsBox)
{
    for (const Qt::Key k : {Qt::Key_F6, Qt::Key_F8}) {
        SCOPED_TRACE(k == Qt::Key_F6 ? "增加(F6)" : "修改(F8)");
        db::exec("DELETE FROM ypck");
        bool shown = false;
        checkout("001", Qt::Key_F8, [&](TFrmhyxfglxx &f) {
            shown = true;
            const auto &u = f.form();
            scan(f, "J001");
            if (k == Qt::Key_F8)
                clickRow(f, 0);
            else
                retype(codeBox(f), "J001");
            ui->clear();
            paste(u.Edzhdj, "   ");
            QCoreApplication::processEvents();
            EXPECT_EQ(u.Edzhdj->text(), "   ");
            EXPECT_TRUE(messages().isEmpty());
            QTest::keyClick(u.Edzhdj, k);
            EXPECT_EQ(messages(), QStringList{"折后单价输入有误,应为数字！"});
            EXPECT_EQ(u.EDZJE->text(), "10");
            const QList<Row> stored = lines();
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored[0].price, 10);
            EXPECT_EQ(stored[0].total, 10);
        });
        EXPECT_TRUE(shown);
    }
}

// 修改(F8) stays enabled once a line was clicked; with the last line deleted there is none to
// change, and it says so.
TEST_F(CheckoutFormTest, ChangingALineWhenNoneIsLeftIsTold)
{
    bool shown = false;
    checkout("001", Qt::Key_F8, [&](TFrmhyxfglxx &f) {
        shown = true;
        scan(f, "J001");
        clickRow(f, 0);
        key(f, Qt::Key_F7);
        ASSERT_EQ(count("SELECT count(*) FROM ypck"), 0);
        ASSERT_TRUE(f.form().EDITJL->isEnabled());
        retype(codeBox(f), "J001");
        ui->clear();
        key(f, Qt::Key_F8);
        EXPECT_EQ(messages(), QStringList{"尚未指定要修改的记录，请选中记录！"});
        EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);
    });
    EXPECT_TRUE(shown);
}

// 删除(F7) and 修改(F8) are disabled until a line is clicked, yet their keys say what is
// missing from the first moment, in the order of their checks, and change nothing.
TEST_F(CheckoutFormTest, F7AndF8TellWhatIsMissingWhileTheirButtonsAreDisabled)
{
    const QString noLineToDelete = "尚未指定要删除的记录，请选中记录！";
    const QString noLineToChange = "尚未指定要修改的记录，请选中记录！";
    const QString noCode = "商品编码不能为空！";
    for (const bool noNegativeStock : {false, true}) {
        SCOPED_TRACE(noNegativeStock ? "negative stock barred" : "negative stock allowed");
        db::exec("DELETE FROM ypck");
        ui->clear();
        bool shown = false;
        checkout(
            "001", Qt::Key_F8,
            [&](TFrmhyxfglxx &f) {
                shown = true;
                const auto &u = f.form();
                ASSERT_FALSE(u.DELJL->isEnabled());
                ASSERT_FALSE(u.EDITJL->isEnabled());
                // A new bill: no line at all, an empty code box. The stock rule of a change
                // comes first: nothing is in stock for no goods.
                key(f, Qt::Key_F7);
                key(f, Qt::Key_F8);
                EXPECT_EQ(messages(), (QStringList{noLineToDelete, noNegativeStock ? "修改后该商品的库存数将为负数,此次修改不成功" : noCode}));
                // A line added and none clicked: a code typed is still no line chosen.
                scan(f, "J001");
                ui->clear();
                key(f, Qt::Key_F7);
                key(f, Qt::Key_F8);
                retype(codeBox(f), "J001");
                key(f, Qt::Key_F8);
                EXPECT_EQ(messages(), (QStringList{noLineToDelete, noCode, noLineToChange}));
                EXPECT_FALSE(u.DELJL->isEnabled() || u.EDITJL->isEnabled());
                EXPECT_EQ(u.EDZJE->text(), "10");
            },
            noNegativeStock);
        EXPECT_TRUE(shown);
        const QList<Row> stored = lines();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].qty, 1);
        EXPECT_EQ(stored[0].total, 10);
    }
}

// An internal code finds the goods of the spec last shown, whichever bill showed it.
TEST_F(CheckoutFormTest, TheSpecLastShownCarriesOverToTheNextBill)
{
    checkout("001", Qt::Key_F8, [](TFrmhyxfglxx &f) {
        scan(f, "J001"); // 1L
        key(f, Qt::Key_Escape);
    });
    checkout("001", Qt::Key_F8, [](TFrmhyxfglxx &f) {
        scan(f, "0101"); // the internal code of J001
        EXPECT_EQ(f.form().EDZJE->text(), "10");
        key(f, Qt::Key_Escape);
    });
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// A line's 合计 is its discounted price times its quantity to every decimal, and the bill's
// totals are the sum of its lines as stored, so that lines and bill agree.
TEST_F(CheckoutFormTest, ALineIsPriceTimesQuantityAndTheBillTheSumOfItsLines)
{
    const struct {
        const char *name;
        Qt::Key kind;
        QList<std::pair<const char *, const char *>> lines; // price, quantity
        QStringList stored;                                 // each line's 合计 as shown
        const char *total;                                  // EDZJE
    } cases[] = {
        {"a fifth decimal of weight", Qt::Key_F8, {{"15", "2.00005"}}, {"30.00075"}, "30.00075"},
        {"two lines", Qt::Key_F8, {{"15", "2.00005"}, {"0.1", "3"}}, {"30.00075", "0.3"}, "30.30075"},
        {"tenths that binary cannot hold", Qt::Key_F8, {{"0.1", "0.3"}, {"0.2", "0.1"}}, {"0.03", "0.02"}, "0.05"},
        {"a return", Qt::Key_F9, {{"15", "2.00005"}, {"1.0001", "0.5"}}, {"-30.00075", "-0.50005"}, "30.5008"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        db::exec("DELETE FROM ypck");
        checkout("001", c.kind, [&](TFrmhyxfglxx &f) {
            const auto &u = f.form();
            for (const auto &[price, quantity] : c.lines) {
                retype(codeBox(f), "J001");
                retype(u.Edzhdj, price);
                retype(u.possl, quantity);
                key(f, Qt::Key_F6);
            }
            EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
            QStringList stored;
            for (const Row &r : lines())
                stored << Numbers::plainText(r.total);
            EXPECT_EQ(stored, c.stored);
            EXPECT_EQ(u.EDZJE->text(), c.total);
            if (c.kind == Qt::Key_F8)
                EXPECT_EQ(u.Edhjje->text(), c.total);
            // The grid's footer is the same sum, a return's lines negative.
            EXPECT_EQ(f.lineGrid().footerText(f.lineGrid().column("合计")), (c.kind == Qt::Key_F9 ? "-" : "") + QString(c.total));
            key(f, Qt::Key_Escape);
        });
    }
}

// The price rule proposes list price × discount unrounded, and a line is booked at the price
// proposed as the box shows it, whatever its decimals; a price typed keeps the four decimals a
// money box takes.
TEST_F(CheckoutFormTest, TheProposedPriceIsUnroundedAndBookedAsShown)
{
    const struct {
        double listPrice;
        const char *discount, *typed; // typed: a price typed over the proposal
        const char *shown, *refusal;
    } cases[] = {
        {12.00003, "1", nullptr, "12.00003", nullptr},
        {12.00003, "0.95", nullptr, "11.4000285", nullptr},
        {0.00001, "0.95", nullptr, "0.0000095", nullptr}, // never proposed, nor sold, for nothing
        {1.2345, "0.95", nullptr, "1.172775", nullptr},
        {1.2345, "0.95", "1.17277", "1.17277", "折后单价最多只能有4位小数！"},
        {1.2345, "0.95", "1.1728", "1.1728", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.listPrice) + " × " + c.discount + (c.typed ? std::string(" typed ") + c.typed : ""));
        ui->clear();
        db::exec("DELETE FROM ypck");
        db::exec("UPDATE spxx SET 销售单价 = ? WHERE 商品编码 = 'J001'", {c.listPrice});
        checkout("001", Qt::Key_F8, [&](TFrmhyxfglxx &f) {
            const auto &u = f.form();
            retype(u.EDZK, c.discount);
            retype(codeBox(f), "J001");
            if (c.typed)
                retype(u.Edzhdj, c.typed);
            EXPECT_EQ(u.Edzhdj->text(), c.shown);
            key(f, Qt::Key_F6);
            EXPECT_EQ(messages(), c.refusal ? QStringList{c.refusal} : QStringList{});
            const QList<Row> stored = lines();
            ASSERT_EQ(stored.size(), c.refusal ? 0 : 1);
            if (!c.refusal) {
                EXPECT_EQ(Numbers::plainText(stored[0].price), c.shown);
                EXPECT_EQ(Numbers::plainText(stored[0].total), c.shown);
                EXPECT_EQ(u.EDZJE->text(), c.shown);
            }
            key(f, Qt::Key_Escape);
        });
    }
}
