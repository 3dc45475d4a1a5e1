// The gift list "赠品管理".
#include "members/UZPXX.h"

#include "ui_UZPXX.h"

#include "core/OLEExpExcel.h"
#include "members/Uzpxf.h"
#include "members/datafailure.h"
#include "members/gifts.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/sqlcondition.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QShowEvent>

// Row clicks go through DBGridEh4CellClick, which keeps the row that the buttons later work on.
// The grid's key presses are watched for Enter in pick mode.
Tfrmzpxx::Tfrmzpxx(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmzpxx>())
{
    ui->setupUi(this);
    ListGrid *grid = ui->DBGridEh4;
    grid->installEventFilter(this);
    connect(ui->edsp, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { edspChange(); }));
    connect(grid, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh4CellClick(row); }));
    connect(grid, &ListGrid::rowDoubleClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh4DblClick(row); }));
    connect(ui->Btnxzhy, &QPushButton::clicked, this, datafailure::guarded(this, [this] { BtnxzhyClick(); }));
    connect(ui->btnzpadd, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnzpaddClick(); }));
    connect(ui->btnzpedit, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnzpeditClick(); }));
    connect(ui->btnzpdel, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnzpdelClick(); }));
    connect(ui->Btn_ExcelRK, &QPushButton::clicked, this, datafailure::guarded(this, [this] { Btn_ExcelRKClick(); }));
    connect(ui->btnprintzp, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnprintzpClick(); }));
    connect(ui->SBCANCEL, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmzpxx::~Tfrmzpxx() = default;

Tfrmzpxx &Tfrmzpxx::instance() { return instances::get<Tfrmzpxx>(); }

// Both modes are set before showing, because FormShow reads PickMode to decide which buttons
// appear. The picked fields are read after the modal run; an accepted list with an empty code
// still counts as no choice.
std::optional<Tfrmzpxx::Pick> Tfrmzpxx::open(bool pickMode, bool canEditGoods)
{
    Tfrmzpxx &w = instance();
    w.PickMode = pickMode;
    w.CanEditGoods = canEditGoods;
    if (ui::runModal(w) != QDialog::Accepted || w.PickedGiftCode.isEmpty())
        return std::nullopt;
    return Pick{w.PickedGiftCode, w.PickedGiftSpec, w.PickedGiftPoints};
}

void Tfrmzpxx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event sent by the window system, as on restoring the window, must not clear the
    // search and the choice.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

// In pick mode Enter on the grid chooses the gift under the cursor. BtnxzhyClick works on m_row
// and not on the grid's cursor, so the cursor row is recorded first. Outside pick mode Enter keeps
// its usual meaning.
bool Tfrmzpxx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->DBGridEh4 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && PickMode) {
            datafailure::runGuarded(this, [this] {
                DBGridEh4CellClick(ui->DBGridEh4->currentRow());
                BtnxzhyClick();
            });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmzpxx::FormShow()
{
    // A choice counts for the showing it was made in only.
    PickedGiftCode.clear();
    PickedGiftSpec.clear();
    PickedGiftPoints.clear();
    // A picker offers no upkeep of the gifts; the handlers behind the edit, delete, export and
    // print buttons test PickMode again themselves.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->btnzpadd, ui->btnzpedit, ui->btnzpdel, ui->Btn_ExcelRK, ui->btnprintzp})
        w->setVisible(!PickMode);
    {
        // Clearing the box would run list() through edspChange; with the signal held back the list
        // is loaded once, below.
        const QSignalBlocker block(ui->edsp);
        ui->edsp->clear();
    }
    list();
    ui->edsp->setFocus();
}

// Loads the gifts whose name or code contains the search text, or the whole list when the text is
// blank. Callers use it again after a change to the gifts, and the search text then still applies:
// a gift just added appears only if it matches.
void Tfrmzpxx::list()
{
    ListGrid *grid = ui->DBGridEh4;
    const QString text = ui->edsp->text().trimmed();
    QString sql = gifts::listStatement();
    QVariantList values;
    if (!text.isEmpty()) {
        const SqlCondition name = SqlCondition::contains(QStringLiteral("赠品名称"), text);
        const SqlCondition code = SqlCondition::contains(QStringLiteral("赠品编码"), text);
        sql += QStringLiteral(" WHERE ") + name.sql + QStringLiteral(" OR ") + code.sql;
        // The values follow the order of the conditions in the statement, name before code;
        // swapping one side alone would bind them wrongly.
        values << name.values << code.values;
    }
    // A row number from the old list could mean another gift in the new one. It is dropped before
    // loading, so a failed load also leaves no row and both buttons disabled.
    m_row = -1;
    ui->btnzpedit->setEnabled(false);
    ui->btnzpdel->setEnabled(false);
    if (!datafailure::run([&] { grid->load(sql + QStringLiteral(" ORDER BY ID"), values); }, this)) {
        grid->clear();
        return;
    }
    // Hidden but still loaded, because editing and deleting identify a gift by its ID.
    grid->setColumnHidden(QStringLiteral("ID"), true);
    grid->setDisplayFormat(grid->column(QStringLiteral("赠品所需积分")), ListModel::plainDigits());
    grid->setDefaultWidths({{1, 110}, {2, 200}, {3, 140}, {4, 160}, {5, 110}});
    grid->applyDefaultWidths();
    if (grid->hasRows()) {
        grid->selectRow(0, false);
        // Selecting a row in code is followed by the click handler, so that m_row and the buttons
        // match the first gift without a click.
        DBGridEh4CellClick(0);
    }
}

void Tfrmzpxx::edspChange() { list(); }

// Remembers the row and enables edit and delete if it has a gift code. A row outside the list is
// ignored and the earlier one kept.
void Tfrmzpxx::DBGridEh4CellClick(int row)
{
    if (row < 0 || row >= ui->DBGridEh4->rowCount())
        return;
    m_row = row;
    const bool gift = !ui->DBGridEh4->value(row, QStringLiteral("赠品编码")).toString().isEmpty();
    ui->btnzpedit->setEnabled(gift);
    ui->btnzpdel->setEnabled(gift);
}

// Needs a remembered row with a gift code; otherwise a message appears and the list stays open.
// The picked fields are filled before accept(), since open() reads them once the modal run ends.
void Tfrmzpxx::BtnxzhyClick()
{
    ListGrid *grid = ui->DBGridEh4;
    const QString code = m_row >= 0 && m_row < grid->rowCount() ? grid->value(m_row, QStringLiteral("赠品编码")).toString() : QString();
    if (code.isEmpty()) {
        ui::showMessage(QStringLiteral("你尚未在下表中选择某一赠品。"), QString(), this);
        return;
    }
    PickedGiftCode = code;
    PickedGiftSpec = grid->value(m_row, QStringLiteral("赠品规格")).toString();
    PickedGiftPoints = grid->value(m_row, QStringLiteral("赠品所需积分")).toString();
    accept();
}

// The clicked row is recorded first, because both actions work on m_row. Picking closes the list,
// while keeping the gifts opens the edit dialog.
void Tfrmzpxx::DBGridEh4DblClick(int row)
{
    DBGridEh4CellClick(row);
    if (PickMode)
        BtnxzhyClick();
    else
        btnzpeditClick();
}

void Tfrmzpxx::btnzpaddClick()
{
    if (!TFrmzpxf::addGift(CanEditGoods))
        return;
    ui::showMessage(QStringLiteral("赠品增加成功！"), QString(), this);
    list();
}

void Tfrmzpxx::btnzpeditClick()
{
    ListGrid *grid = ui->DBGridEh4;
    // A double click arrives here without the button, so its enabled state is tested: a row
    // without a gift code is not edited.
    if (PickMode || !ui->btnzpedit->isEnabled() || m_row < 0 || m_row >= grid->rowCount())
        return;
    if (TFrmzpxf::editGift(grid->value(m_row, QStringLiteral("ID")).toLongLong(), QStringLiteral("该商品赠送一件需"), CanEditGoods,
                           TFrmzpxf::EditRules::GiftList))
        list();
}

// Asks for confirmation only when there is something to delete. The rows are turned into IDs
// before the removal, and the list is reloaded only if the removal succeeded.
void Tfrmzpxx::btnzpdelClick()
{
    ListGrid *grid = ui->DBGridEh4;
    if (PickMode || !ui->btnzpdel->isEnabled() || grid->rowsToDelete().isEmpty())
        return;
    if (!grid->confirmDelete())
        return;
    QList<qint64> ids;
    for (int row : grid->rowsToDelete())
        ids << grid->value(row, QStringLiteral("ID")).toLongLong();
    if (datafailure::run([&] { gifts::remove(ids); }, this))
        list();
}

void Tfrmzpxx::Btn_ExcelRKClick()
{
    // Exports the grid's own model, so a search in force narrows the export too.
    if (!PickMode)
        TOLEExcel::exportDataSource(*ui->DBGridEh4->listModel(), QStringLiteral("赠品记录"));
}

void Tfrmzpxx::btnprintzpClick()
{
    if (!PickMode)
        ui->DBGridEh4->printPreview(QStringLiteral("赠品清单"));
}
