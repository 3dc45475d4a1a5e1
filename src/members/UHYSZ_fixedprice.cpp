// The member settings window's tab "固定价格销售商品设置": goods sold at their retail price
// without the member discount.
#include "members/UHYSZ.h"

#include "ui_UHYSZ.h"

#include "members/Uxfspjf.h"
#include "members/datafailure.h"
#include "members/specialgoods.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

namespace {
const QString Columns = QStringLiteral("销售单价, 折扣率");
}

void TFrmhysz::connectFixedPrice()
{
    connect(ui->EDgdjgxs, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { EDgdjgxsChange(); }));
    connect(ui->DBGridEh5, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh5CellClick(row); }));
    connect(ui->BTNADDGDJ, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BTNADDGDJClick(); }));
    connect(ui->btndelgdjg, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btndelgdjgClick(); }));
}

void TFrmhysz::SPGDJGXSShow() { loadFixedGoods(true); }

void TFrmhysz::EDgdjgxsChange() { loadFixedGoods(false); }

// The search text narrows only the goods not yet marked. The marked list is read without a search
// and only when both is true, so typing in the search box leaves that list and its delete button
// as they are.
void TFrmhysz::loadFixedGoods(bool both)
{
    const bool loaded = datafailure::run(
        [&] {
            // In SQL a NULL rate compared with <> 1 is not true, so the IS NULL test is needed to
            // list goods without a rate. A rate of NULL or 0.8 lands here, a rate of 1 in the
            // other list.
            loadGoods(ui->DBGridEh6, QStringLiteral("(折扣率 IS NULL OR 折扣率 <> 1)"), ui->EDgdjgxs->text(), Columns);
            if (both)
                loadGoods(ui->DBGridEh5, QStringLiteral("折扣率 = 1"), QString(), Columns);
        },
        this);
    if (!loaded)
        return;
    ui->DBGridEh6->setColumnHidden(QStringLiteral("折扣率"), true);
    ui->DBGridEh6->selectRow(0, false);
    if (both) {
        ui->DBGridEh5->setColumnHidden(QStringLiteral("折扣率"), true);
        // A reload drops the earlier choice, so deleting waits for a new click on a row that has a
        // goods code.
        ui->btndelgdjg->setEnabled(false);
    }
}

void TFrmhysz::DBGridEh5CellClick(int row)
{
    if (!ui->DBGridEh5->value(row, QStringLiteral("商品编码")).toString().isEmpty())
        ui->btndelgdjg->setEnabled(true);
}

void TFrmhysz::BTNADDGDJClick()
{
    ListGrid *grid = ui->DBGridEh6;
    const int row = actionRow(grid);
    if (row < 0)
        return; // no goods listed: nothing to mark
    const qint64 id = grid->value(row, QStringLiteral("ID")).toLongLong();
    const double retail = grid->value(row, QStringLiteral("销售单价")).toDouble();
    // An empty answer writes nothing but still reaches the reload below; only a failed write
    // returns early.
    if (const auto price = TFrmxfspjf::askPrice(goodsOf(grid, row), retail))
        if (!datafailure::run([&] { specialgoods::setFixedPrice(id, *price); }, this))
            return;
    loadFixedGoods(true);
}

void TFrmhysz::btndelgdjgClick()
{
    ListGrid *grid = ui->DBGridEh5;
    const QList<qint64> ids = selectedIds(grid);
    // The handler is public, so a direct call can arrive while the button is disabled.
    if (!ui->btndelgdjg->isEnabled() || ids.isEmpty())
        return;
    if (!grid->confirmDelete())
        return;
    if (!datafailure::run([&] { specialgoods::clearFixedPrice(ids); }, this))
        return;
    loadFixedGoods(true);
}
