// The member settings window's tab "会员积分设置": the points rules and the special goods.
#include "members/UHYSZ.h"

#include "ui_UHYSZ.h"

#include "goods/amountkeys.h"
#include "members/Uxfspjf.h"
#include "members/datafailure.h"
#include "members/pointsrules.h"
#include "members/specialgoods.h"
#include "platform/numbers.h"
#include "widgets/listgrid.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

namespace {

// The click handlers use this to ignore rows that hold no goods, so such a click never changes
// which buttons are enabled.
bool hasCode(const ListGrid *grid, int row) { return !grid->value(row, QStringLiteral("商品编码")).toString().isEmpty(); }

}

void TFrmhysz::connectPoints()
{
    for (QLineEdit *e : {ui->edmxfjf, ui->edjsrjf, ui->edhyjsr})
        AmountKeys::install(e);
    // The captions around these boxes read as one sentence with them: a refused paste names
    // the rule as its own messages do.
    textlimit::nameField(ui->edmxfjf, QStringLiteral("每消费金额"));
    textlimit::nameField(ui->edjsrjf, QStringLiteral("介绍人奖励积分"));
    textlimit::nameField(ui->edhyjsr, QStringLiteral("介绍人奖励积分所需积分"));
    // The amount box can be typed in only while its rule is ticked. The other two rules have no
    // such link, so their boxes stay open whatever their ticks say.
    connect(ui->ckmxfjf, &QCheckBox::toggled, ui->edmxfjf, &QLineEdit::setEnabled);
    connect(ui->btnbc, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnbcClick(); }));
    connect(ui->But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Edbh, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { EdbhChange(); }));
    connect(ui->DBGridEh2, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh2CellClick(row); }));
    connect(ui->DBGridEh3, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh3CellClick(row); }));
    // The click handler runs first because btneditClick does nothing while the edit button is
    // disabled.
    connect(ui->DBGridEh3, &ListGrid::rowDoubleClicked, this, datafailure::guarded(this, [this](int row) {
                DBGridEh3CellClick(row);
                btneditClick();
            }));
    connect(ui->btnadd, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnaddClick(); }));
    connect(ui->btnedit, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btneditClick(); }));
    connect(ui->btndel, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btndelClick(); }));
}

void TFrmhysz::loadRules()
{
    // A missing bonus or share keeps what the field holds (empty the first time).
    pointsrules::Rules defaults;
    // The fields must be read before the load, since the setText calls below overwrite them with
    // the result.
    defaults.bonus = ui->edjsrjf->text();
    defaults.sharePer = ui->edhyjsr->text();
    const pointsrules::Rules r = pointsrules::load(defaults);
    m_shownRules = r;
    ui->ckmxfjf->setChecked(r.byAmount);
    // The toggled signal comes only when the tick changes. If the box is already unticked and the
    // loaded rule is off too, no signal arrives, so the enabled state is set here as well.
    ui->edmxfjf->setEnabled(r.byAmount);
    ui->edmxfjf->setText(r.yuanPerPoint);
    ui->ckjsrjf->setChecked(r.introducerBonus);
    ui->edjsrjf->setText(r.bonus);
    ui->ckhyjsr->setChecked(r.introducerShare);
    ui->edhyjsr->setText(r.sharePer);
}

void TFrmhysz::btnbcClick()
{
    pointsrules::Rules r;
    r.byAmount = ui->ckmxfjf->isChecked();
    r.yuanPerPoint = ui->edmxfjf->text();
    r.introducerBonus = ui->ckjsrjf->isChecked();
    r.bonus = ui->edjsrjf->text();
    r.introducerShare = ui->ckhyjsr->isChecked();
    r.sharePer = ui->edhyjsr->text();
    // The check gets both the typed rules and those last shown, so it can tell a changed rule from
    // one left alone. An empty text means nothing is wrong.
    const QString wrong = pointsrules::check(r, m_shownRules);
    if (!wrong.isEmpty()) {
        ui::showMessage(wrong, QString(), this);
        return;
    }
    pointsrules::save(r);
    // The window closes with Accepted only once the save has returned; an exception from it skips
    // this line and leaves the window open with what was typed.
    accept();
}

void TFrmhysz::spskntbsht2Show() { loadPointsGoods(); }

void TFrmhysz::EdbhChange() { loadPointsGoods(); }

// Both lists follow the same search text, and each goods row falls into exactly one of them: NULL
// points per piece means ordinary goods, and any stored number, even 0, means special goods.
void TFrmhysz::loadPointsGoods()
{
    const QString search = ui->Edbh->text();
    const bool loaded = datafailure::run(
        [&] {
            loadGoods(ui->DBGridEh2, QStringLiteral("每件积分 IS NULL"), search, QStringLiteral("每件积分"));
            loadGoods(ui->DBGridEh3, QStringLiteral("每件积分 IS NOT NULL"), search, QStringLiteral("每件积分"));
        },
        this);
    if (!loaded)
        return;
    // The column is NULL for every row of this list, so it is hidden here and left visible in the
    // list of special goods.
    ui->DBGridEh2->setColumnHidden(QStringLiteral("每件积分"), true);
    ui->DBGridEh2->selectRow(0, false);
}

void TFrmhysz::DBGridEh2CellClick(int row)
{
    if (!hasCode(ui->DBGridEh2, row))
        return;
    // The two click handlers keep the buttons exclusive: a row of ordinary goods offers only
    // adding, a row of special goods only editing and deleting.
    ui->btnadd->setEnabled(true);
    ui->btnedit->setEnabled(false);
    ui->btndel->setEnabled(false);
}

void TFrmhysz::DBGridEh3CellClick(int row)
{
    if (!hasCode(ui->DBGridEh3, row))
        return;
    ui->btnadd->setEnabled(false);
    ui->btnedit->setEnabled(true);
    ui->btndel->setEnabled(true);
}

void TFrmhysz::btnaddClick()
{
    ListGrid *grid = ui->DBGridEh2;
    const int row = actionRow(grid);
    if (!ui->btnadd->isEnabled() || row < 0)
        return; // no goods listed: nothing to mark
    const qint64 id = grid->value(row, QStringLiteral("ID")).toLongLong();
    // No current value is passed, as these goods have none yet; btneditClick passes the stored
    // one. In both, an empty answer writes nothing and still reloads the lists, while a failed
    // write returns before the reload.
    if (const auto points = TFrmxfspjf::askPoints(goodsOf(grid, row), std::nullopt))
        if (!datafailure::run([&] { specialgoods::setPointsPerPiece(id, *points); }, this))
            return;
    loadPointsGoods();
}

void TFrmhysz::btneditClick()
{
    ListGrid *grid = ui->DBGridEh3;
    // Unlike adding, editing does not fall back to the first row listed: without a current row it
    // does nothing.
    const int row = grid->currentRow();
    if (!ui->btnedit->isEnabled() || row < 0)
        return;
    const qint64 id = grid->value(row, QStringLiteral("ID")).toLongLong();
    const double current = grid->value(row, QStringLiteral("每件积分")).toDouble();
    if (const auto points = TFrmxfspjf::askPoints(goodsOf(grid, row), current))
        if (!datafailure::run([&] { specialgoods::setPointsPerPiece(id, *points); }, this))
            return;
    loadPointsGoods();
}

void TFrmhysz::btndelClick()
{
    ListGrid *grid = ui->DBGridEh3;
    const QList<qint64> ids = selectedIds(grid);
    if (!ui->btndel->isEnabled() || ids.isEmpty())
        return;
    if (!grid->confirmDelete())
        return;
    if (!datafailure::run([&] { specialgoods::clearPointsPerPiece(ids); }, this))
        return;
    // The chosen special goods are gone from their list, so the buttons return to the adding
    // state. The reload does not touch them, which is why it is done here, and only after the
    // write succeeded.
    ui->btnedit->setEnabled(false);
    ui->btndel->setEnabled(false);
    ui->btnadd->setEnabled(true);
    loadPointsGoods();
}
