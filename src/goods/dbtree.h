// The goods category tree: the categories of spdlxx under "所有类别", newest first, with
// adding, renaming in place and deleting kept in step with the table, and the panel with
// its category buttons and popup menu that the goods list shows beside its grid.
#pragma once
#include <QGroupBox>
#include <QHash>
#include <QTreeWidget>
#include <memory>

class QMenu;

namespace Ui {
class CategoryPanel;
}

class CategoryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTree(QWidget *parent = nullptr);

    // (Re)loads every category; an empty table first gets its root "所有类别".
    void LoadCategoryTree();
    // Puts the node of one row into the tree: under its parent as the first child (so
    // the newest shows first), or at the top level for a row without parent.
    QTreeWidgetItem *AddCategoryNode(qint64 id, qint64 parentId, const QString &name, bool select);
    // A new row "新类别" under the selected node (under the root when none is selected);
    // its node is added and selected.
    QTreeWidgetItem *AddChildCategory();
    // A new row "新类别" beside the selected node (under the root when none is selected).
    QTreeWidgetItem *AddSiblingCategory();
    // Stores the new name and carries it into the goods and their records. An empty
    // name changes nothing. Returns whether the name changed.
    bool RenameCategory(QTreeWidgetItem *node, const QString &newName);
    // Deletes the selected node's row, its descendants' rows and the node (in one transaction).
    void DeleteCategoryNode();
    // Deletes the rows of every descendant of the node (the nodes stay until the node goes).
    void DeleteCategorySubtree(QTreeWidgetItem *node);
    // Selects the first node in tree order with exactly this name.
    bool SelectCategoryNode(const QString &name);

    qint64 categoryId(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *nodeOf(qint64 id) const;
    QTreeWidgetItem *rootNode() const;
    // The selected category's name, empty for the root or when nothing is selected.
    QString selectedCategory() const;
    // A node with a parent: it may be renamed and deleted (the root may not).
    bool selectedIsCategory() const;

    // What the category buttons and the popup menu do; each does nothing while editing is
    // not allowed.
    void addCategory();    // "增加类别": a sibling of the selected category, or a child of the root
    void addSubCategory(); // "增加子类": a child of the selected node
    void renameSelected(); // "重命名": starts editing the selected node's text
    void deleteSelected(); // "删除": refused while goods or sub-categories use it

    // Allows or refuses adding, renaming and deleting.
    void setEditingAllowed(bool allowed);
    bool editingAllowed() const { return m_editingAllowed; }

Q_SIGNALS:
    // A node was selected: its name, and whether it is the root (all goods).
    void categorySelected(const QString &name, bool isRoot);
    void categoryRenamed(const QString &oldName, const QString &newName);
    // Which actions apply has changed (selection, permission).
    void actionsChanged();

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void startEditing(QTreeWidgetItem *node);
    void itemTextChanged(QTreeWidgetItem *node);
    void currentChanged(QTreeWidgetItem *node);
    void setNodeText(QTreeWidgetItem *node, const QString &text);
    void setNodeEditable(QTreeWidgetItem *node, bool editable);
    void forgetSubtree(QTreeWidgetItem *node);
    QTreeWidgetItem *addRow(qint64 parentId);

    // The node of each row ID, for the tree loaded last.
    QHash<qint64, QTreeWidgetItem *> m_nodes;
    int m_quiet = 0; // item changes made by the tree itself, not by the operator
    bool m_editingAllowed = true;
};

// The group "商品类别": the tree, its category buttons and its popup menu.
class CategoryPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit CategoryPanel(QWidget *parent = nullptr);
    ~CategoryPanel() override;

    // The controls: the tree (TreeView1), its buttons (SBAddLB, SBAddChild, SBEditLB,
    // SBDelLB) and the items of its popup menu (NAddLB, NAddChild, NEditLB, NDELLB).
    const Ui::CategoryPanel &form() const { return *ui; }

    // Shows or hides the category buttons and the popup items, and allows or refuses
    // what they do.
    void setEditingAllowed(bool allowed);

private:
    void updateActions();
    void showMenu(const QPoint &pos);

    std::unique_ptr<Ui::CategoryPanel> ui;
    QMenu *PMenulLB;
};
