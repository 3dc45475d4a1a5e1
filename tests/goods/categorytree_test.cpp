/*
 * Drives the category panel and its tree as a user would: buttons and actions are clicked, names
 * typed into the in-place editor, and the outcome read from the tree, the recorded messages and
 * the tables. Tests usually select a node by name, trigger an operation on that current node, then
 * compare the tree with rows counted in spdlxx and the goods tables. Rows written behind the
 * tree's back show up in it only after LoadCategoryTree, so tests that write directly reload
 * before selecting. Expected counts build on the seeded root and its three categories.
 */
#include "goods/dbtree.h"
#include "goods/goodsrules.h"
#include "goodsfixture.h"
#include "ui_dbtree.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Takes the direct children only, top to bottom, so a comparison checks their order as well as
// their names.
QStringList childNames(const QTreeWidgetItem *node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// The in-place editor of the tree's node text, while it is open.
QLineEdit *openEditor(CategoryTree &tree)
{
    // Editors are children of the viewport, and one that has been closed can linger there hidden
    // until it is deleted, so only a visible one counts as open.
    for (QLineEdit *e : tree.viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types a name into the open editor and confirms it with Enter (or cancels with Esc).
void typeName(CategoryTree &tree, const QString &name, Qt::Key key = Qt::Key_Return)
{
    QLineEdit *editor = openEditor(tree);
    // A fatal assertion leaves only this helper; the calling test goes on and its later checks
    // fail too.
    ASSERT_NE(editor, nullptr);
    editor->setText(name);
    QTest::keyClick(editor, key);
    // The item delegate commits on Enter through the event queue, so the new name reaches the tree
    // only once pending events have run.
    QApplication::processEvents();
}

}

class CategoryTreeTest : public GoodsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the panel is built and loaded; TearDown goes the other
        // way round.
        GoodsTest::SetUp();
        panel = std::make_unique<CategoryPanel>();
        panel->show();
        tree = panel->form().TreeView1;
        tree->LoadCategoryTree();
    }
    void TearDown() override
    {
        panel.reset();
        GoodsTest::TearDown();
    }
    // A name that is not found is recorded as a failure, but the current item is still returned,
    // so the caller then works on whichever node was selected before.
    QTreeWidgetItem *select(const QString &name)
    {
        EXPECT_TRUE(tree->SelectCategoryNode(name)) << name.toStdString();
        return tree->currentItem();
    }

    // Owns the form, and with it the tree that the plain pointer below refers to; that pointer is
    // not valid after TearDown resets the panel.
    std::unique_ptr<CategoryPanel> panel;
    CategoryTree *tree = nullptr;
};

TEST_F(CategoryTreeTest, CategoriesShowUnderTheRootNewestFirst)
{
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->rootNode();
    EXPECT_EQ(root->text(0), "所有类别");
    // New nodes go to the front: after 零食 and then 文具 are added below, the list reads 文具, 零食 and
    // then these three.
    EXPECT_EQ(childNames(root), (QStringList{"衣服", "饮料", "酒"}));

    // "增加类别" on the root adds a child, on a category a sibling; both open for typing.
    select("所有类别");
    panel->form().SBAddLB->click();
    typeName(*tree, "零食");
    // With a category selected instead of the root, the new node must still land directly under
    // the root, as a sibling.
    select("酒");
    panel->form().SBAddLB->click();
    EXPECT_EQ(tree->currentItem()->text(0), "新类别");
    // The blanks around the name are dropped before it is stored, so the row below is found as
    // plain 文具.
    typeName(*tree, "  文具 ");
    EXPECT_EQ(childNames(root), (QStringList{"文具", "零食", "衣服", "饮料", "酒"}));
    // The seeded root has ID 1, so pid = 1 proves that both ways of adding gave the same parent.
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx WHERE pid = 1 AND 商品大类 IN ('零食', '文具')"), 2);
    EXPECT_FALSE(tree->currentItem()->flags() & Qt::ItemIsEditable); // read-only again

    // A category added elsewhere and a row whose parent is missing both show on reload.
    db::exec("INSERT INTO spdlxx (pid, 商品大类) VALUES (99, '孤儿')");
    // No row has ID 99, so the orphan is hung under the root, where it can still be seen, and
    // first because it is the newest.
    tree->LoadCategoryTree();
    EXPECT_EQ(childNames(tree->rootNode()), (QStringList{"孤儿", "文具", "零食", "衣服", "饮料", "酒"}));

    // An empty table gets its root.
    db::exec("DELETE FROM spdlxx");
    // Loading also writes here: with the root row gone too, it inserts a new one with pid 0.
    tree->LoadCategoryTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(db::scalar("SELECT 商品大类 FROM spdlxx WHERE pid = 0").toString(), "所有类别");
}

TEST_F(CategoryTreeTest, ARenameIsCarriedIntoTheGoodsAndTheirRecords)
{
    // Each table gets one row of the renamed category and one of 酒; the second must keep its name,
    // which catches an update without a condition.
    for (const char *table : {"ypRk", "ypck", "ypRktemp"})
        db::exec(QString("INSERT INTO %1 (商品大类, 商品名称, 商品规格, 商品编码) VALUES "
                         "('饮料', '清心绿茶', '500ML', '6908221421234'), ('酒', '青山老窖', '500 透明', '6901263792834')")
                     .arg(table));
    // These two tables hold the category under other column names, so the rename has to treat them
    // separately.
    db::exec("INSERT INTO hysdzpb (spDL, spmc) VALUES ('饮料', '清心绿茶')");
    db::exec("INSERT INTO zpxx (赠品大类, 赠品名称) VALUES ('饮料', '清心绿茶')");
    QSignalSpy renamed(tree, &CategoryTree::categoryRenamed);

    select("饮料");
    panel->form().SBEditLB->click();
    typeName(*tree, "茶饮");
    EXPECT_EQ(tree->currentItem()->text(0), "茶饮");
    ASSERT_EQ(renamed.size(), 1);
    // The first signal argument is the old name; the new one can be read from the tree.
    EXPECT_EQ(renamed[0][0].toString(), "饮料");
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx WHERE 商品大类 = '茶饮'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM spxx WHERE 商品大类 = '茶饮'"), 1);
    for (const char *table : {"ypRk", "ypck", "ypRktemp"}) {
        EXPECT_EQ(count(QString("SELECT count(*) FROM %1 WHERE 商品大类 = '茶饮'").arg(table)), 1) << table;
        EXPECT_EQ(count(QString("SELECT count(*) FROM %1 WHERE 商品大类 = '酒'").arg(table)), 1) << table;
    }
    EXPECT_EQ(count("SELECT count(*) FROM hysdzpb WHERE spDL = '茶饮'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM zpxx WHERE 赠品大类 = '茶饮'"), 1);

    // An emptied name and Esc are cancels.
    panel->form().SBEditLB->click();
    // Blanks alone count as an empty name once trimmed, so nothing is stored and no signal is
    // sent.
    typeName(*tree, "   ");
    panel->form().SBEditLB->click();
    typeName(*tree, "别的", Qt::Key_Escape);
    EXPECT_EQ(tree->currentItem()->text(0), "茶饮");
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx WHERE 商品大类 = '茶饮'"), 1);
    EXPECT_EQ(renamed.size(), 1);

    // A failure half way leaves every row as it was.
    db::exec("CREATE TRIGGER refuse BEFORE UPDATE ON ypck BEGIN SELECT RAISE(ABORT, 'no'); END");
    // The trigger stops the update of ypck; the rows of the other tables must then still read 茶饮,
    // which holds only if the whole rename is one transaction.
    panel->form().SBEditLB->click();
    typeName(*tree, "饮品");
    EXPECT_EQ(messages(), QStringList{"数据处理失败！"});
    // The typed text was already in the node, so the tree has to be put back as well as the
    // tables.
    EXPECT_EQ(tree->currentItem()->text(0), "茶饮");
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx WHERE 商品大类 = '茶饮'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM spxx WHERE 商品大类 = '茶饮'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ypRk WHERE 商品大类 = '茶饮'"), 1);
}

TEST_F(CategoryTreeTest, DeletingRefusesCategoriesInUseAndProtectsTheRoot)
{
    select("所有类别");
    EXPECT_FALSE(panel->form().SBDelLB->isEnabled());
    EXPECT_FALSE(panel->form().SBEditLB->isEnabled());
    EXPECT_FALSE(panel->form().NDELLB->isEnabled());
    // Direct calls get past the disabled buttons, so this shows that the root is protected without
    // them.
    tree->deleteSelected(); // the handler checks for itself
    tree->renameSelected();
    EXPECT_EQ(tree->rootNode()->text(0), "所有类别");
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx"), 4);

    select("酒");
    panel->form().SBDelLB->click();
    EXPECT_EQ(messages(), QStringList{"该类别下有商品信息不能删除！"});

    // The returned ID serves as the parent of the next category, giving a two-level branch with no
    // goods in it.
    const qint64 empty = goodsrules::addCategory(1, "空类");
    goodsrules::addCategory(empty, "子类");
    tree->LoadCategoryTree();
    ui->clear();
    select("空类");
    // The menu action must refuse just as the button does; here the reason is the child, since the
    // category has no goods.
    panel->form().NDELLB->trigger();
    EXPECT_EQ(messages(), QStringList{"该大类尚有子类。请先逐一删除其子类"});

    ui->clear();
    select("子类");
    panel->form().SBDelLB->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx WHERE 商品大类 = '子类'"), 0);

    // The routine itself takes whole subtrees.
    goodsrules::addCategory(empty, "子类二");
    tree->LoadCategoryTree();
    select("空类");
    // Unlike deleteSelected, this does not refuse a category with children: 空类 goes together with
    // 子类二.
    tree->DeleteCategoryNode();
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx WHERE 商品大类 IN ('空类', '子类二')"), 0);
    EXPECT_FALSE(tree->SelectCategoryNode("空类"));
    // Back to the root and the three seeded categories, so nothing outside the subtree was
    // deleted.
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx"), 4);
}

TEST_F(CategoryTreeTest, WithoutTheGoodsRightNothingCanBeChanged)
{
    panel->setEditingAllowed(false);
    EXPECT_TRUE(panel->form().SBAddLB->isHidden());
    EXPECT_TRUE(panel->form().SBDelLB->isHidden());
    EXPECT_FALSE(panel->form().NAddLB->isVisible());
    select("饮料");
    // Hidden controls alone would not stop these calls; each handler has to check the right itself
    // and do nothing, without a message.
    tree->addCategory();
    tree->renameSelected();
    tree->deleteSelected();
    EXPECT_EQ(openEditor(*tree), nullptr);
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx"), 4);
    EXPECT_TRUE(messages().isEmpty());
}
