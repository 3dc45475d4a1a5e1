/*
 * Lets the operator pick one goods item, either by narrowing a list with typed text or by going
 * down four linked boxes from category to code. Every route ends in the texts of the four boxes,
 * which chosen() returns, and in GoodsChosen, which tells ok() whether they name a picked item. A
 * change of the code box clears GoodsChosen through codeChanged(), so code that fills the boxes
 * either blocks that signal or sets the flag afterwards. The list comes from a query for each
 * search or, with the stock box ticked, from a table built once per showing and filtered in
 * memory.
 */
#include "goods/FindCode.h"

#include "goods/stock.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "ui_FindCode.h"
#include "goods/goodscolumns.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One entry shared by all instances of the dialog. It is empty until setSalesPageEntry() fills it,
// so ok() tests it before the call.
std::function<void(const TFrm_findcode::Goods &)> &salesPageEntry()
{
    static std::function<void(const TFrm_findcode::Goods &)> entry;
    return entry;
}

// buildStockTable() reads these by position: 0 to 3 form the goods key, 4 and 5 are the prices. A
// change of order here has to be made there and in the headings in search() too.
const QString Columns = QStringLiteral("商品大类, 商品名称, 商品规格, 商品编码, 采购单价, 销售单价");

// The search's four conditions: the text anywhere in category, name, spec or code.
const QString Contains = QStringLiteral("(商品大类 LIKE ? OR 商品名称 LIKE ? OR 商品规格 LIKE ? OR 商品编码 LIKE ?)");

// "ab" becomes "%ab%". An empty text becomes "%%", which matches every value except NULL.
QString pattern(const QString &text) { return QStringLiteral("%") + text + QStringLiteral("%"); }
// Latin letters in lower case, as LIKE compares them; other letters as they are.
QString asciiLower(QString text)
{
    // Only A to Z move, each by 32, so 'M' (77) becomes 'm' (109). QString::toLower() would also
    // change letters such as 'Ä', and the stock list would then find rows that the query does not.
    for (QChar &c : text)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

// The four searched texts of a goods item side by side, kept apart by a character no typed
// text holds, so a match never spans two of them.
QString foldedForSearch(const stock::GoodsKey &k)
{
    // With name "AB" and spec "C" the text holds "ab", the gap and "c", so a search for "bc" finds
    // nothing here.
    const QChar gap(0x1F);
    return asciiLower(k.category + gap + k.name + gap + k.spec + gap + k.code);
}

// One value for each of the four placeholders in Contains; the two counts have to stay equal.
QVariantList fourTimes(const QString &text)
{
    const QString p = pattern(text);
    return {p, p, p, p};
}

}

TFrm_findcode::TFrm_findcode(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Frm_findcode>())
{
    ui->setupUi(this);
    // activated reports only the user's own choice, not setCurrentIndex() from code. That is why
    // categoryPicked() and namePicked() call the next step themselves.
    connect(ui->Com_productClass, &QComboBox::activated, this, guarded([this] { categoryPicked(); }));
    connect(ui->Com_product, &QComboBox::activated, this, guarded([this] { namePicked(); }));
    connect(ui->Com_model, &QComboBox::activated, this, guarded([this] { specPicked(); }));
    // Unlike activated, this signal also fires when code changes the text, so filling the code box
    // needs a QSignalBlocker unless the choice is meant to be dropped.
    connect(ui->Com_number, &QComboBox::currentTextChanged, this, guarded([this] { codeChanged(); }));
    connect(ui->Edbh, &QLineEdit::textChanged, this, guarded([this] { search(); }));
    connect(ui->RBkcs, &QCheckBox::clicked, this, guarded([this] { RBkcsClick(); }));
    connect(ui->But_sure, &QPushButton::clicked, this, guarded([this] { ok(); }));
    connect(ui->spSkinButton1, &QPushButton::clicked, this, guarded([this] { ok(); }));
    connect(ui->sbcancel, &QPushButton::clicked, this, &QDialog::reject);
    ListGrid *grid = ui->DBGridEhCX;
    connect(grid, &ListGrid::rowClicked, this, guarded([this](int row) { takeRow(row); }));
    // The row is taken first because ok() accepts only when GoodsChosen is set; otherwise it would
    // replace the list with a new lookup.
    connect(grid, &ListGrid::rowDoubleClicked, this, guarded([this](int row) {
                takeRow(row);
                ok();
            }));
    // Covers moves with the arrow keys, which send no click.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex &current, const QModelIndex &) {
                if (current.isValid())
                    takeRow(current.row());
            }));
    // The keys work wherever the focus is in the window.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TFrm_findcode::~TFrm_findcode() = default;

// Replaces the entry for every instance; an empty function switches the call in ok() off.
void TFrm_findcode::setSalesPageEntry(std::function<void(const Goods &)> entry) { salesPageEntry() = std::move(entry); }

// Reads the visible texts, not list indexes, because takeRow() and codeChanged() may set texts
// that are not items of the boxes.
TFrm_findcode::Goods TFrm_findcode::chosen() const
{
    return {ui->Com_productClass->currentText(), ui->Com_product->currentText(), ui->Com_model->currentText(),
            ui->Com_number->currentText()};
}

// A spontaneous show event comes from the window system, for example after the window was
// minimized. Running FormShow() then would throw away the operator's search and choice.
void TFrm_findcode::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

bool TFrm_findcode::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // An open drop-down list keeps its own Enter and Esc.
    if (auto *combo = qobject_cast<QComboBox *>(watched); combo && combo->view()->isVisible())
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    // Returning true ends the key here. If it went on, QDialog would press its default button for
    // the same Enter.
    case Qt::Key_Enter:
        guard::run([this] { ok(); });
        return true;
    case Qt::Key_F2:
        ui->Com_productClass->setFocus();
        return true;
    case Qt::Key_F5:
        ui->Edbh->setFocus();
        return true;
    // Setting the focus does not change the current row, so no row signal can be relied on and the
    // row is taken directly. takeRow() ignores an index outside the list.
    case Qt::Key_F6:
        ui->DBGridEhCX->setFocus();
        guard::run([this] { takeRow(ui->DBGridEhCX->currentRow()); });
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// Fills the box from the first column of the query and leaves it with no item chosen and an empty
// text. Adding to an empty combo box can select its first item, hence the reset at the end;
// callers that want a choice make it afterwards.
void TFrm_findcode::fillCombo(QComboBox *box, const QString &sql, const QVariantList &values)
{
    const QSignalBlocker block(box);
    box->clear();
    QSqlQuery q = db::exec(sql, values);
    while (q.next())
        box->addItem(q.value(0).toString());
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void TFrm_findcode::clearBoxes()
{
    for (QComboBox *box : {ui->Com_productClass, ui->Com_product, ui->Com_model}) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    // Not blocked like the other three: the text change has to reach codeChanged(), which clears
    // GoodsChosen and returns at once for an empty code.
    ui->Com_number->setCurrentIndex(-1);
    ui->Com_number->setEditText(QString()); // forgets the chosen goods
}

void TFrm_findcode::FormShow()
{
    GoodsChosen = false;
    // Makes the next stock search work out the figures again, since stock and BillNo may differ
    // from the last showing.
    m_stockBuilt = false;
    IniFile ini;
    {
        const QSignalBlocker block(ui->RBkcs);
        // If the setting is missing, the box keeps its present state, which RBkcsClick() then
        // writes.
        ui->RBkcs->setChecked(ini.readBool(QStringLiteral("Sys"), QStringLiteral("xskcs"), ui->RBkcs->isChecked()));
    }
    RBkcsClick(); // stores the state again and searches for the text left from the last showing
    guard::run([this] {
        const QSignalBlocker block(ui->Com_productClass);
        ui->Com_productClass->clear();
        QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类 FROM spxx GROUP BY 商品大类"));
        while (q.next())
            ui->Com_productClass->addItem(q.value(0).toString());
    });
    // The search above has already put its first row into the boxes, so they can be emptied only
    // after it.
    clearBoxes();
    ui->Edbh->clear(); // a change searches again, for the empty text
    ui->Edbh->setFocus();
}

// Choosing a category runs the whole chain: its first name is selected, then that name's first
// spec, then the first code. With names X and Y, where X has specs S1 and S2, the boxes end at X,
// S1 and the first code of S1.
void TFrm_findcode::categoryPicked()
{
    const QString category = ui->Com_productClass->currentText();
    fillCombo(ui->Com_product, QStringLiteral("SELECT 商品名称 FROM spxx WHERE 商品大类 = ? GROUP BY 商品名称"), {category});
    if (ui->Com_product->count() > 0) {
        ui->Com_product->setCurrentIndex(0);
        namePicked();
    }
}

void TFrm_findcode::namePicked()
{
    fillCombo(ui->Com_model, QStringLiteral("SELECT 商品规格 FROM spxx WHERE 商品大类 = ? AND 商品名称 = ? GROUP BY 商品规格"),
              {ui->Com_productClass->currentText(), ui->Com_product->currentText()});
    if (ui->Com_model->count() > 0) {
        ui->Com_model->setCurrentIndex(0);
        specPicked();
    }
}

void TFrm_findcode::specPicked()
{
    {
        const QSignalBlocker block(ui->Com_number);
        ui->Com_number->clear();
        // A NULL spec appears in the box as an empty text. IFNULL turns it into '' here as well,
        // so goods without a spec still find their codes.
        QSqlQuery q = db::exec(QStringLiteral("SELECT 商品编码 FROM spxx WHERE 商品大类 = ? AND 商品名称 = ? AND "
                                              "IFNULL(商品规格, '') = ? GROUP BY 商品编码"),
                               {ui->Com_productClass->currentText(), ui->Com_product->currentText(), ui->Com_model->currentText()});
        while (q.next())
            ui->Com_number->addItem(q.value(0).toString());
    }
    if (ui->Com_number->count() > 0)
        ui->Com_number->setCurrentIndex(0);
    // Set last, because a change of the code box runs codeChanged(), which clears the flag.
    GoodsChosen = true;
}

void TFrm_findcode::codeChanged()
{
    // An edited code no longer belongs to the goods picked before, so the choice is dropped until
    // a lookup below confirms it.
    GoodsChosen = false;
    const QString code = ui->Com_number->currentText();
    if (code.isEmpty() || !ui->Com_model->currentText().isEmpty())
        return;
    // A code typed with no spec chosen: its goods as the purchase lines name them.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格 FROM ypRk WHERE 商品编码 = ? "
                                          "GROUP BY 商品大类, 商品名称, 商品规格 LIMIT 1"),
                           {code});
    // LIMIT 1 yields a single item even when several goods share the code; an unknown code leaves
    // the other boxes as they are.
    if (!q.next())
        return;
    const QString category = q.value(0).toString(), name = q.value(1).toString(), spec = q.value(2).toString();
    if (ui->Com_productClass->currentText() == category && ui->Com_product->currentText() == name
        && ui->Com_model->currentText() == spec)
        return;
    {
        const QSignalBlocker b1(ui->Com_productClass), b2(ui->Com_product), b3(ui->Com_model);
        ui->Com_productClass->setEditText(category);
        ui->Com_product->setEditText(name);
        GoodsChosen = !category.isEmpty();
        // If the spec is already in the list, selecting it is enough. Otherwise both lists are
        // refilled from the purchase lines, and since fillCombo() empties the text each time, name
        // and spec are written again after it.
        const int at = ui->Com_model->findText(spec, Qt::MatchExactly);
        if (at >= 0) {
            ui->Com_model->setCurrentIndex(at);
        } else {
            fillCombo(ui->Com_product, QStringLiteral("SELECT 商品名称 FROM ypRk WHERE 商品大类 = ? GROUP BY 商品名称"), {category});
            ui->Com_product->setEditText(name);
            fillCombo(ui->Com_model, QStringLiteral("SELECT 商品规格 FROM ypRk WHERE 商品大类 = ? AND 商品名称 = ? GROUP BY 商品规格"),
                      {category, name});
            ui->Com_model->setEditText(spec);
        }
    }
}

// The catalogue with the stock of every goods item as if the bill were committed, worked out
// once per showing; the search then only narrows it as each key is typed.
void TFrm_findcode::buildStockTable()
{
    // Later searches in the same showing reuse the table, so stock changes made meanwhile appear
    // only at the next showing.
    if (m_stockBuilt)
        return;
    const QHash<stock::GoodsKey, double> figures = stock::BillStockOfAll(BillNo);
    m_goods.clear();
    QSqlQuery goods = db::exec(QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM spxx ORDER BY ID"));
    while (goods.next()) {
        const stock::GoodsKey key{goods.value(0).toString(), goods.value(1).toString(), goods.value(2).toString(),
                                  goods.value(3).toString()};
        // The order must match the headings in search(). Goods without a figure get a stock of 0.
        QVariantList row{key.category, key.name, key.spec, key.code, goods.value(4), goods.value(5), figures.value(key, 0.0)};
        m_goods.push_back({foldedForSearch(key), std::move(row)});
    }
    // Set at the very end: if a step above throws, the next search starts over, and
    // m_goods.clear() prevents double rows.
    m_stockBuilt = true;
}

void TFrm_findcode::search()
{
    const QString t = ui->Edbh->text();
    ListGrid *grid = ui->DBGridEhCX;
    if (ui->RBkcs->isChecked()) {
        buildStockTable();
        // The rows whose category, name, spec or code holds the text, as LIKE finds them (Latin
        // letters without regard to case).
        const QString folded = asciiLower(t);
        // An empty text is contained in every string, so it lists the whole catalogue.
        QList<QVariantList> rows;
        for (const Listed &g : m_goods)
            if (g.folded.contains(folded))
                rows << g.row;
        // These names must equal the table's column names, because takeRow() and the calls below
        // find columns by name in both kinds of list.
        grid->setRows({QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"), QStringLiteral("商品编码"),
                       QStringLiteral("采购单价"), QStringLiteral("销售单价"), QStringLiteral("库存数")},
                      rows);
    } else {
        // Ordered by ID like the stock table, so ticking the stock box does not reorder the goods.
        grid->load(QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM spxx WHERE ") + Contains + QStringLiteral(" ORDER BY ID"),
                   fourTimes(t));
    }
    // Applied after each load, as both lists carry the purchase price.
    grid->setColumnHidden(QStringLiteral("采购单价"), HidePurchasePrice);
    grid->setSortMarker(0, Qt::DescendingOrder);
    fitCodeColumn(grid, grid->column(QStringLiteral("商品编码")));
    afterListLoad();
}

// Takes the first row after each search, so typing a text and pressing Enter accepts the top
// match. With an empty list the boxes are cleared, so that an earlier choice cannot be accepted by
// mistake.
void TFrm_findcode::afterListLoad()
{
    ListGrid *grid = ui->DBGridEhCX;
    if (!grid->hasRows()) {
        clearBoxes();
        return;
    }
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Called directly as well, because the row signal stays silent if row 0 was already current.
    takeRow(0);
}

void TFrm_findcode::RBkcsClick()
{
    IniFile ini;
    ini.writeBool(QStringLiteral("Sys"), QStringLiteral("xskcs"), ui->RBkcs->isChecked());
    search();
}

// Copies a row into the four boxes and marks it as chosen. Columns are read by name, so it serves
// both the catalogue and the shorter list that ok() loads. A row out of range or without a code
// changes nothing.
void TFrm_findcode::takeRow(int row)
{
    ListGrid *grid = ui->DBGridEhCX;
    if (row < 0 || row >= grid->rowCount())
        return;
    const QString code = grid->value(row, QStringLiteral("商品编码")).toString();
    if (code.isEmpty())
        return;
    {
        // The code box is blocked too: for goods without a spec, codeChanged() would otherwise
        // look the code up and could overwrite the texts just set.
        const QSignalBlocker b1(ui->Com_productClass), b2(ui->Com_product), b3(ui->Com_model), b4(ui->Com_number);
        ui->Com_productClass->setEditText(grid->value(row, QStringLiteral("商品大类")).toString());
        ui->Com_product->setEditText(grid->value(row, QStringLiteral("商品名称")).toString());
        ui->Com_model->setEditText(grid->value(row, QStringLiteral("商品规格")).toString());
        ui->Com_number->setEditText(code);
    }
    GoodsChosen = true;
}

void TFrm_findcode::ok()
{
    if (GoodsChosen) {
        // The sales page gets the goods before the dialog closes; in other modes the opener can
        // read them from chosen().
        if (LookupMode == QLatin1String("xs") && salesPageEntry())
            salesPageEntry()(chosen());
        accept();
        return;
    }
    // Nothing chosen: the purchased goods the four boxes match, to be picked by a double click.
    ListGrid *grid = ui->DBGridEhCX;
    // An empty box puts no limit on its column beyond leaving out NULL. Grouping turns repeated
    // purchases of the same goods into one row.
    grid->load(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码 FROM ypRk WHERE 商品大类 LIKE ? AND 商品名称 LIKE ? "
                              "AND 商品规格 LIKE ? AND 商品编码 LIKE ? GROUP BY 商品大类, 商品名称, 商品规格, 商品编码"),
               {pattern(ui->Com_productClass->currentText()), pattern(ui->Com_product->currentText()),
                pattern(ui->Com_model->currentText()), pattern(ui->Com_number->currentText())});
    grid->setSortMarker(0, Qt::DescendingOrder);
    fitCodeColumn(grid, grid->column(QStringLiteral("商品编码")));
    // Only now, since the query takes its patterns from these boxes. It also drops any row picked
    // up during the load, so the operator has to choose one.
    clearBoxes();
    if (!grid->hasRows())
        ui::showMessage(QStringLiteral("未找到商品，请重新输入！"), QString(), this);
    else
        ui::showMessage(QStringLiteral("请从下表中双击选中要销售的商品！"), QString(), this);
}
