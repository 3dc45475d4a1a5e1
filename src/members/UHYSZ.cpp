/*
 * Runs one shared settings window that opens either with all its tabs or with the gift tab alone.
 * The openers set the tabs, the caption and CanEditGoods; showing the window then loads the rules
 * and the current tab, and later tab changes load the tab turned to. On the level tab a row click
 * stores the level's key and enables editing and deleting, and a delete resets both. The helpers
 * at the end build the goods query and turn grid rows into keys.
 */
#include "members/UHYSZ.h"

#include "ui_UHYSZ.h"

#include "members/UHYSZXX.h"
#include "members/datafailure.h"
#include "members/levels.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/sqlcondition.h"
#include "widgets/uiservices.h"

#include <QShowEvent>

TFrmhysz::TFrmhysz(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmhysz>())
{
    ui->setupUi(this);
    // Set before the signal is connected, so no load starts during construction.
    ui->pghysz->setCurrentWidget(ui->spskntbsht1);
    // The openers switch tabs while the window is still hidden. Without the visibility test that
    // tab would be loaded here and again by showEvent.
    connect(ui->pghysz, &QTabWidget::currentChanged, this, datafailure::guarded(this, [this] {
                if (isVisible())
                    tabShown();
            }));
    connectLevels();
    connectPoints();
    connectFixedPrice();
    connectGifts();
}

TFrmhysz::~TFrmhysz() = default;

TFrmhysz &TFrmhysz::instance() { return instances::get<TFrmhysz>(); }

int TFrmhysz::openSettings(bool canMemberSettings, bool canEditGoods, QWidget *parent)
{
    // Checked before instance(), so a refused operator does not cause the window to be made.
    // `parent` serves only this message.
    if (!canMemberSettings) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), parent);
        return QDialog::Rejected;
    }
    TFrmhysz &w = instance();
    QTabWidget *tabs = w.ui->pghysz;
    // An earlier openGifts may have hidden all tabs but one in this same instance.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabVisible(i, true);
    tabs->setCurrentWidget(w.ui->spskntbsht2);
    w.setWindowTitle(QStringLiteral("会员设置"));
    // Set before runModal, because the tabs load while the window is being shown.
    w.CanEditGoods = canEditGoods;
    return ui::runModal(w);
}

int TFrmhysz::openGifts(bool canEditGoods)
{
    TFrmhysz &w = instance();
    QTabWidget *tabs = w.ui->pghysz;
    const int gifts = tabs->indexOf(w.ui->spskntbsht3);
    // Made visible and current before the others are hidden, so that hiding never hits the current
    // tab.
    tabs->setTabVisible(gifts, true);
    tabs->setCurrentIndex(gifts);
    for (int i = 0; i < tabs->count(); ++i)
        if (i != gifts)
            tabs->setTabVisible(i, false);
    w.setWindowTitle(QStringLiteral("赠品设置"));
    w.CanEditGoods = canEditGoods;
    return ui::runModal(w);
}

void TFrmhysz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimized window must not reload the tab.
    if (event->spontaneous())
        return;
    datafailure::runGuarded(this, [this] {
        // The rules are loaded before the tab's own handler runs.
        FormShow();
        tabShown();
    });
}

void TFrmhysz::FormShow() { loadRules(); }

void TFrmhysz::tabShown()
{
    QWidget *page = ui->pghysz->currentWidget();
    if (page == ui->spskntbsht1)
        spskntbsht1Show();
    else if (page == ui->spskntbsht2)
        spskntbsht2Show();
    else if (page == ui->spskntbsht3)
        spskntbsht3Show();
    else if (page == ui->SPGDJGXS)
        SPGDJGXSShow();
}

// ---- levels ---------------------------------------------------------------------------

void TFrmhysz::connectLevels()
{
    ListGrid *grid = ui->DBGridEh1;
    connect(grid, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh1CellClick(row); }));
    // The click comes first because it enables btnEDITDJ, which btnEDITDJClick requires.
    connect(grid, &ListGrid::rowDoubleClicked, this, datafailure::guarded(this, [this](int row) {
                DBGridEh1CellClick(row);
                btnEDITDJClick();
            }));
    connect(ui->btnADDHY, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnADDHYClick(); }));
    connect(ui->btnEDITDJ, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnEDITDJClick(); }));
    connect(ui->btnDELDJ, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnDELDJClick(); }));
}

void TFrmhysz::spskntbsht1Show()
{
    ListGrid *grid = ui->DBGridEh1;
    const bool loaded = datafailure::run(
        [grid] {
            grid->load(QStringLiteral("SELECT ID, 会员等级, 积分下限, 积分上限, 折扣率 FROM hydjsz ORDER BY 折扣率 DESC"));
        },
        this);
    if (!loaded) {
        grid->clear();
        return;
    }
    // Hidden only from view: clicks, editing and deleting all find the level by this column.
    grid->setColumnHidden(QStringLiteral("ID"), true);
}

void TFrmhysz::DBGridEh1CellClick(int row)
{
    const QVariant id = ui->DBGridEh1->value(row, QStringLiteral("ID"));
    if (!id.isValid())
        return;
    // btnDELDJClick takes an unset key as a sign that no level has been clicked.
    m_levelId = id.toLongLong();
    ui->btnEDITDJ->setEnabled(true);
    ui->btnDELDJ->setEnabled(true);
}

void TFrmhysz::btnADDHYClick()
{
    if (TFrmHYDJSZXX::addLevel(this))
        spskntbsht1Show();
    // Applies after a cancelled addition too; a row must be clicked again first.
    ui->btnEDITDJ->setEnabled(false);
    ui->btnDELDJ->setEnabled(false);
}

void TFrmhysz::btnEDITDJClick()
{
    // The current row decides which level is edited, not m_levelId.
    const QVariant id = ui->DBGridEh1->currentValue(QStringLiteral("ID"));
    if (!ui->btnEDITDJ->isEnabled() || !id.isValid())
        return;
    if (!TFrmHYDJSZXX::editLevel(id.toLongLong(), this))
        return;
    // The level rewritten takes its place in the list; the list is not read again.
    ListGrid *grid = ui->DBGridEh1;
    // Stays -1 unless the refresh returns a row, and then the selection is left alone.
    int row = -1;
    if (!datafailure::run([&] { row = grid->refreshRow(QStringLiteral("ID"), id); }, this))
        return;
    if (row >= 0)
        grid->selectRow(row, false);
}

void TFrmhysz::btnDELDJClick()
{
    ListGrid *grid = ui->DBGridEh1;
    if (!ui->btnDELDJ->isEnabled())
        return;
    const QList<int> rows = grid->rowsToDelete();
    if (!m_levelId || rows.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), this);
        return;
    }
    // Every selected level is checked, not only the current one: one refused level
    // refuses the whole delete.
    QStringList names;
    // Filled in step with the names, so both lists describe the same rows: the names are checked,
    // the keys are deleted.
    QList<qint64> ids;
    for (int r : rows) {
        names << grid->value(r, QStringLiteral("会员等级")).toString();
        ids << grid->value(r, QStringLiteral("ID")).toLongLong();
    }
    const QString refusal = levels::deleteRefusal(names);
    if (!refusal.isEmpty()) {
        ui::showMessage(refusal, QString(), this);
        return;
    }
    // Asked only once no level has been refused.
    if (!grid->confirmDelete())
        return;
    if (!datafailure::run([&] { levels::deleteLevels(ids); }, this))
        return;
    m_levelId.reset();
    ui->btnEDITDJ->setEnabled(false);
    ui->btnDELDJ->setEnabled(false);
    // The rows leave the list only after the database delete succeeded. The list was not reloaded
    // in between, so the row numbers taken before still fit.
    datafailure::run([&] { grid->listModel()->removeRowNumbers(rows); }, this);
}

// ---- shared by the goods tabs ---------------------------------------------------------

void TFrmhysz::loadGoods(ListGrid *grid, const QString &condition, const QString &search, const QString &extraColumns)
{
    // `condition` and `extraColumns` become part of the SQL as they are, and neither may be empty:
    // the text before them ends in WHERE and in a comma. The search text is passed on through
    // SqlCondition instead.
    QString sql = QStringLiteral("SELECT ID, 商品大类, 商品名称, 商品规格, 商品编码, ") + extraColumns +
                  QStringLiteral(" FROM spxx WHERE ") + condition;
    QVariantList values;
    if (!search.isEmpty()) {
        // The text as typed, its own wildcards taken literally.
        const SqlCondition name = SqlCondition::contains(QStringLiteral("商品名称"), search);
        const SqlCondition code = SqlCondition::contains(QStringLiteral("商品编码"), search);
        // AND binds tighter than OR. Without the parentheses a goods code match would be listed
        // even when `condition` excludes it.
        sql += QStringLiteral(" AND (") + name.sql + QStringLiteral(" OR ") + code.sql + QLatin1Char(')');
        // The values must follow the order of the conditions in the SQL: name, then code.
        values << name.values << code.values;
    }
    grid->load(sql + QStringLiteral(" ORDER BY 商品大类"), values);
    grid->setColumnHidden(QStringLiteral("ID"), true);
    // Position 0 is the hidden ID, so 5 is the first of the extra columns.
    grid->setDefaultWidths({{1, 60}, {2, 100}, {3, 80}, {4, 110}, {5, 64}});
    grid->applyDefaultWidths();
}

// Gives the row a button acts on: the current one, else the first, and -1 for an empty list. With
// three rows and none current the result is 0.
int TFrmhysz::actionRow(const ListGrid *grid)
{
    const int row = grid->currentRow();
    if (row >= 0)
        return row;
    return grid->hasRows() ? 0 : -1;
}

// Rows without a key are skipped, so the result can be shorter than the selection.
QList<qint64> TFrmhysz::selectedIds(const ListGrid *grid)
{
    QList<qint64> ids;
    for (const QVariant &v : grid->selectedValues(QStringLiteral("ID")))
        if (v.isValid())
            ids << v.toLongLong();
    return ids;
}

goodsrules::GoodsKey TFrmhysz::goodsOf(const ListGrid *grid, int row)
{
    // The braces fill GoodsKey by position, so this order has to match the order of its fields. A
    // missing value becomes an empty text.
    return {grid->value(row, QStringLiteral("商品大类")).toString(), grid->value(row, QStringLiteral("商品名称")).toString(),
            grid->value(row, QStringLiteral("商品规格")).toString(), grid->value(row, QStringLiteral("商品编码")).toString()};
}
