// The member settings window's tab "积分换赠品": the gifts members take for their points.
#include "members/UHYSZ.h"

#include "ui_UHYSZ.h"

#include "members/Uzpxf.h"
#include "members/datafailure.h"
#include "members/gifts.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

void TFrmhysz::connectGifts()
{
    ListGrid *grid = ui->DBGridEh4;
    connect(grid, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh4CellClick(row); }));
    // The click handler has to run first: it enables the edit button, and btnzpeditClick returns
    // at once while that button is disabled.
    connect(grid, &ListGrid::rowDoubleClicked, this, datafailure::guarded(this, [this](int row) {
                DBGridEh4CellClick(row);
                btnzpeditClick();
            }));
    connect(ui->btnzpadd, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnzpaddClick(); }));
    connect(ui->btnzpedit, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnzpeditClick(); }));
    connect(ui->btnzpdel, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnzpdelClick(); }));
}

void TFrmhysz::spskntbsht3Show()
{
    ListGrid *grid = ui->DBGridEh4;
    // A failed load empties the list, so no rows of an earlier load stay on show as if they were
    // current, and the column setup below is skipped.
    if (!datafailure::run([grid] { grid->load(gifts::listStatement() + QStringLiteral(" ORDER BY 赠品大类, ID")); }, this)) {
        grid->clear();
        return;
    }
    grid->setColumnHidden(QStringLiteral("ID"), true);
    grid->setDisplayFormat(grid->column(QStringLiteral("赠品所需积分")), ListModel::plainDigits());
    grid->setDefaultWidths({{1, 100}, {2, 160}, {3, 120}, {4, 140}, {5, 100}});
    grid->applyDefaultWidths();
    // Each successful reload ends with both buttons off, so edit and delete need a fresh click on
    // a gift row.
    ui->btnzpedit->setEnabled(false);
    ui->btnzpdel->setEnabled(false);
}

void TFrmhysz::DBGridEh4CellClick(int row)
{
    // A row without a gift code is no gift: clicking it leaves the buttons in the state they had.
    if (ui->DBGridEh4->value(row, QStringLiteral("赠品编码")).toString().isEmpty())
        return;
    ui->btnzpedit->setEnabled(true);
    ui->btnzpdel->setEnabled(true);
}

void TFrmhysz::btnzpaddClick()
{
    if (!TFrmzpxf::addGift(CanEditGoods))
        return;
    ui::showMessage(QStringLiteral("赠品增加成功！"), QString(), this);
    spskntbsht3Show();
}

void TFrmhysz::btnzpeditClick()
{
    const QVariant id = ui->DBGridEh4->currentValue(QStringLiteral("ID"));
    if (!ui->btnzpedit->isEnabled() || !id.isValid())
        return;
    // The list is read again only when the dialog reports a change; otherwise the chosen row and
    // the enabled buttons stay.
    if (TFrmzpxf::editGift(id.toLongLong(), QStringLiteral("该赠品赠送一件需"), CanEditGoods))
        spskntbsht3Show();
}

void TFrmhysz::btnzpdelClick()
{
    ListGrid *grid = ui->DBGridEh4;
    if (!ui->btnzpdel->isEnabled() || grid->rowsToDelete().isEmpty())
        return;
    if (!grid->confirmDelete())
        return;
    QList<qint64> ids;
    // The IDs are collected from the grid after the operator has confirmed and go to a single
    // remove call. When that fails the list is not reloaded and keeps its rows.
    for (int row : grid->rowsToDelete())
        ids << grid->value(row, QStringLiteral("ID")).toLongLong();
    if (datafailure::run([&] { gifts::remove(ids); }, this))
        spskntbsht3Show();
}
