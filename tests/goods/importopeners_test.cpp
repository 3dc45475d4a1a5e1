// The workbook import as the purchase page, the people page and the goods list open it.
#include "core/UDREXECEL.h"
#include "goods/USPXX.h"
#include "goods/peoplepage.h"
#include "goods/registration_catalogue.h"
#include "purchasefixture.h"
#include "support/workbooks.h"
#include "ui_UDREXECEL.h"
#include "ui_USPXX.h"
#include "ui_peoplepage.h"

#include <QPlainTextEdit>

namespace {

// A copy of the importer's settings at the moment it opened, so they can still be checked after
// the window has closed.
struct Target {
    QString caption, titles;
    bool goods, member, record, ret;
    int party;
};

// Stands in for the operator at the importer window and notes how each opener had set it up.
class ImportOpenersTest : public PurchaseTest {
protected:
    void SetUp() override
    {
        PurchaseTest::SetUp();
        goods::registerCatalogueWindows();
    }
    // What the importer was set to when it opened; it closes with `result`.
    void answerImporter(int result, const QString &file = {})
    {
        // With a file the import really runs and the window's own result is returned; `result`
        // counts only when no file is given.
        if (!file.isEmpty())
            ui->reject("FrmDRBG"); // the import's report
        // Captures by value, since the handler is called after this function has returned.
        ui->dialogs["FrmDREXECEL"] = [=](QDialog &d) {
            auto &w = static_cast<TFrmDREXECEL &>(d);
            seen << Target{w.ModuleCaption, w.form().DRMEMO->toPlainText(), w.GoodsMode, w.MemberMode, w.RecordMode, w.ReturnMode, w.PartyType};
            if (!file.isEmpty()) {
                // Queued before the click, because the button asks for the file to open.
                ui->files.enqueue(file);
                w.form().spSkinButton1->click();
                w.form().BtDRExc->click();
                return d.result();
            }
            return result;
        };
    }
    // Grows by one entry per opening and is not emptied within a test, so the index is the order
    // of opening.
    QList<Target> seen;
};

}

TEST_F(ImportOpenersTest, ThePurchasePageImportsPurchasesOrReturnsByItsMode)
{
    PurchasePage &page = openPage();
    answerImporter(QDialog::Rejected);
    commands(page).MenuDREXECEL->trigger();
    window->trigger("MenuItem2Click");
    commands(page).MenuDREXECEL->trigger();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].caption, "采购进货");
    EXPECT_EQ(seen[0].titles, "商品大类(*),商品名称(*),商品规格(*),商品编码(*),进货日期,进货数量(*),进货单价(*),合计,已付金额,欠款金额,供货商,进货人,备注");
    // A purchase import sets only the record flag, and the party stays 0.
    EXPECT_TRUE(seen[0].record && !seen[0].ret && !seen[0].goods && !seen[0].member && seen[0].party == 0);
    EXPECT_EQ(seen[1].caption, "采购退货");
    EXPECT_TRUE(seen[1].record && seen[1].ret);
    EXPECT_TRUE(seen[1].titles.contains("退货数量(*),退货单价(*)"));

    // A completed import shows every line of the page's mode again, the new one among them.
    const QString path = file("returns.xlsx");
    ASSERT_TRUE(workbooks::write(path, {{"商品大类", "商品名称", "商品规格", "商品编码", "退货数量", "退货单价", "供货商"},
                                        {"饮料", "清心绿茶", "500ML", Tea, 2.0, 1.8, "华润"}}));
    answerImporter(QDialog::Accepted, path);
    // The page is still in return mode from the menu click above, so this file is read as returns.
    commands(page).MenuDREXECEL->trigger();
    // A return is stored as a negative purchase: 2 returned becomes -2.
    EXPECT_EQ(db::scalar("SELECT 入库数量 FROM ypRk").toDouble(), -2.0);
    EXPECT_EQ(list(page).DBGridEh1->rowCount(), 1);

    // An operator barred from importing is refused.
    addStaff("xl", "小李", {"rkright", "DRexcelright"});
    PurchasePage &barred = openPage("xl");
    // Forgets the texts so far, so the refusal must be the only one; an importer window that
    // opened would be listed as well.
    ui->clear();
    commands(barred).MenuDREXECEL->trigger();
    EXPECT_EQ(ui->texts(), QStringList({"对不起，您无此权限"}));
}

TEST_F(ImportOpenersTest, ThePeoplePageImportsItsOwnKindOfPartner)
{
    open();
    answerImporter(QDialog::Rejected);
    window->trigger("MenuItem6Click");
    // The page is fetched once and used for both kinds: the second menu click switches it in
    // place, and the import has to follow from party 2 to 3.
    PeoplePage &page = *PeoplePage::of(*window);
    ASSERT_TRUE(page.form().MenuKhglImport->isEnabled());
    page.form().MenuKhglImport->trigger();
    window->trigger("MenuwldwClick");
    page.form().MenuKhglImport->trigger();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].party, 2);
    EXPECT_TRUE(seen[0].titles.startsWith("供货商简称(*),主联系人,公司名,"));
    EXPECT_EQ(seen[1].party, 3);
    EXPECT_TRUE(seen[1].titles.startsWith("往来单位简称(*),"));
    EXPECT_FALSE(seen[1].record || seen[1].goods || seen[1].member);
}

TEST_F(ImportOpenersTest, TheGoodsListReloadsAfterAnImport)
{
    const QString path = file("goods.xlsx");
    ASSERT_TRUE(workbooks::write(path, {{"商品大类", "商品名称", "商品规格", "商品编码", "采购单价", "销售单价"}, {"文具", "铅笔", "HB", "6900000000066", 0.5, 1.0}}));
    answerImporter(QDialog::Accepted, path);
    // Starts at -1 so the test fails if the list never opens.
    int listed = -1;
    ui->dialogs["FrmSPXX"] = [&](QDialog &d) {
        auto &list = static_cast<TFrmSPXX &>(d);
        list.form().MenuDREXECEL->trigger();
        // Counted right after the import returns and before the list closes, so it shows the
        // reload and not a later opening.
        listed = list.form().DBGridEh7->rowCount();
        return int(QDialog::Rejected);
    };
    TFrmSPXX::Options o;
    o.canEditGoods = true;
    TFrmSPXX::openCatalogue(o);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].goods);
    EXPECT_EQ(seen[0].caption, "商品管理");
    // The four seed goods and the imported 铅笔.
    EXPECT_EQ(listed, 5);
    // 文具 was a new category, so the import must have added it, and just once.
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spdlxx WHERE 商品大类 = '文具'").toInt(), 1);
}
