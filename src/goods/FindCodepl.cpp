/*
 * Builds a private copy of the goods catalogue at each showing and lets the user tick rows in it.
 * The temporary table holds the ticks, and the grid is only a filtered view of it, so FormShow
 * must create the table before a search, tick or confirmation can use it. Each change of the
 * search text reloads the view, while ticks are written to the table as they are made. Confirming
 * reads the ticked rows back from the table into Result, including those the current search
 * doesn't list.
 */
#include "goods/FindCodepl.h"

#include "platform/database.h"
#include "ui_FindCodepl.h"
#include "goods/goodscolumns.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QSqlQuery>

namespace {

// The button's caption doubles as its state: btnqbhqClick compares it with this text to decide
// between ticking and unticking.
const QString TickAll = QStringLiteral("全部选择");
const QString UntickAll = QStringLiteral("取消全部选择");
const QString Tick = QStringLiteral("是否选择");
// The search: the text anywhere in category, name, spec or code.
const QString Matches = QStringLiteral("(商品大类 LIKE ? OR 商品名称 LIKE ? OR 商品规格 LIKE ? OR 商品编码 LIKE ?)");

}

TFrm_findcodepl::TFrm_findcodepl(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Frm_findcodepl>())
{
    ui->setupUi(this);
    ListGrid *grid = ui->DBGridEhCX;
    connect(ui->Edbh, &QLineEdit::textChanged, this, guarded([this] { search(); }));
    connect(ui->butsure, &QPushButton::clicked, this, guarded([this] { ok(); }));
    connect(ui->btnqbhq, &QPushButton::clicked, this, guarded([this] { btnqbhqClick(); }));
    // The tick column flips itself and reports through checkToggled; toggling here too would turn
    // 0 to 1 and straight back to 0.
    connect(grid, &QAbstractItemView::clicked, this, guarded([this, grid](const QModelIndex &i) {
                if (i.column() != grid->column(Tick))
                    toggle(i.row());
            }));
    // The grid has already changed its own cell here, so only the table still needs the new value.
    connect(grid, &ListGrid::checkToggled, this, guarded([this, grid](int row, int, bool ticked) {
                db::exec(QStringLiteral("UPDATE temp.spxxtemp SET 是否选择 = ? WHERE ID = ?"),
                         {ticked ? 1 : 0, grid->value(row, QStringLiteral("ID"))});
            }));
    for (QWidget *w : {static_cast<QWidget *>(ui->Edbh), static_cast<QWidget *>(grid), static_cast<QWidget *>(ui->butsure),
                       static_cast<QWidget *>(ui->btnqbhq)})
        w->installEventFilter(this);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TFrm_findcodepl::~TFrm_findcodepl() = default;

void TFrm_findcodepl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window;
    // rebuilding the table then would lose the ticks.
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

// Enter confirms from any of the four watched widgets, even with the focus on btnqbhq, and Escape
// cancels. Returning true keeps the key from also reaching the widget.
bool TFrm_findcodepl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard::run([this] { ok(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A fresh list at every showing, in a table of the connection's own temporary database: the
// ticks never touch the shop's file.
void TFrm_findcodepl::FormShow()
{
    Result.clear();
    // The temporary table lives as long as the connection, so one left by an earlier showing would
    // make the CREATE fail.
    db::exec(QStringLiteral("DROP TABLE IF EXISTS temp.spxxtemp"));
    db::exec(QStringLiteral("CREATE TEMP TABLE spxxtemp (ID INTEGER PRIMARY KEY, 是否选择 INTEGER NOT NULL DEFAULT 0, "
                            "商品大类 TEXT COLLATE NOCASE, 商品名称 TEXT COLLATE NOCASE, 商品规格 TEXT COLLATE NOCASE, "
                            "商品编码 TEXT COLLATE NOCASE, 采购单价 REAL, 销售单价 REAL)"));
    // Rows equal in all six fields collapse into one, while the same code at prices 5 and 6 stays
    // as two. SQLite numbers ID itself on insert.
    db::exec(QStringLiteral("INSERT INTO temp.spxxtemp (商品大类, 商品名称, 商品规格, 商品编码, 采购单价, 销售单价) "
                            "SELECT 商品大类, 商品名称, 商品规格, 商品编码, 采购单价, 销售单价 FROM spxx "
                            "GROUP BY 商品大类, 商品名称, 商品规格, 商品编码, 采购单价, 销售单价"));
    ui->btnqbhq->setText(TickAll);
    search();
    ui->Edbh->setFocus();
}

void TFrm_findcodepl::search()
{
    // An empty box gives "%%", which matches any text, so the full list comes back.
    const QString t = QStringLiteral("%") + ui->Edbh->text() + QStringLiteral("%");
    ListGrid *grid = ui->DBGridEhCX;
    grid->load(QStringLiteral("SELECT 是否选择, 商品大类, 商品名称, 商品规格, 商品编码, 采购单价, 销售单价, ID FROM temp.spxxtemp "
                              "WHERE ") + Matches + QStringLiteral(" ORDER BY ID"),
               {t, t, t, t});
    grid->setCheckColumn(grid->column(Tick), true);
    // Hidden but still selected: setTick and the checkToggled handler find the table row by it.
    grid->setColumnHidden(QStringLiteral("ID"), true);
    // Only the display is affected; Result carries the purchase price either way.
    grid->setColumnHidden(QStringLiteral("采购单价"), HidePurchasePrice);
    grid->setSortMarker(0, Qt::DescendingOrder);
    fitCodeColumn(grid, grid->column(QStringLiteral("商品编码")));
}

void TFrm_findcodepl::setTick(int row, bool ticked)
{
    ListGrid *grid = ui->DBGridEhCX;
    // Both copies are written, as the list isn't reloaded after a single tick.
    db::exec(QStringLiteral("UPDATE temp.spxxtemp SET 是否选择 = ? WHERE ID = ?"), {ticked ? 1 : 0, grid->value(row, QStringLiteral("ID"))});
    grid->listModel()->setValue(row, grid->column(Tick), ticked ? 1 : 0);
}

void TFrm_findcodepl::toggle(int row)
{
    ListGrid *grid = ui->DBGridEhCX;
    if (row >= 0 && row < grid->rowCount())
        setTick(row, grid->value(row, Tick).toInt() == 0);
}

void TFrm_findcodepl::btnqbhqClick()
{
    ListGrid *grid = ui->DBGridEhCX;
    if (!grid->hasRows()) {
        ui::showMessage(QStringLiteral("表格记录为空"), QString(), this);
        return;
    }
    const bool tick = ui->btnqbhq->text() == TickAll;
    // Only the rows the search lists, in one statement.
    const QString t = QStringLiteral("%") + ui->Edbh->text() + QStringLiteral("%");
    // Ticks on rows outside the search keep their value.
    db::exec(QStringLiteral("UPDATE temp.spxxtemp SET 是否选择 = ? WHERE ") + Matches, {tick ? 1 : 0, t, t, t, t});
    search();
    ui->btnqbhq->setText(tick ? UntickAll : TickAll);
}

void TFrm_findcodepl::ok()
{
    Result.clear();
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码, 采购单价, 销售单价 FROM temp.spxxtemp "
                                          "WHERE 是否选择 <> 0 ORDER BY ID"));
    // Prices stay QVariant, so a NULL price isn't turned into 0.
    while (q.next())
        Result << Goods{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4),
                        q.value(5)};
    if (!Result.isEmpty()) {
        accept();
        return;
    }
    // With nothing ticked the dialog stays open and Result stays empty.
    ui::showMessage(QStringLiteral("您尚未选择商品"), QString(), this);
    search();
}
