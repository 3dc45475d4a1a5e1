/*
 * Lists the activity items in a grid, filled either by the type selected in the tree or by the
 * name typed in the search box, the later of the two replacing the whole list. A row click copies
 * the item's values into members, and editing and picking work from that copy rather than from the
 * grid. Adding and editing go through the shared editor dialog: it is prepared, run modally, and
 * its SavedId tells which row to refresh. Deleting takes the grid's selected rows first and falls
 * back to the clicked item. In select mode a double click picks the item and closes the window,
 * otherwise it opens the editor.
 */
#include "sales/Uhdlx.h"
#include "ui_Uhdlx.h"

#include "platform/errors.h"
#include "sales/Uhdmc.h"
#include "sales/activityitems.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QShowEvent>

namespace {

const QString NoPick = QStringLiteral("你尚未在下表中选择某一活动。");
const QString NoRow = QStringLiteral("当前表记录为空。");

}

TFrmHdlx::TFrmHdlx(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::FrmHdlx>())
{
    ui->setupUi(this);
    // The tree is filled before its signal is connected, so building it starts no query. The types
    // hang under one root, which stands for all of them.
    auto *root = new QTreeWidgetItem(ui->TreeView1, {activityitems::AllTypes});
    for (const QString &type : activityitems::types())
        new QTreeWidgetItem(root, {type});
    ui->TreeView1->expandAll();
    // The widths are set before the first loadList, which applies them after each load.
    ui->DBGridEh7->setDefaultWidths({{1, 160}, {2, 100}, {3, 200}});

    connect(ui->TreeView1, &QTreeWidget::currentItemChanged, this, guarded([this] { treeChanged(); }));
    connect(ui->Edbh, &QLineEdit::textChanged, this, guarded([this] { searchChanged(); }));
    connect(ui->DBGridEh7, &ListGrid::rowClicked, this, guarded([this](int row) { rowClick(row); }));
    connect(ui->DBGridEh7, &ListGrid::rowDoubleClicked, this, guarded([this](int row) { rowDoubleClick(row); }));
    connect(ui->BtnSelSP, &QPushButton::clicked, this, guarded([this] { BtnSelSPClick(); }));
    connect(ui->btnadd, &QPushButton::clicked, this, guarded([this] { btnaddClick(); }));
    connect(ui->btnedit, &QPushButton::clicked, this, guarded([this] { btneditClick(); }));
    connect(ui->BtnDel, &QPushButton::clicked, this, guarded([this] { BtnDelClick(); }));

    // An empty type asks for the items of all types.
    const activityitems::List all = activityitems::ofType(QString());
    loadList(all.sql, all.values);
    forgetClick();
}

TFrmHdlx::~TFrmHdlx() = default;

TFrmHdmc &TFrmHdlx::editor() { return instances::get<TFrmHdmc>(); }

void TFrmHdlx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a real opening resets the pick and the click; a restore from minimized, which is
    // spontaneous, leaves them as they are.
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmHdlx::FormShow()
{
    // A pick of an earlier showing never counts for this one.
    PickedName.clear();
    PickedType.clear();
    forgetClick();
    ui->DBGridEh7->setFocus();
}

// Clears the kept item and disables the two buttons that need one. An empty CurrentId is the mark
// for "nothing clicked" that the handlers test.
void TFrmHdlx::forgetClick()
{
    CurrentId.clear();
    m_name.clear();
    m_type.clear();
    m_note.clear();
    ui->BtnDel->setEnabled(false);
    ui->btnedit->setEnabled(false);
}

void TFrmHdlx::loadList(const QString &sql, const QVariantList &values)
{
    ListGrid *grid = ui->DBGridEh7;
    grid->load(sql, values);
    // Column 0 is hidden again after each load, while rowClick can still read the id by its field
    // name.
    grid->setColumnHidden(0, true);
    grid->applyDefaultWidths();
}

QString TFrmHdlx::selectedType() const
{
    const QTreeWidgetItem *item = ui->TreeView1->currentItem();
    // The root is the node without a parent, so it gives the same empty type as no selection, and
    // the list then shows everything.
    if (!item || !item->parent())
        return {};
    return item->text(0);
}

void TFrmHdlx::treeChanged()
{
    const activityitems::List list = activityitems::ofType(selectedType());
    loadList(list.sql, list.values);
    ui->DBGridEh7->setSortMarker(3, Qt::DescendingOrder);
}

void TFrmHdlx::searchChanged()
{
    const activityitems::List list = activityitems::named(ui->Edbh->text());
    loadList(list.sql, list.values);
}

void TFrmHdlx::rowClick(int row)
{
    ListGrid *grid = ui->DBGridEh7;
    // A row number outside the list changes nothing: the item clicked before stays the current
    // one.
    if (row < 0 || row >= grid->rowCount())
        return;
    CurrentId = grid->value(row, QStringLiteral("id")).toString();
    m_name = grid->value(row, QStringLiteral("活动名称")).toString();
    m_type = grid->value(row, QStringLiteral("活动类型")).toString();
    m_note = grid->value(row, QStringLiteral("备注")).toString();
    ui->BtnDel->setEnabled(!CurrentId.isEmpty());
    ui->btnedit->setEnabled(!CurrentId.isEmpty());
}

void TFrmHdlx::rowDoubleClick(int row)
{
    // The click is taken over first, since both the editor and the pick read the members it fills.
    rowClick(row);
    if (!SelectMode) {
        btneditClick();
        return;
    }
    BtnSelSPClick();
}

void TFrmHdlx::BtnSelSPClick()
{
    if (CurrentId.isEmpty()) {
        ui::showMessage(NoPick, QString(), this);
        return;
    }
    // The pick is stored before accept, so the opener finds it when the dialog returns.
    PickedName = m_name;
    PickedType = m_type;
    accept();
}

void TFrmHdlx::runEditor()
{
    TFrmHdmc &e = editor();
    // SavedId is set back to 0 when the editor is shown, so a value other than 0 comes from this
    // run.
    if (ui::runModal(e) != QDialog::Accepted || e.SavedId == 0)
        return;
    // The item written comes into the list where its statement puts it.
    const int row = ui->DBGridEh7->refreshRow(QStringLiteral("id"), e.SavedId);
    ui->DBGridEh7->setColumnHidden(0, true);
    // When the item written is the clicked one, its kept values are read anew, or the next edit
    // would start from the old name and note. With item 9 clicked and 12 just added, the kept
    // values stay those of 9.
    if (row >= 0 && QString::number(e.SavedId) == CurrentId)
        rowClick(row);
}

void TFrmHdlx::btnaddClick()
{
    ui->TreeView1->setFocus();
    QString type = selectedType();
    // A new item needs a real type, so with the root or nothing selected it starts as "经营支出".
    if (type.isEmpty())
        type = QStringLiteral("经营支出");
    editor().prepare(false, 0, type, QString(), QString());
    runEditor();
}

void TFrmHdlx::btneditClick()
{
    if (CurrentId.isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    const QString type = selectedType().isEmpty() ? m_type : selectedType();
    editor().prepare(true, CurrentId.toLongLong(), type, m_name, m_note);
    runEditor();
}

void TFrmHdlx::BtnDelClick()
{
    if (CurrentId.isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    ListGrid *grid = ui->DBGridEh7;
    QList<int> rows = grid->selectedRowNumbers();
    // With no row selected, the clicked item is looked up by its id, because its row number may
    // have changed since the click. A search may also have taken it off the list; rows then stays
    // empty and the message below appears.
    if (rows.isEmpty())
        if (const int clicked = grid->rowOf(QStringLiteral("id"), CurrentId.toLongLong()); clicked >= 0)
            rows << clicked;
    if (rows.isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return;
    QList<qint64> ids;
    for (const QVariant &id : grid->listModel()->values(rows, grid->column(QStringLiteral("id"))))
        ids << id.toLongLong();
    try {
        // The stored items go first and the grid rows after them, so a failed delete leaves the
        // list as it was.
        activityitems::remove(ids);
    } catch (const AppError &) {
        ui::showMessage(QStringLiteral("数据处理失败！"), QString(), this);
        return;
    }
    grid->listModel()->removeRowNumbers(rows);
    forgetClick();
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
}
