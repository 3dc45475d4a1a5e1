#include "platform/database.h"
#include "support/comboitems.h"
#include "support/fixture.h"
#include "widgets/goodscascade.h"
#include "widgets/staffcombo.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

class CascadeTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        db::exec(QStringLiteral("DELETE FROM spxx"));
        const QList<QStringList> goods = {
            {"饮料", "绿茶", "500ML", "001"}, {"饮料", "绿茶", "1L", "002"},   {"饮料", "可乐", "", "003"},
            {"酒", "白酒", "500ML", "004"},   {"饮料", "绿茶", "500ML", "005"},
        };
        for (const auto &g : goods)
            db::exec(QStringLiteral("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码) VALUES (?,?,?,?)"),
                     {g[0], g[1], g[2], g[3]});
    }


    // A choice made by the operator.
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
};

}

TEST_F(CascadeTest, EachChoiceFillsTheNextListAndTheTextsMakeTheFilter)
{
    GoodsFilterGroup group;
    GoodsCascade *c = group.cascade();
    c->fillCategories();
    EXPECT_EQ(comboItems(group.categoryBox()), (QStringList{"酒", "饮料"}));
    EXPECT_EQ(group.categoryBox()->objectName(), QStringLiteral("Com_productClass1"));

    choose(group.categoryBox(), QStringLiteral("饮料"));
    EXPECT_EQ(comboItems(group.nameBox()), (QStringList{"可乐", "绿茶"}));
    EXPECT_TRUE(comboItems(group.specBox()).isEmpty());

    choose(group.nameBox(), QStringLiteral("绿茶"));
    EXPECT_EQ(comboItems(group.specBox()), (QStringList{"1L", "500ML"}));
    choose(group.specBox(), QStringLiteral("500ML"));
    EXPECT_EQ(comboItems(group.codeBox()), (QStringList{"001", "005"}));
    EXPECT_EQ(c->code(), QStringLiteral("001"));

    // A name without specs lists its codes at once and leaves the code empty.
    choose(group.nameBox(), QStringLiteral("可乐"));
    EXPECT_EQ(comboItems(group.codeBox()), QStringList{"003"});
    EXPECT_EQ(c->code(), QString());

    // A typed code brings its category, name and spec.
    group.codeBox()->setEditText(QStringLiteral("004"));
    EXPECT_EQ(c->category(), QStringLiteral("酒"));
    EXPECT_EQ(c->name(), QStringLiteral("白酒"));
    EXPECT_EQ(c->spec(), QStringLiteral("500ML"));

    // The filter: spec only when given, typed wildcards taken literally.
    group.specBox()->setEditText(QString());
    group.codeBox()->blockSignals(true);
    group.codeBox()->setEditText(QStringLiteral("0_"));
    group.codeBox()->blockSignals(false);
    group.categoryBox()->setEditText(QString());
    group.nameBox()->setEditText(QStringLiteral("茶"));
    const SqlCondition f = c->condition();
    EXPECT_EQ(db::count(QStringLiteral("SELECT * FROM spxx") + f.whereClause(), f.values), 0);
    group.codeBox()->blockSignals(true);
    group.codeBox()->setEditText(QStringLiteral("00"));
    group.codeBox()->blockSignals(false);
    const SqlCondition g = c->condition();
    EXPECT_EQ(db::count(QStringLiteral("SELECT * FROM spxx") + g.whereClause(), g.values), 3);
    EXPECT_FALSE(g.sql.contains(QStringLiteral("商品规格")));
    // An apostrophe in a typed name is a name like any other.
    group.nameBox()->setEditText(QStringLiteral("O'Neil"));
    const SqlCondition h = c->condition();
    EXPECT_EQ(db::count(QStringLiteral("SELECT * FROM spxx") + h.whereClause(), h.values), 0);
}

TEST_F(CascadeTest, StaffComboListsTheSuperUserAndEveryStaffNameAndLocks)
{
    db::exec(QStringLiteral("INSERT INTO userinfo (userId, userName) VALUES ('b', '王二'), ('a', '李四')"));
    StaffCombo box;
    box.reload(QStringLiteral("李四"), true);
    QStringList names;
    for (int i = 0; i < box.count(); ++i)
        names << box.itemText(i);
    EXPECT_EQ(names.first(), QStringLiteral("超级用户"));
    EXPECT_TRUE(names.contains(QStringLiteral("王二")));
    EXPECT_LT(names.indexOf(QStringLiteral("王二")), names.indexOf(QStringLiteral("李四"))); // order of the accounts
    EXPECT_EQ(box.handler(), QStringLiteral("李四"));
    EXPECT_FALSE(box.isEnabled());

    box.reload(QStringLiteral("超级用户"), false);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(box.handler(), QStringLiteral("超级用户"));
}

// The filter boxes show a 13-digit bar code and a goods name whole, however the window is laid out.
TEST_F(CascadeTest, TheFilterBoxesShowABarCodeAndAGoodsNameWhole)
{
    GoodsFilterGroup group;
    group.resize(100, 100); // squeezed: the boxes keep their least width
    group.show();
    QCoreApplication::processEvents();
    for (QComboBox *box : {group.codeBox(), group.nameBox()}) {
        const QFontMetrics m = box->fontMetrics();
        EXPECT_GE(box->width(), m.horizontalAdvance("6901234567892") + GoodsFilterGroup::BoxFrame);
        EXPECT_GE(box->width(), m.horizontalAdvance(QStringLiteral("特大号保温饭盒")) + GoodsFilterGroup::BoxFrame);
    }
}

// What a choice leaves the operator with, by how a panel sets the cascade up: a category or a
// name chosen chooses nothing below it unless the panel asks for it.
TEST_F(CascadeTest, AChoiceSelectsTheFirstItemBelowItOnlyWhereThePanelAsks)
{
    // Purchase lines of the same goods, one of them without a spec of the catalogue's.
    db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量) VALUES "
                            "('饮料', '绿茶', '500ML', '001', 1), ('饮料', '绿茶', '2L', '009', 1), ('饮料', '乌龙', '', '010', 1)"));
    const struct {
        const char *panel;
        bool selectFirst, firstCode, purchases;
        QString afterCategory, afterName, afterSpec; // name, spec, code shown after each choice
        QStringList codesOfEmptySpec;                // codes listed for 绿茶 with the spec box emptied
    } cases[] = {
        {"query panels (stock, purchases)", false, true, false, "", "", "001", {}},
        {"gift records", true, true, false, "可乐", "1L", "001", {}},
        {"member consumption and the sales search", false, false, false, "", "", "", {}},
        {"profit reports (purchase lines)", false, true, true, "", "", "001", {"001", "009"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.panel);
        GoodsFilterGroup group;
        GoodsCascade *cascade = group.cascade();
        cascade->setSelectFirst(c.selectFirst);
        cascade->setSelectFirstCode(c.firstCode);
        if (c.purchases) {
            cascade->setListTable(QStringLiteral("ypRk"));
            cascade->setCodesOfAnySpec(true);
        }
        cascade->fillCategories(c.purchases ? QStringLiteral("ypRk") : QStringLiteral("spxx"));

        choose(group.categoryBox(), QStringLiteral("饮料"));
        EXPECT_EQ(comboItems(group.nameBox()), c.purchases ? (QStringList{"乌龙", "绿茶"}) : (QStringList{"可乐", "绿茶"}));
        EXPECT_EQ(cascade->name(), c.afterCategory);
        EXPECT_EQ(cascade->spec(), QString());
        EXPECT_EQ(cascade->code(), QString());

        choose(group.nameBox(), QStringLiteral("绿茶"));
        EXPECT_EQ(comboItems(group.specBox()), c.purchases ? (QStringList{"2L", "500ML"}) : (QStringList{"1L", "500ML"}));
        EXPECT_EQ(cascade->spec(), c.afterName);
        EXPECT_EQ(cascade->code(), QString());

        choose(group.specBox(), QStringLiteral("500ML"));
        EXPECT_EQ(cascade->code(), c.afterSpec);

        if (c.purchases) {
            group.specBox()->setEditText(QString());
            cascade->specChosen();
            EXPECT_EQ(comboItems(group.codeBox()), c.codesOfEmptySpec);
        }
    }
}
