/*
 * Lists the goods of spxx beside a category tree and serves both as catalogue and as picker. The
 * static openers set the mode and right flags on one shared window before showModal, since
 * FormShow reads them to decide which buttons appear. The tree, the search box and the reset after
 * printing each end in listAll, listCategory or listSearch, which record the kind of listing in
 * m_listing so that a rename or an edit can refresh it suitably. A clicked row's id goes to
 * CurrentRowId, on which edit and delete work; a pick goes to m_pick, then the dialog is accepted.
 */
#include "goods/USPXX.h"
#include "core/UDREXECEL.h"

#include "core/OLEExpExcel.h"
#include "core/Udjdy.h"
#include "goods/USPXXXX.h"
#include "goods/dbtree.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "ui_USPXX.h"
#include "ui_dbtree.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/sqlcondition.h"
#include "widgets/uiservices.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");
const QString NotChosen = QStringLiteral("你尚未在下表中选择某一商品。");
const QString NoRow = QStringLiteral("当前表记录为空。");

// The goods grid's columns, in order; id, PID and 会员单价 are never shown.
const QString GoodsColumns = QStringLiteral(
    "SELECT ID AS id, pid AS PID, 商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 采购单价, 销售单价, 会员单价, "
    "生产商, 备注 FROM spxx");

}

TFrmSPXX::TFrmSPXX(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::FrmSPXX>())
{
    ui->setupUi(this);
    MenutxmPrint = new QMenu(ui->cButton_spint);
    MenutxmPrint->setObjectName(QStringLiteral("MenutxmPrint"));
    MenutxmPrint->addActions({ui->N1, ui->objectN1TMenuItem1, ui->N2});
    ui->cButton_spint->setMenu(MenutxmPrint);
    PopEXCEL = new QMenu(ui->btn_Excel);
    PopEXCEL->setObjectName(QStringLiteral("PopEXCEL"));
    PopEXCEL->addActions({ui->MenuItem3, ui->MenuDREXECEL});
    ui->btn_Excel->setMenu(PopEXCEL);
    // Wide enough for every column of the goods on a counter screen, never beyond it.
    QSize size(1180, 660);
    // Each side is capped by itself: with 1024 x 728 available the limit is 984 x 668, so the
    // window becomes 984 x 660.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size.expandedTo(QSize(760, 480)));

    connect(ui->Edbh, &QLineEdit::textChanged, this, guarded([this] { EdbhChange(); }));
    connect(ui->DBGridEh7, &ListGrid::rowClicked, this, guarded([this](int row) { DBGridEh7CellClick(row); }));
    connect(ui->DBGridEh7, &ListGrid::rowDoubleClicked, this, guarded([this] { DBGridEh7DblClick(); }));
    connect(ui->btnadd, &QPushButton::clicked, this, guarded([this] { btnaddClick(); }));
    connect(ui->btnedit, &QPushButton::clicked, this, guarded([this] { btneditClick(); }));
    connect(ui->BtnDel, &QPushButton::clicked, this, guarded([this] { BtnDelClick(); }));
    connect(ui->BtnSelSP, &QPushButton::clicked, this, guarded([this] { BtnSelSPClick(); }));
    connect(ui->sbcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cButton_spint, &QToolButton::clicked, this, guarded([this] { printLabels(QStringLiteral("TMDY.chm")); }));
    connect(ui->N1, &QAction::triggered, this, guarded([this] { printLabels(QStringLiteral("TMDY.chm")); }));
    connect(ui->objectN1TMenuItem1, &QAction::triggered, this, guarded([this] { printLabels(QStringLiteral("TMDYDJ.chm")); }));
    connect(ui->N2, &QAction::triggered, this, guarded([this] { printLabels(QStringLiteral("TMDYHYDJ.chm")); }));
    connect(ui->btn_Excel, &QToolButton::clicked, this, guarded([this] { exportClick(); }));
    connect(ui->MenuItem3, &QAction::triggered, this, guarded([this] { exportClick(); }));
    connect(ui->MenuDREXECEL, &QAction::triggered, this, guarded([this] { importClick(); }));
    CategoryTree *tree = ui->categories->form().TreeView1;
    connect(tree, &CategoryTree::categorySelected, this,
            guarded([this](const QString &name, bool isRoot) { categoryChosen(name, isRoot); }));
    // A renamed category's goods carry the new name: the list shows them again.
    connect(tree, &CategoryTree::categoryRenamed, this, guarded([this](const QString &, const QString &newName) {
                // A category listing has the name in its WHERE clause, so it is run with the new
                // one; other listings hold no category name and are simply reloaded.
                if (m_listing == Listing::Category)
                    listCategory(newName);
                else {
                    ui->DBGridEh7->reload();
                    applyColumns();
                }
            }));

    // The keys of the list work wherever the focus is.
    const Ui::CategoryPanel &panel = ui->categories->form();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->DBGridEh7, tree, panel.SBAddLB, panel.SBEditLB, panel.SBDelLB,
                                                       ui->btnadd, ui->BtnDel, ui->btnedit, ui->BtnSelSP, ui->cButton_spint,
                                                       ui->btn_Excel, ui->sbcancel, ui->Edbh})
        w->installEventFilter(this);
}

TFrmSPXX::~TFrmSPXX() = default;

// One window serves all openings and keeps its flags in between, which is why both openers set
// each of them anew.
TFrmSPXX &TFrmSPXX::instance() { return instances::get<TFrmSPXX>(); }

// ---- opening ---------------------------------------------------------------------------

std::optional<TFrmSPXX::Pick> TFrmSPXX::pickGoods(const Options &options)
{
    TFrmSPXX &list = instance();
    list.PickMode = true;
    list.SalesSidePick = options.salesSide;
    list.CanEditGoods = options.canEditGoods;
    list.HidePurchasePrice = options.hidePurchasePrice;
    list.NoExcelImport = options.noExcelImport;
    list.NoExcelExport = options.noExcelExport;
    if (list.showModal() != QDialog::Accepted)
        return std::nullopt;
    return list.lastPick();
}

void TFrmSPXX::openCatalogue(const Options &options)
{
    TFrmSPXX &list = instance();
    list.PickMode = false;
    // Reset regardless of the options, since an earlier sales side pick may have left it true.
    list.SalesSidePick = false;
    list.CanEditGoods = options.canEditGoods;
    list.HidePurchasePrice = options.hidePurchasePrice;
    list.NoExcelImport = options.noExcelImport;
    list.NoExcelExport = options.noExcelExport;
    list.showModal();
}

// Empties the last pick before the window runs and again when it closes without one, so goods
// chosen in an earlier showing are not taken for a new choice.
int TFrmSPXX::showModal()
{
    m_pick.reset();
    PickedCode.clear();
    PickedSpec.clear();
    const int result = ui::runModal(*this);
    // Only a pick confirmed with OK counts.
    if (result != QDialog::Accepted || !m_pick) {
        m_pick.reset();
        PickedCode.clear();
        PickedSpec.clear();
    }
    return result;
}

void TFrmSPXX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

// Runs at each showing and also after an import, to bring search, buttons, tree and list back to
// their start.
void TFrmSPXX::FormShow()
{
    setResult(QDialog::Rejected);
    m_pick.reset();
    PickedCode.clear();
    PickedSpec.clear();

    const QString picture = ProgramFolder::file(QStringLiteral("rgif.gif"));
    if (QFileInfo::exists(picture))
        ui->rgif->setPixmap(QPixmap(picture));
    ui->rgif->hide();
    {
        // Clearing would otherwise fire textChanged and list the goods once here and again below.
        const QSignalBlocker quiet(ui->Edbh);
        ui->Edbh->clear();
    }
    ui->BtnDel->setEnabled(false);
    ui->btnedit->setEnabled(false);
    ui->BtnSelSP->setEnabled(true);

    ui->BtnSelSP->setVisible(PickMode);
    ui->btnadd->setVisible(CanEditGoods);
    ui->BtnDel->setVisible(canChange());
    ui->btnedit->setVisible(canChange());
    ui->btn_Excel->setVisible(canChange());
    ui->categories->setEditingAllowed(CanEditGoods);

    CategoryTree *tree = ui->categories->form().TreeView1;
    {
        // Rebuilding the tree can move its selection; blocked signals keep categoryChosen from
        // listing goods before listAll does.
        const QSignalBlocker quiet(tree);
        tree->LoadCategoryTree();
        tree->expandAll();
        tree->setAutoExpandDelay(0);
    }
    listAll();
    ui->Edbh->setFocus();
}

// ---- listing -----------------------------------------------------------------------------

void TFrmSPXX::showGoods(const QString &where, const QVariantList &values)
{
    // The where text is appended directly, so it has to bring its own leading space; an empty one
    // lists all goods.
    ui->DBGridEh7->load(GoodsColumns + where, values);
    applyColumns();
}

void TFrmSPXX::applyColumns()
{
    ui->DBGridEh7->setColumnHidden(QStringLiteral("id"), true);
    ui->DBGridEh7->setColumnHidden(QStringLiteral("PID"), true);
    ui->DBGridEh7->setColumnHidden(QStringLiteral("会员单价"), true);
    // Either reason is enough: the opener withholds the price, or the goods are picked for the
    // sales side.
    ui->DBGridEh7->setColumnHidden(QStringLiteral("采购单价"), HidePurchasePrice || SalesSidePick);
    // The keys are positions in GoodsColumns counted from 0: 2 is 商品大类, 5 is 商品编码, 11 is 备注. 9 is
    // missing because 会员单价 is hidden. Moving a column there means changing the numbers here.
    ui->DBGridEh7->setDefaultWidths({{2, 80}, {3, 140}, {4, 90}, {5, 120}, {6, 90}, {7, 70}, {8, 70}, {10, 90}, {11, 120}});
    ui->DBGridEh7->applyDefaultWidths();
    // The code column shows the descending marker; the rows stay in the order they came.
    ui->DBGridEh7->setSortMarker(ui->DBGridEh7->column(QStringLiteral("商品编码")), Qt::DescendingOrder);
}

void TFrmSPXX::listAll()
{
    m_listing = Listing::All;
    showGoods(QString(), {});
}

void TFrmSPXX::listCategory(const QString &category)
{
    m_listing = Listing::Category;
    // Kept so that btneditClick can tell whether edited goods left the category shown.
    m_category = category;
    showGoods(QStringLiteral(" WHERE 商品大类 = ?"), {category});
}

// Finds the text in name, code or specification, across all categories whatever the tree has
// selected. An emptied box gives the full list.
void TFrmSPXX::listSearch(const QString &text)
{
    if (text.isEmpty()) {
        listAll();
        return;
    }
    m_listing = Listing::Search;
    SqlCondition any = SqlCondition::contains(QStringLiteral("商品名称"), text);
    const SqlCondition code = SqlCondition::contains(QStringLiteral("商品编码"), text);
    const SqlCondition spec = SqlCondition::contains(QStringLiteral("商品规格"), text);
    any.sql += QStringLiteral(" OR ") + code.sql + QStringLiteral(" OR ") + spec.sql;
    // The values have to be joined in the order of the SQL parts: name, then code, then
    // specification.
    any.values += code.values + spec.values;

    showGoods(any.whereClause(), any.values);
}

void TFrmSPXX::categoryChosen(const QString &name, bool isRoot)
{
    if (isRoot)
        listAll();
    else
        listCategory(name);
}

void TFrmSPXX::EdbhChange() { listSearch(ui->Edbh->text()); }

// Enter in the search box does not pick. It moves the focus to the list and treats the current
// row, or the first if none is current, as clicked; in pick mode a second Enter then takes that
// row.
void TFrmSPXX::EdbhEnter()
{
    ui->DBGridEh7->setFocus();
    int row = ui->DBGridEh7->currentRow();
    if (row < 0 && ui->DBGridEh7->hasRows()) {
        row = 0;
        ui->DBGridEh7->selectRow(0, false);
    }
    if (row >= 0)
        DBGridEh7CellClick(row);
}

int TFrmSPXX::rowOfId(qint64 id) const
{
    return ui->DBGridEh7->rowOf(QStringLiteral("id"), id);
}

void TFrmSPXX::selectRowById(qint64 id)
{
    const int row = rowOfId(id);
    if (row < 0)
        return;
    ui->DBGridEh7->selectRow(row, false);
    ui->DBGridEh7->scrollTo(ui->DBGridEh7->model()->index(row, 0));
}

// ---- the grid ----------------------------------------------------------------------------

void TFrmSPXX::DBGridEh7CellClick(int row)
{
    if (row < 0 || row >= ui->DBGridEh7->rowCount())
        return;
    // The id is kept, not the row number, since rows shift when the list is reloaded or rows are
    // removed.
    CurrentRowId = ui->DBGridEh7->value(row, QStringLiteral("id")).toString();
    if (!CurrentRowId.isEmpty()) {
        ui->btnedit->setEnabled(true);
        ui->BtnDel->setEnabled(true);
    }
    // The pixmap is null when the picture file was absent at FormShow; then there is nothing to
    // show.
    if (!ui->rgif->pixmap().isNull())
        ui->rgif->show();
}

void TFrmSPXX::DBGridEh7DblClick()
{
    const int row = ui->DBGridEh7->currentRow();
    if (PickMode) {
        CurrentRowId = row >= 0 ? ui->DBGridEh7->value(row, QStringLiteral("id")).toString() : QString();
        if (CurrentRowId.isEmpty()) {
            ui::showMessage(NotChosen, QString(), this);
            return;
        }
        ui->BtnSelSP->setEnabled(true);
        pickRow(row);
        return;
    }
    if (!canChange() || row < 0)
        return;
    // Sets CurrentRowId first, because btneditClick edits that id and not the current row.
    DBGridEh7CellClick(row);
    btneditClick();
}

void TFrmSPXX::BtnSelSPClick()
{
    if (!PickMode)
        return;
    // The row the operator made current in this showing; nothing is picked on his behalf.
    const int row = ui->DBGridEh7->currentRow();
    if (CurrentRowId.isEmpty() || row < 0) {
        ui::showMessage(NotChosen, QString(), this);
        return;
    }
    pickRow(row);
}

void TFrmSPXX::pickRow(int row)
{
    if (row < 0 || row >= ui->DBGridEh7->rowCount())
        return;
    Pick pick;
    pick.id = ui->DBGridEh7->value(row, QStringLiteral("id")).toLongLong();
    pick.code = ui->DBGridEh7->value(row, QStringLiteral("商品编码")).toString();
    pick.spec = ui->DBGridEh7->value(row, QStringLiteral("商品规格")).toString();
    pick.key = {ui->DBGridEh7->value(row, QStringLiteral("商品大类")).toString(),
                ui->DBGridEh7->value(row, QStringLiteral("商品名称")).toString(), pick.spec, pick.code};
    // Stored before accept(), because showModal takes an accepted window without m_pick for no
    // pick.
    m_pick = pick;
    PickedCode = pick.code;
    PickedSpec = pick.spec;
    accept();
}

void TFrmSPXX::codeTitleClick()
{
    const int c = ui->DBGridEh7->column(QStringLiteral("商品编码"));
    if (c >= 0)
        ui->DBGridEh7->titleClick(c);
}

// ---- goods -------------------------------------------------------------------------------

void TFrmSPXX::btnaddClick()
{
    if (!canAdd())
        return;
    CategoryTree *tree = ui->categories->form().TreeView1;
    tree->setFocus();
    tree->expandAll();
    TFrmSPXXXX &editor = TFrmSPXXXX::instance();
    bool saved = false;
    // The editor is shared, so the connection lasts for this one call; the lambda writes to a
    // local variable that is gone after the method returns.
    const QMetaObject::Connection watch = connect(&editor, &TFrmSPXXXX::goodsSaved, this, [&saved] { saved = true; });
    const int result = editor.openForAdd(tree->selectedCategory(), goodsrules::NextInternalCode(5), HidePurchasePrice);
    disconnect(watch);
    // Goods saved one after another with the window left open count as well.
    if (result == QDialog::Accepted || saved) {
        {
            // The rebuild is silent, but the category is selected with signals on, so that
            // categoryChosen lists its goods. Where the category cannot be selected, listAll is
            // called instead.
            const QSignalBlocker quiet(tree);
            tree->LoadCategoryTree();
            tree->expandAll();
        }
        // Selecting the category lists its goods, the new ones among them.
        if (!tree->SelectCategoryNode(editor.SavedCategory.trimmed()))
            listAll();
    }
    ui->DBGridEh7->setFocus();
    ui->BtnDel->setEnabled(false);
    ui->btnedit->setEnabled(false);
}

// Edits the goods of CurrentRowId and then refreshes as little as possible: the tree if the
// category is new to it, the listing if the goods moved, otherwise the one row.
void TFrmSPXX::btneditClick()
{
    if (!canChange())
        return;
    if (CurrentRowId.isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    const qint64 id = CurrentRowId.toLongLong();
    TFrmSPXXXX &editor = TFrmSPXXXX::instance();
    bool saved = false;
    const QMetaObject::Connection watch = connect(&editor, &TFrmSPXXXX::goodsSaved, this, [&saved] { saved = true; });
    editor.openForEdit(id, HidePurchasePrice);
    disconnect(watch);
    if (!saved)
        return;
    const QString category = db::scalar(QStringLiteral("SELECT 商品大类 FROM spxx WHERE ID = ?"), {id}).toString();
    CategoryTree *tree = ui->categories->form().TreeView1;
    // A category the edit brought in shows in the tree; the tree keeps its selection.
    bool known = false;
    for (QTreeWidgetItemIterator it(tree); *it && !known; ++it)
        known = (*it)->text(0) == category;
    if (!known) {
        const QSignalBlocker quiet(tree);
        // Remembered by id, because the item pointers may not outlive the reload of the tree.
        const qint64 selected = tree->categoryId(tree->currentItem());
        tree->LoadCategoryTree();
        tree->expandAll();
        if (QTreeWidgetItem *node = tree->nodeOf(selected))
            tree->setCurrentItem(node);
    }
    // The edited goods show in the list afterwards, under their category if they moved.
    const bool moved = m_listing == Listing::Category && category != m_category && tree->SelectCategoryNode(category);
    // With category A listed and the goods saved under B, selecting B in the tree has just listed
    // its goods, so their row can be sought. In a full or search listing the tree's selection is
    // not touched, since the first test fails and && stops there.
    if (moved) {
        selectRowById(id);
        return;
    }
    // The edited row takes its place in the list as it stands (or leaves it); the list's
    // statement is not run again.
    const int row = ui->DBGridEh7->refreshRow(QStringLiteral("id"), id);
    // A negative row means the goods no longer fit the listing, such as a search text their new
    // name lacks.
    if (row >= 0) {
        ui->DBGridEh7->selectRow(row, false);
        ui->DBGridEh7->scrollTo(ui->DBGridEh7->model()->index(row, 0));
    }
}

void TFrmSPXX::BtnDelClick()
{
    if (!canChange())
        return;
    if (CurrentRowId.isEmpty() || ui->DBGridEh7->rowsToDelete().isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    if (!ui->DBGridEh7->confirmDelete())
        return;
    const QList<int> rows = ui->DBGridEh7->rowsToDelete();
    QList<qint64> ids;
    for (const QVariant &id : ui->DBGridEh7->listModel()->values(rows, ui->DBGridEh7->column(QStringLiteral("id"))))
        ids << id.toLongLong();
    // All deletes share one transaction: if one fails, commit is not reached, the operator is told
    // and the list keeps its rows.
    try {
        db::Transaction tx;
        for (qint64 id : ids)
            db::exec(QStringLiteral("DELETE FROM spxx WHERE ID = ?"), {id});
        tx.commit();
    } catch (const DbError &) {
        ui::showMessage(QStringLiteral("数据处理失败！"), QString(), this);
        return;
    }
    ui->DBGridEh7->listModel()->removeRowNumbers(rows);
    // If the clicked goods are gone, edit and delete would work on a missing id, so both are
    // switched off; otherwise the clicked row stays in force.
    if (ids.contains(CurrentRowId.toLongLong())) {
        CurrentRowId.clear();
        ui->BtnDel->setEnabled(false);
        ui->btnedit->setEnabled(false);
    }
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
}

// ---- labels and workbooks ------------------------------------------------------------------

void TFrmSPXX::printLabels(const QString &templateName)
{
    if (!ui->DBGridEh7->hasRows())
        return;
    // The selected goods in the order listed, or every goods item listed.
    QList<int> rows = ui->DBGridEh7->selectedRowNumbers();
    // The order of the selection is not relied on; sorted row numbers give the order of the list.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        for (int r = 0; r < ui->DBGridEh7->rowCount(); ++r)
            rows << r;
    const ListModel &listed = *ui->DBGridEh7->listModel();
    // The same rule as in applyColumns. Hiding a column in the grid does not remove it from the
    // model, so the price has to be left out here by hand; the other hidden columns do go along.
    const bool pricesHidden = HidePurchasePrice || SalesSidePick;
    QList<int> columns;
    QStringList fields;
    for (int c = 0; c < listed.fieldCount(); ++c) {
        if (pricesHidden && listed.fieldName(c) == u"采购单价")
            continue;
        columns << c;
        fields << listed.fieldName(c);
    }
    report::DataSet goods(fields);
    for (int r : rows) {
        QVariantList values;
        for (int c : columns)
            values << listed.value(r, c);
        goods.appendRow(values);
    }

    Tfpreview &host = fpreview();
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.RMDBDataSet1 = goods;
    host.RMDBDataSet2 = goods;
    host.RMDBDataSet3 = goods;
    // Leaving here skips the reset below, so search text and listing stay as they were.
    if (!host.LoadReport(host.RMReport2, templateName))
        return;
    host.ShowReport(host.RMReport2);

    // Afterwards the list shows every goods item again, under the root.
    {
        const QSignalBlocker quiet(ui->Edbh);
        ui->Edbh->clear();
    }
    CategoryTree *tree = ui->categories->form().TreeView1;
    // Setting an item that is already current sends no signal and would list nothing, so that
    // case, like a tree without a root, calls listAll directly.
    if (tree->rootNode() && tree->currentItem() != tree->rootNode())
        tree->setCurrentItem(tree->rootNode()); // lists all goods as it is selected
    else
        listAll();
}

void TFrmSPXX::exportClick()
{
    if (!canChange())
        return;
    if (NoExcelExport) {
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    TOLEExcel::exportGrid(*ui->DBGridEh7, windowTitle());
}

void TFrmSPXX::importClick()
{
    if (NoExcelImport) {
        ui::showMessage(NoRight, QString(), this);
        return;
    }
    TFrmDREXECEL &importer = FrmDREXECEL();
    importer.setTarget(QStringLiteral(" select top 1 商品大类,商品名称,商品规格,商品编码,商品内部编码, 采购单价,  销售单价,生产商,备注 from spxx "),
                       QStringLiteral("商品管理"), true, false, false, false, 0);
    if (ui::runModal(importer) == QDialog::Accepted)
        FormShow(); // the tree and the goods again
}

// ---- keys --------------------------------------------------------------------------------

bool TFrmSPXX::handleKey(QObject *watched, int key)
{
    // The result tells whether the key is used up. F2, F3, F4 and F6 are, even when their action
    // is not allowed, so the focused control does not see them.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter outside the search box is used up in catalogue mode too, so it does not press the
        // focused button.
        if (watched == ui->Edbh)
            EdbhEnter();
        else if (PickMode)
            BtnSelSPClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F5:
        if (watched != ui->Edbh) {
            ui->Edbh->setFocus();
            return true;
        }
        return false;
    case Qt::Key_F2:
        if (canAdd())
            btnaddClick();
        return true;
    case Qt::Key_F3:
        if (canChange()) {
            // The button is enabled once a row was clicked, so the key is bound to the same
            // condition as the mouse.
            if (ui->BtnDel->isEnabled())
                BtnDelClick();
            else
                ui::showMessage(QStringLiteral("请先在表格中选中要删除的商品"), QString(), this);
        }
        return true;
    case Qt::Key_F4:
        if (canChange()) {
            if (ui->btnedit->isEnabled())
                btneditClick();
            else
                ui::showMessage(QStringLiteral("请先在表格中选中要修改的商品"), QString(), this);
        }
        return true;
    case Qt::Key_F6:
        if (canChange())
            exportClick();
        return true;
    default:
        return false;
    }
}

// Sees the keys before the watched widgets do; returning true keeps the event from them.
bool TFrmSPXX::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl and Alt combinations are left to the controls, such as copying in the search box;
        // Shift is not excluded, so Shift+F3 acts like F3.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return QDialog::eventFilter(watched, event);
        bool handled = false;
        guard::run([&] { handled = handleKey(watched, key->key()); });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
