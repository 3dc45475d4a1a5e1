/*
 * Keeps a tree of category rows and the table spdlxx in step, and drives it from a panel of
 * buttons and a popup menu. Nodes carry their row ID, and m_nodes finds a node by that ID. An
 * in-place edit goes from startEditing through the delegate's editor to itemTextChanged and
 * RenameCategory, which writes to the database and then corrects the node. Changes the tree makes
 * to its own items raise m_quiet first, so that its signal handlers do not take them for the
 * operator's input. The panel holds no state about categories: it calls the tree and adjusts its
 * controls on actionsChanged.
 */
#include "goods/dbtree.h"

#include "goods/goodsrules.h"
#include "platform/database.h"
#include "ui_dbtree.h"
#include "widgets/guard.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <vector>

namespace {

const QString Failed = QStringLiteral("数据处理失败！");

// Category names are typed in place; the table keeps at most 30 characters (whole ones).
class CategoryNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class picks the editor by the type of the value; the limit applies only where
        // that gives a line edit, and another editor is passed on unchanged.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            textlimit::limitLineEdit(line, goodsrules::CategoryNameLength);
            textlimit::nameField(line, QStringLiteral("商品大类")); // typed in place, without a caption
        }
        return editor;
    }
};

// Reads the name from the table because, once an in-place edit is committed, the node already
// shows the typed text and the old name survives only in the row.
QString storedName(qint64 id)
{
    return db::scalar(QStringLiteral("SELECT 商品大类 FROM spdlxx WHERE ID = ?"), {id}).toString();
}

}

CategoryTree::CategoryTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key opens an editor by itself; editing begins only through startEditing, which
    // the permission checks guard.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate, so the tree is given as its parent to have
    // it destroyed along with the tree.
    setItemDelegate(new CategoryNameDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Qt sends itemChanged for changed flags and data as well as for typed text, which is why the
    // handler needs m_quiet to tell a rename from the tree's own work.
    connect(this, &QTreeWidget::itemChanged, this, guarded([this](QTreeWidgetItem *node, int) { itemTextChanged(node); }));
    connect(this, &QTreeWidget::currentItemChanged, this,
            guarded([this](QTreeWidgetItem *node, QTreeWidgetItem *) { currentChanged(node); }));
}

void CategoryTree::LoadCategoryTree()
{
    struct Row {
        qint64 id;
        qint64 parentId;
        bool hasParent;
        QString name;
    };
    // Stays raised during the whole rebuild. It is a counter, not a flag, because AddCategoryNode
    // raises and lowers it again: it goes from 1 to 2 and back to 1, so the tree remains quiet
    // between nodes.
    ++m_quiet;
    setUpdatesEnabled(false);
    clear();
    // The hash holds plain pointers to nodes that clear() has just destroyed, so it must be
    // emptied before anything looks up a parent.
    m_nodes.clear();
    if (db::scalar(QStringLiteral("SELECT count(*) FROM spdlxx")).toInt() == 0)
        goodsrules::rootCategoryId();

    // Rows come in ID order, so a parent is normally placed before its children. A row
    // whose parent comes later is placed once the parent is there; a row whose parent
    // does not exist is shown under the root, so that it can still be renamed or deleted.
    std::vector<Row> waiting;
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, pid, 商品大类 FROM spdlxx ORDER BY ID"));
    while (q.next()) {
        // A NULL pid also converts to 0, so hasParent keeps the two apart: pid 0 makes a top-level
        // node, while NULL makes the row wait and end up with the leftovers.
        const Row row{q.value(0).toLongLong(), q.value(1).toLongLong(), !q.value(1).isNull(), q.value(2).toString()};
        if (row.hasParent && row.parentId == 0)
            AddCategoryNode(row.id, 0, row.name, false);
        else if (row.hasParent && m_nodes.contains(row.parentId) && row.parentId != row.id)
            AddCategoryNode(row.id, row.parentId, row.name, false);
        else
            waiting.push_back(row);
    }
    // Repeats until a pass places nothing. Say row 2 has parent 5, 5 has parent 7 and 7 has parent
    // 1: the query loop places 7, the first pass places 5 and the second places 2. Rows that name
    // each other as parents are never placed here, and the loop still ends.
    for (bool placed = true; placed && !waiting.empty();) {
        placed = false;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->hasParent && m_nodes.contains(it->parentId)) {
                AddCategoryNode(it->id, it->parentId, it->name, false);
                it = waiting.erase(it);
                placed = true;
            } else {
                ++it;
            }
        }
    }
    // Looked up once, before the leftovers are added: if there is no top-level node by now, all of
    // them go to the top level instead of under the first one added.
    const QTreeWidgetItem *root = rootNode();
    for (const Row &row : waiting)
        AddCategoryNode(row.id, root ? categoryId(root) : 0, row.name, false);

    expandAll();
    setUpdatesEnabled(true);
    --m_quiet;
    // The old selection went with clear() while currentChanged was muted, so listeners must be
    // told here that nothing is selected.
    Q_EMIT actionsChanged();
}

// A parent ID that is 0 or not in m_nodes puts the node at the top level. Children are inserted at
// the front, so rows loaded in the order 2, 3, 5 under one parent show as 5, 3, 2.
QTreeWidgetItem *CategoryTree::AddCategoryNode(qint64 id, qint64 parentId, const QString &name, bool select)
{
    auto *node = new QTreeWidgetItem(QStringList{name});
    // Leaves out the editable flag that a new item has by default; startEditing grants it for a
    // single edit.
    node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    node->setData(0, Qt::UserRole, id);
    ++m_quiet;
    if (QTreeWidgetItem *parent = parentId != 0 ? m_nodes.value(parentId) : nullptr) {
        parent->insertChild(0, node); // the newest first
        parent->setExpanded(true);
    } else {
        addTopLevelItem(node);
    }
    m_nodes.insert(id, node);
    --m_quiet;
    // Selecting comes after m_quiet is lowered, so that currentChanged announces the new node to
    // listeners.
    if (select) {
        setCurrentItem(node);
        setFocus();
    }
    return node;
}

// The row is inserted first because the node needs the ID the table gives it.
QTreeWidgetItem *CategoryTree::addRow(qint64 parentId)
{
    const QString name = QString::fromUtf8(goodsrules::NewCategoryName);
    const qint64 id = goodsrules::addCategory(parentId, name);
    return AddCategoryNode(id, parentId, name, true);
}

QTreeWidgetItem *CategoryTree::AddChildCategory()
{
    // With no nodes yet, loading also creates the root row in an empty table, so there is a node
    // to add under.
    if (!rootNode())
        LoadCategoryTree();
    const QTreeWidgetItem *node = currentItem() ? currentItem() : rootNode();
    return addRow(categoryId(node));
}

QTreeWidgetItem *CategoryTree::AddSiblingCategory()
{
    if (!rootNode())
        LoadCategoryTree();
    const QTreeWidgetItem *node = currentItem();
    if (!node)
        return addRow(categoryId(rootNode()));
    // Beside a top-level node the new row gets parent 0 and becomes top-level too. The add command
    // avoids this by calling AddChildCategory when such a node is selected.
    return addRow(node->parent() ? categoryId(node->parent()) : 0);
}

// Works both for a typed edit, where the node already shows newName, and for a direct call. The
// name is trimmed before comparing: with "A" stored, typing " A " only puts "A" back, while " B "
// stores "B". If storing fails, the old text returns to the node and the exception goes on to the
// caller.
bool CategoryTree::RenameCategory(QTreeWidgetItem *node, const QString &newName)
{
    if (!node)
        return false;
    const qint64 id = categoryId(node);
    const QString oldName = storedName(id);
    const QString name = newName.trimmed();
    // The root keeps its name; an emptied name is taken as a cancelled edit.
    if (!node->parent() || name.isEmpty() || name == oldName) {
        setNodeText(node, oldName);
        return false;
    }
    try {
        goodsrules::renameCategory(id, oldName, name);
    } catch (...) {
        setNodeText(node, oldName);
        throw;
    }
    setNodeText(node, name);
    // Sent only after table and node both hold the new name, so a listener may read either.
    Q_EMIT categoryRenamed(oldName, name);
    return true;
}

void CategoryTree::DeleteCategoryNode()
{
    QTreeWidgetItem *node = currentItem();
    if (!node)
        return;
    // The rows go first and the nodes only after the commit, so a database error leaves the tree
    // as it was.
    db::Transaction tx;
    DeleteCategorySubtree(node);
    db::exec(QStringLiteral("DELETE FROM spdlxx WHERE ID = ?"), {categoryId(node)});
    tx.commit();
    // Must run before the delete: it walks the children to find their IDs, and deleting a
    // QTreeWidgetItem destroys its children with it.
    forgetSubtree(node);
    delete node;
    setFocus();
    Q_EMIT actionsChanged();
}

// Goes depth first, so a row is deleted after those below it: for 1 > 2 > 3, called on 1, it
// deletes 3 and then 2. The row of the node passed in is left to the caller, and so is the
// transaction.
void CategoryTree::DeleteCategorySubtree(QTreeWidgetItem *node)
{
    for (int i = 0; i < node->childCount(); ++i) {
        DeleteCategorySubtree(node->child(i));
        db::exec(QStringLiteral("DELETE FROM spdlxx WHERE ID = ?"), {categoryId(node->child(i))});
    }
}

bool CategoryTree::SelectCategoryNode(const QString &name)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->text(0) == name) {
            // If the node is already current, Qt reports no change and categorySelected is not
            // sent again.
            setCurrentItem(*it);
            setFocus();
            return true;
        }
    }
    return false;
}

// Gives 0 for a null node, the same value that serves as the parent ID of top-level rows.
qint64 CategoryTree::categoryId(const QTreeWidgetItem *node) const
{
    return node ? node->data(0, Qt::UserRole).toLongLong() : 0;
}

QTreeWidgetItem *CategoryTree::nodeOf(qint64 id) const { return m_nodes.value(id); }

QTreeWidgetItem *CategoryTree::rootNode() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }

QString CategoryTree::selectedCategory() const
{
    const QTreeWidgetItem *node = currentItem();
    return node && node->parent() ? node->text(0) : QString();
}

bool CategoryTree::selectedIsCategory() const { return currentItem() && currentItem()->parent(); }

void CategoryTree::addCategory()
{
    if (!m_editingAllowed)
        return;
    setFocus();
    // The row is stored under its default name before the editor opens, so cancelling the edit
    // leaves the new category in place.
    QTreeWidgetItem *node = selectedIsCategory() ? AddSiblingCategory() : AddChildCategory();
    startEditing(node);
}

void CategoryTree::addSubCategory()
{
    if (!m_editingAllowed)
        return;
    setFocus();
    startEditing(AddChildCategory());
}

void CategoryTree::renameSelected()
{
    if (!m_editingAllowed)
        return;
    QTreeWidgetItem *node = currentItem();
    if (!node) {
        ui::showMessage(QStringLiteral("该先选择要重命名的类别！"), QString(), this);
        return;
    }
    if (node->parent())
        startEditing(node);
}

void CategoryTree::deleteSelected()
{
    if (!m_editingAllowed || !selectedIsCategory())
        return;
    QTreeWidgetItem *node = currentItem();
    const qint64 id = categoryId(node);
    if (goodsrules::categoryHasGoods(storedName(id))) {
        ui::showMessage(QStringLiteral("该类别下有商品信息不能删除！"), QString(), this);
        return;
    }
    // The table is asked as well as the tree, since it may hold child rows added after this tree
    // was loaded.
    if (node->childCount() > 0 || goodsrules::categoryHasChildren(id)) {
        ui::showMessage(QStringLiteral("该大类尚有子类。请先逐一删除其子类"), QString(), this);
        return;
    }
    try {
        DeleteCategoryNode();
    } catch (const DbError &) {
        ui::showMessage(Failed, QString(), this);
    }
}

void CategoryTree::setEditingAllowed(bool allowed)
{
    m_editingAllowed = allowed;
    Q_EMIT actionsChanged();
}

void CategoryTree::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate commits its data before it asks for closing, so a confirmed name has already
    // been through RenameCategory when the flags are cleared below.
    QTreeWidget::closeEditor(editor, hint);
    // Whether confirmed or cancelled, the tree is read-only again.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->flags() & Qt::ItemIsEditable)
            setNodeEditable(*it, false);
}

void CategoryTree::startEditing(QTreeWidgetItem *node)
{
    if (!node)
        return;
    setCurrentItem(node);
    // Has to precede editItem, which opens no editor on an item without the editable flag.
    setNodeEditable(node, true);
    scrollToItem(node);
    editItem(node, 0);
}

// Runs for a committed edit. RenameCategory has already restored the old text when a DbError
// arrives here, so only the message remains to be shown.
void CategoryTree::itemTextChanged(QTreeWidgetItem *node)
{
    if (m_quiet)
        return;
    try {
        RenameCategory(node, node->text(0));
    } catch (const DbError &) {
        ui::showMessage(Failed, QString(), this);
    }
}

void CategoryTree::currentChanged(QTreeWidgetItem *node)
{
    if (m_quiet)
        return;
    Q_EMIT actionsChanged();
    if (node)
        Q_EMIT categorySelected(node->text(0), node->parent() == nullptr);
}

void CategoryTree::setNodeText(QTreeWidgetItem *node, const QString &text)
{
    ++m_quiet;
    node->setText(0, text);
    --m_quiet;
}

// Setting flags raises itemChanged; unless muted, merely opening or closing an editor would run a
// rename.
void CategoryTree::setNodeEditable(QTreeWidgetItem *node, bool editable)
{
    ++m_quiet;
    node->setFlags(editable ? node->flags() | Qt::ItemIsEditable : node->flags() & ~Qt::ItemIsEditable);
    --m_quiet;
}

void CategoryTree::forgetSubtree(QTreeWidgetItem *node)
{
    for (int i = 0; i < node->childCount(); ++i)
        forgetSubtree(node->child(i));
    m_nodes.remove(categoryId(node));
}

CategoryPanel::CategoryPanel(QWidget *parent) : QGroupBox(parent), ui(std::make_unique<Ui::CategoryPanel>())
{
    // Creates the controls and actions, so it must come before any use of them through ui.
    ui->setupUi(this);
    PMenulLB = new QMenu(this);
    PMenulLB->setObjectName(QStringLiteral("PMenulLB"));
    // The form keeps the sub-category button and item hidden: the categories form one
    // level under the root.
    PMenulLB->addActions({ui->NAddLB, ui->NAddChild, ui->NEditLB, ui->NDELLB});

    CategoryTree *tree = ui->TreeView1;
    connect(ui->SBAddLB, &QPushButton::clicked, this, guarded([tree] { tree->addCategory(); }));
    connect(ui->SBAddChild, &QPushButton::clicked, this, guarded([tree] { tree->addSubCategory(); }));
    connect(ui->SBEditLB, &QPushButton::clicked, this, guarded([tree] { tree->renameSelected(); }));
    connect(ui->SBDelLB, &QPushButton::clicked, this, guarded([tree] { tree->deleteSelected(); }));
    connect(ui->NAddLB, &QAction::triggered, this, guarded([tree] { tree->addCategory(); }));
    connect(ui->NAddChild, &QAction::triggered, this, guarded([tree] { tree->addSubCategory(); }));
    connect(ui->NEditLB, &QAction::triggered, this, guarded([tree] { tree->renameSelected(); }));
    connect(ui->NDELLB, &QAction::triggered, this, guarded([tree] { tree->deleteSelected(); }));
    connect(tree, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint &pos) { showMenu(pos); }));
    connect(tree, &CategoryTree::actionsChanged, this, [this] { updateActions(); });
    updateActions();
}

// Defined here because unique_ptr needs the complete Ui::CategoryPanel to destroy it, and the
// header only declares that class.
CategoryPanel::~CategoryPanel() = default;

// The tree's own flag blocks the commands, and hiding the controls comes on top. SBAddChild and
// NAddChild are left out of both lists, so that allowing editing does not bring them into view.
void CategoryPanel::setEditingAllowed(bool allowed)
{
    ui->TreeView1->setEditingAllowed(allowed);
    for (QWidget *b : {ui->SBAddLB, ui->SBEditLB, ui->SBDelLB})
        b->setVisible(allowed);
    for (QAction *a : {ui->NAddLB, ui->NEditLB, ui->NDELLB})
        a->setVisible(allowed);
}

// Renaming and deleting need a node with a parent, while adding stays enabled even with nothing
// selected, because the new row then goes under the root.
void CategoryPanel::updateActions()
{
    const CategoryTree *tree = ui->TreeView1;
    const bool category = tree->selectedIsCategory();
    ui->NAddLB->setEnabled(true);
    ui->NAddChild->setEnabled(tree->currentItem() != nullptr);
    ui->NEditLB->setEnabled(category);
    ui->NDELLB->setEnabled(category);
    ui->SBAddLB->setEnabled(true);
    ui->SBEditLB->setEnabled(category);
    ui->SBDelLB->setEnabled(category);
}

void CategoryPanel::showMenu(const QPoint &pos)
{
    CategoryTree *tree = ui->TreeView1;
    // Selects the node under the pointer first, so the menu acts on it and updateActions has run
    // before the menu opens. A click on empty space keeps the current selection.
    if (QTreeWidgetItem *node = tree->itemAt(pos))
        tree->setCurrentItem(node);
    const auto actions = PMenulLB->actions();
    // With editing refused all the items are hidden, and an empty popup is avoided.
    if (std::any_of(actions.begin(), actions.end(), [](QAction *a) { return a->isVisible(); }))
        PMenulLB->popup(tree->viewport()->mapToGlobal(pos));
}
