// The checkout form: showing a bill, its lines added, changed and deleted, totals and keys.
#include "checkout/hyxfglxx.h"

#include "ui_hyxfglxx.h"

#include "checkout/billedits.h"
#include "checkout/cashdrawer.h"
#include "checkout/salesrecords.h"
#include "goods/stock.h"
#include "members/datafailure.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "widgets/instances.h"
#include "widgets/storednumber.h"
#include "widgets/uiservices.h"

#include <QFile>
#include <QKeyEvent>
#include <QMovie>
#include <QScreen>
#include <QShowEvent>
#include <QStringEncoder>

namespace {

const QString Hyjf = QStringLiteral("hyjf");
const QString SuperUser = QStringLiteral("超级用户");

// The aliases double as column names: the grid code below finds its values by 单价, 数量, 出货人 and so
// on, so renaming one means changing those lookups too. The highest id, the latest line, comes
// first.
const QString LineList = QStringLiteral(
    "SELECT id, 单据号, 是否出库, 商品大类, 商品名称, 商品规格, 商品编码, 出库单价 AS 单价, 折扣率, 折后单价, 出库数量 AS 数量, "
    "合计, 出库日期 AS 出货日期, 客户, 出库人 AS 出货人, 备注, fagth FROM ypck WHERE 单据号 = ? ORDER BY id DESC, 出库日期 DESC");

QString num(double v) { return Numbers::plainText(v); }

// Each label loads its picture once and keeps it for later showings. If the file is missing or is
// no valid animation, the label stays without a movie, and setPictures then keeps it hidden.
void loadPicture(QLabel *label, const QString &file)
{
    const QString path = ProgramFolder::file(file);
    if (label->movie() || !QFile::exists(path))
        return;
    auto *movie = new QMovie(path, QByteArray(), label);
    if (!movie->isValid()) {
        delete movie;
        return;
    }
    label->setMovie(movie);
    movie->start();
}

}

TFrmhyxfglxx::TFrmhyxfglxx(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmhyxfglxx>())
{
    ui->setupUi(this);
    ui->Com_chr->lineEdit()->setMaxLength(20); // the handler column keeps 20 characters
    connectHandlers();
    connectEntry();
}

TFrmhyxfglxx::~TFrmhyxfglxx() = default;

TFrmhyxfglxx &TFrmhyxfglxx::instance() { return instances::get<TFrmhyxfglxx>(); }

int TFrmhyxfglxx::showModal()
{
    // move() places the top left corner, so half the form's size is taken from the middle of the
    // free screen area. For an area of 1920 x 1040 at the origin and a form of 1000 x 600 this
    // gives (959, 519) - (499, 299) = (460, 220).
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    return ui::runModal(*this);
}

checkoutlines::Mode TFrmhyxfglxx::mode() const
{
    // Only 2 means a return; every other value counts as a sale.
    return SalesMode == 2 ? checkoutlines::Mode::Return : checkoutlines::Mode::Sale;
}

QString TFrmhyxfglxx::billNumber() const { return ui->posdjh->text().trimmed(); }

IniFile &TFrmhyxfglxx::iniFile()
{
    // Created on first use; FormShow replaces it, so each showing reads the settings anew.
    if (!m_ini)
        m_ini = std::make_unique<IniFile>();
    return *m_ini;
}

ListGrid &TFrmhyxfglxx::lineGrid() const { return *ui->DBGridEh2; }

// The walk-in is recognised by the level label, not by the card number, so the label must be
// filled before any points are worked out.
bool TFrmhyxfglxx::walkIn() const { return ui->lhydj->text() == QStringLiteral("无卡客户"); }

void TFrmhyxfglxx::refuse(const QString &text) { ui::showMessage(text, QString(), this); }

std::optional<QString> TFrmhyxfglxx::refusedPiecePoints(const checkoutlines::Entry &e) const
{
    // A member's points are never booked beyond the rule without a word; the walk-in earns none.
    if (walkIn())
        return std::nullopt;
    // A quantity that cannot be read counts as 0 here; entryRefusal has already looked at the
    // entry by the time this is asked.
    return points::piecePointsRefusal(e.code, e.spec, Numbers::parse(e.quantity).value_or(0));
}

bool TFrmhyxfglxx::refuseStoredPrice()
{
    // Goods whose stored price is beyond the rule are sold only at a price typed for them.
    if (!ui->EdYJ->text().trimmed().isEmpty())
        return false;
    // Goods not found pass here: both callers have refused goods missing from the catalogue before
    // they ask.
    const auto row = checkoutgoods::goodsByCodeAndSpec(CurrentCode, ui->Com_model->currentText());
    if (!row || !row->priceBeyond)
        return false;
    refuse(checkoutgoods::storedPriceRefusal(*row));
    return true;
}

void TFrmhyxfglxx::connectHandlers()
{
    const auto on = [this](QAbstractButton *button, auto handler) {
        connect(button, &QAbstractButton::clicked, this, datafailure::guarded(this, handler));
    };
    on(ui->ADDJL, [this] { ADDJLClick(); });
    on(ui->EDITJL, [this] { EDITJLClick(); });
    on(ui->DELJL, [this] { DELJLClick(); });
    on(ui->SBSure, [this] { SBSureClick(); });
    on(ui->But_cancel, [this] { But_cancelClick(); });
    on(ui->cgdkqk, [this] { cgdkqkClick(); });
    on(ui->But_FCode, [this] { But_FCodeClick(); });
    on(ui->Btnaddxssp, [this] { BtnaddxsspClick(); });
    connect(ui->DBGridEh2, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh2CellClick(row); }));
    connect(ui->EDZJE, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { EDZJEChange(); }));
    // textChanged also fires when code sets the text, so showTotals sets off this calculation just
    // as typing does.
    connect(ui->Edhjje, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { EdhjjeChange(); }));

    // The keys of the form work from the entry boxes, the totals, the buttons and the list.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->poscode, ui->Com_model, ui->possl, ui->EdYJ, ui->EDZK, ui->Edzhdj,
                                                       ui->Com_chr, ui->cEdit_Date, ui->Edhjje, ui->edqkje, ui->EDZJE,
                                                       ui->EdperJF, ui->sxfbz, ui->DBGridEh2})
        w->installEventFilter(this);
    // In an editable combo box the keys arrive at the inner line edit, so the filter has to sit
    // there as well as on the box.
    if (ui->poscode->lineEdit())
        ui->poscode->lineEdit()->installEventFilter(this);
    if (ui->Com_chr->lineEdit())
        ui->Com_chr->lineEdit()->installEventFilter(this);
    // Buttons are watched too, so the function keys still work after a click has moved the focus
    // to one. Only buttons that exist now are covered.
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        b->installEventFilter(this);
}

// ---- showing ----------------------------------------------------------------------------

void TFrmhyxfglxx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised form. Running
    // FormShow then would give a new bill another number and wipe the entry.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

// A label is shown only if its movie was loaded, so a missing picture file leaves no empty box.
void TFrmhyxfglxx::setPictures(bool idle, bool found, bool added)
{
    ui->lgif->setVisible(idle && ui->lgif->movie());
    ui->rgif->setVisible(found && ui->rgif->movie());
    ui->rgif1->setVisible(added && ui->rgif1->movie());
}

// Prepares the form for one bill. The opener must already have set the mode and the points labels,
// and for an edit the bill number and date too, because they are read here. The bill number has to
// be settled before the stored points, the lines and the snapshot are fetched by it.
void TFrmhyxfglxx::FormShow()
{
    m_ini = std::make_unique<IniFile>();
    // The defaults are written only when there was no settings file at all, and before the points
    // rules are read through the same object further down.
    if (!m_ini->existedAtOpen()) {
        m_ini->writeBool(Hyjf, QStringLiteral("ckmxfjf"), true);
        m_ini->writeString(Hyjf, QStringLiteral("edmxfjf"), QStringLiteral("2"));
    }
    ui->poscode->setFocus();
    loadPicture(ui->lgif, QStringLiteral("lgif.gif"));
    loadPicture(ui->rgif, QStringLiteral("rgif.gif"));
    loadPicture(ui->rgif1, QStringLiteral("rgif.gif"));
    setPictures(true, false, false);

    if (!EditMode) {
        ui->posdjh->setText(salesrecords::BillNumber());
    } else {
        // An edited bill keeps the number the opener put in the box; its date is remembered before
        // the user can change it.
        OriginalBillDate = ui->cEdit_Date->date();
        billedits::prepareEdit(billNumber());
    }
    // Cleared for each showing, so the first line change of an edited bill stores the snapshot
    // again.
    m_snapshotStored = false;
    // A bill with no row in ypckfb gives an invalid value, which becomes 0 points.
    const QVariant points = db::scalar(QStringLiteral("SELECT 消费积分 FROM ypckfb WHERE 单据号 = ? ORDER BY ID LIMIT 1"), {billNumber()});
    OldBillPoints = points.toDouble();

    ListGrid &grid = *ui->DBGridEh2;
    grid.load(LineList, {billNumber()});
    // Hidden, not left out: the id finds the line to edit or delete, and the date and the handler
    // refill the entry boxes on a click.
    for (const char *hidden : {"id", "单据号", "是否出库", "出货日期", "客户", "出货人", "备注", "fagth"})
        grid.setColumnHidden(QString::fromUtf8(hidden), true);
    QMap<int, int> widths;
    for (const char *field : {"商品大类", "商品规格"})
        widths.insert(grid.column(QString::fromUtf8(field)), 100);
    // A name and a 13-digit bar code read whole.
    widths.insert(grid.column(QStringLiteral("商品名称")), 140);
    widths.insert(grid.column(QStringLiteral("商品编码")), 130);
    widths.insert(grid.column(QStringLiteral("单价")), 60);
    widths.insert(grid.column(QStringLiteral("折扣率")), 50);
    widths.insert(grid.column(QStringLiteral("折后单价")), 60);
    widths.insert(grid.column(QStringLiteral("数量")), 60);
    widths.insert(grid.column(QStringLiteral("合计")), 80);
    grid.setDefaultWidths(widths);
    grid.applyDefaultWidths();
    grid.setFooterText(grid.column(QStringLiteral("商品大类")), QStringLiteral("合计"));
    // The lines' sum in plain digits, every decimal the lines hold: the same figure as the
    // bill's total below it.
    grid.setFooterSum(grid.column(QStringLiteral("合计")));
    // Taken before any line can change in this showing; changeLines stores it with the first
    // change of an edited bill.
    m_snapshot = checkoutlines::takeSnapshot(billNumber());

    // Points: the rules in force, and the bill's points as the opener primed them.
    m_rules = points::PointsRules::read(*m_ini);
    ui->EdperJF->setText(m_rules.yuanPerPoint);
    ui->plqyjf->setVisible(m_rules.amountPoints);
    ui->PLNOTJF->setVisible(!m_rules.amountPoints);
    // The running points start from the labels' texts. Blank or unreadable text counts as 0, and
    // the cast to an integer drops decimals, so 12.7 becomes 12.
    m_points = {};
    m_points.ordinaryAmount = Money::fromDouble(Numbers::parse(ui->LXFJE->text()).value_or(0));
    m_points.amountPoints = qint64(Numbers::parse(ui->LXFJEJF->text()).value_or(0));
    m_points.piecePoints = qint64(Numbers::parse(ui->LAJJF->text()).value_or(0));
    m_points.billPoints = qint64(Numbers::parse(ui->labjf->text()).value_or(0));
    ui->LWKKH->hide();

    // The form is reused, so the names are cleared first; otherwise each showing would add them
    // again.
    ui->Com_chr->clear();
    ui->Com_chr->addItem(SuperUser);
    QSqlQuery staff = db::exec(QStringLiteral("SELECT userName FROM userinfo"));
    while (staff.next())
        ui->Com_chr->addItem(staff.value(0).toString());
    // This comes after the list is filled, because adding the first item to an empty combo box
    // selects it and would overwrite the text. A name that is not in the list is still shown.
    ui->Com_chr->setEditText(OperatorName);
    ui->Com_chr->setEnabled(!LockHandler);

    m_scale = scaleLayout();
    m_displayOn = m_ini->readBool(QStringLiteral("Sys"), QStringLiteral("topdj8"), false);

    SavedDiscount.clear();
    ui->Labgdjg->hide();
    setPriceBoxesReadOnly(FixedSalePrice);
    ui->cgdkqk->hide();
    ui->Labghsqkje->clear();
    ui->DELJL->setEnabled(false);
    ui->EDITJL->setEnabled(false);
    // LastSpec stays from the bill before: an internal code finds the goods of the spec last
    // shown, whichever bill showed it.
    CurrentCode.clear();
    StockText.clear();
}

void TFrmhyxfglxx::setPriceBoxesReadOnly(bool readOnly)
{
    for (QLineEdit *e : {ui->EdYJ, ui->EDZK, ui->Edzhdj})
        e->setReadOnly(readOnly);
}

// ---- lines ------------------------------------------------------------------------------

checkoutlines::Entry TFrmhyxfglxx::entry() const
{
    // The texts are taken as typed, for entryRefusal to judge. The code is CurrentCode and not the
    // text of the code box, so a code typed but never looked up does not reach the line.
    checkoutlines::Entry e;
    e.code = CurrentCode;
    e.spec = ui->Com_model->currentText();
    e.quantity = ui->possl->text();
    e.listPrice = ui->EdYJ->text();
    e.discount = ui->EDZK->text();
    e.discounted = ui->Edzhdj->text();
    e.handler = ui->Com_chr->currentText();
    e.date = ui->cEdit_Date->date();
    e.card = ui->Lhykh->text();
    e.billNumber = billNumber();
    return e;
}

void TFrmhyxfglxx::showTotals()
{
    // The sum of the lines as they are stored, to every decimal: the bill is what its lines show.
    const ExactAmount sum = checkoutlines::billTotal(billNumber());
    // The form proposes them: F5 takes them as shown, whatever their decimals.
    if (mode() == checkoutlines::Mode::Sale) {
        // The total goes in before the paid amount, because setting the latter makes EdhjjeChange
        // compare the two. When the sum grows from 50 to 80, the other order would find 80 paid
        // against a total of 50 and refuse.
        storednumber::showAmount(ui->EDZJE, sum);
        storednumber::showAmount(ui->Edhjje, sum);
    } else {
        // Return lines are stored with negative figures, so a sum of -30 is shown as a refund of
        // 30. The paid box is not set here.
        storednumber::showAmount(ui->EDZJE, -sum);
    }
}

void TFrmhyxfglxx::showPoints()
{
    ui->labjf->setText(QString::number(m_points.billPoints));
    ui->LXFJE->setText(m_points.ordinaryAmount.toText());
    ui->LXFJEJF->setText(QString::number(m_points.amountPoints));
    ui->LAJJF->setText(QString::number(m_points.piecePoints));
}

// StockText is the figure the stock refusals compare with, while Labkc is what the user sees. With
// keepText only the label changes. Without a figure the label is emptied and its colour left
// alone.
void TFrmhyxfglxx::showStock(const std::optional<double> &figure, bool keepText)
{
    const QString text = figure ? num(*figure) : QString();
    if (!keepText)
        StockText = text;
    ui->Labkc->setText(text);
    if (!figure)
        return;
    // Zero counts as out of stock and is shown in red, like a negative figure.
    const int colour = *figure > 0 ? 1 : 0;
    if (colour != m_stockColour) { // a style sheet is costly: set it only when the colour changes
        ui->Labkc->setStyleSheet(colour ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
        m_stockColour = colour;
    }
}

// Empties the entry for the next line and puts the cursor back in the code box. The discount, the
// handler and the date are kept, so they carry over to the next line.
void TFrmhyxfglxx::resetEntry(bool pictures)
{
    if (pictures)
        setPictures(false, false, true);
    ui->poscode->setEditText(QString());
    {
        // Signals are blocked so that emptying the list is not taken for the choice of an empty
        // spec.
        const QSignalBlocker block(ui->Com_model);
        ui->Com_model->clear();
    }
    ui->possl->setText(QStringLiteral("1"));
    ui->EdYJ->clear();
    ui->Edzhdj->clear();
    ui->poscode->setFocus();
}

bool TFrmhyxfglxx::refusedForKeptPayment()
{
    // The money taken is for the bill as it stands: its lines stay as they are until it is saved.
    if (!m_settlement.keptPayment())
        return false;
    refuse(QStringLiteral("本单已通过商家扫码收款，款项已保留，不能再增加、修改或删除商品。\n请按“结帐(F5)”保存本单。"));
    return true;
}

// Every check comes before the first write, so a refusal leaves the bill as it was. After the
// insert the order matters: the grid row, the totals and the stock are read from what has just
// been stored.
void TFrmhyxfglxx::ADDJLClick()
{
    if (refusedForKeptPayment())
        return;
    if (ui->Lhykh->text().isEmpty())
        return refuse(QStringLiteral("请先选择会员，再添加商品"));
    // Stock is checked only for a sale, and only when negative stock is forbidden; a return takes
    // nothing out.
    if (NoNegativeStock && mode() == checkoutlines::Mode::Sale)
        if (const auto refused = checkoutlines::addStockRefusal(StockText, ui->possl->text()))
            return refuse(*refused);
    if (ui->poscode->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("商品编码不能为空！"));
    const auto goods = checkoutlines::catalogueGoods(CurrentCode, ui->Com_model->currentText());
    // An empty price becomes 0 in the box itself, so that entry() reads a number further down.
    if (ui->Edzhdj->text().isEmpty())
        ui->Edzhdj->setText(QStringLiteral("0"));
    if (!goods) {
        refuse(QStringLiteral("商品信息库中未找到此商品"));
        ui->Labkc->setText(QStringLiteral("0"));
        return;
    }
    if (refuseStoredPrice())
        return;
    const checkoutlines::Entry e = entry();
    if (const auto refused = checkoutlines::entryRefusal(e, mode()))
        return refuse(*refused);
    if (const auto refused = refusedPiecePoints(e))
        return refuse(*refused);

    const checkoutlines::Line line = checkoutlines::makeLine(e, *goods, mode());
    qint64 id = 0;
    // The lambda hands the new id out through the reference, and refreshRow uses it to fetch just
    // that line into the list.
    changeLines([&] { id = checkoutlines::insertLine(line); });
    ui->DBGridEh2->refreshRow(QStringLiteral("id"), id);
    showTotals();
    showStock(stock::CheckoutStock(CurrentCode, e.spec.trimmed(), billNumber()));
    if (!walkIn()) {
        points::AddLinePoints(m_points, {line.code, line.spec, line.quantity, line.total}, line.returnLine, m_rules);
        showPoints();
        ui->LWKKH->hide();
    } else {
        ui->LWKKH->show();
    }
    // With the display switched off, ShowOnDisplay is never called. If it fails, the line is
    // already stored and counted, and only the clearing of the entry boxes is skipped.
    if (m_displayOn && !customerdisplay::ShowOnDisplay(QString::fromLatin1(customerdisplay::LinePriceLamp), num(line.discounted), this))
        return;
    resetEntry(true);
}

// Runs a line change in one transaction. For an edited bill the first change also stores the
// snapshot, so the original lines and the change are committed together. Adding, editing and
// deleting all have to come through here, or the bill could change without its original being
// kept.
void TFrmhyxfglxx::changeLines(const std::function<void()> &change)
{
    db::Transaction t;
    if (EditMode && !m_snapshotStored)
        billedits::store(billNumber(), m_snapshot);
    change();
    t.commit();
    // Set only after the commit: if the change throws, the flag stays false and the next attempt
    // stores the snapshot again. For a new bill it remains false.
    m_snapshotStored = m_snapshotStored || EditMode;
}

void TFrmhyxfglxx::DBGridEh2CellClick(int row)
{
    const ListGrid &grid = *ui->DBGridEh2;
    if (row < 0 || grid.value(row, QStringLiteral("id")).isNull())
        return;
    const auto field = [&](const char *name) { return grid.value(row, QString::fromUtf8(name)); };
    // The code is set first and the line's own figures are filled in after it, so the boxes end up
    // with what the line holds.
    setCode(field("商品编码").toString().trimmed());
    if (ui->Com_model->count() > 1)
        selectSpec(field("商品规格").toString());
    const double quantity = field("数量").toDouble();
    // A return line is stored with a negative quantity: -3 appears as 3, the way it would be
    // typed.
    ui->possl->setText(num(mode() == checkoutlines::Mode::Return ? -quantity : quantity));
    ui->Edzhdj->setText(num(field("折后单价").toDouble()));
    ui->EDZK->setText(num(field("折扣率").toDouble()));
    ui->EdYJ->setText(num(field("单价").toDouble()));
    ui->Com_chr->setEditText(field("出货人").toString().trimmed());
    // Only the first ten characters, the date part, are used. If they do not form a date, the date
    // box keeps its value.
    const QDate date = QDate::fromString(field("出货日期").toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        ui->cEdit_Date->setDate(date);
    ui->DELJL->setEnabled(true);
    ui->EDITJL->setEnabled(true);
}

// Rewrites the clicked line from the entry boxes. The missing line is reported last, after the
// entry itself has passed, which is why before is tested several times on the way.
void TFrmhyxfglxx::EDITJLClick()
{
    if (refusedForKeptPayment())
        return;
    // The line clicked; none before the first click, or once the list lost its last line.
    const ListGrid &grid = *ui->DBGridEh2;
    const int row = grid.currentRow();
    // The line is read from the database and not from the grid, so the old figures used for stock
    // and points are those stored now.
    const std::optional<checkoutlines::StoredLine> before =
        row < 0 ? std::nullopt : checkoutlines::storedLine(grid.value(row, QStringLiteral("id")).toLongLong());
    // The line's old quantity goes along, as it is already part of the bill; with no line it is 0.
    if (NoNegativeStock && mode() == checkoutlines::Mode::Sale)
        if (const auto refused = checkoutlines::editStockRefusal(StockText, ui->possl->text().trimmed(), before ? before->quantity : 0))
            return refuse(*refused);
    if (before) {
        OldLineCode = before->code;
        OldLineQty = before->quantity;
        OldLineTotal = before->total;
    }
    if (ui->poscode->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("商品编码不能为空！"));
    const auto goods = checkoutlines::catalogueGoods(CurrentCode, ui->Com_model->currentText());
    if (ui->Edzhdj->text().isEmpty())
        ui->Edzhdj->setText(QStringLiteral("0"));
    // Goods that are not in the catalogue leave the line, and the bill's points, as they were.
    if (!goods)
        return refuse(QStringLiteral("商品信息库中未找到此商品"));
    if (refuseStoredPrice())
        return;
    const checkoutlines::Entry e = entry();
    if (const auto refused = checkoutlines::entryRefusal(e, mode()))
        return refuse(*refused);
    if (const auto refused = refusedPiecePoints(e))
        return refuse(*refused);
    // Everything typed holds, but there is no line to write it into.
    if (!before)
        return refuse(QStringLiteral("尚未指定要修改的记录，请选中记录！"));
    const qint64 id = before->id;

    const checkoutlines::Line line = checkoutlines::makeLine(e, *goods, mode());
    // The id is kept, so the line holds its place in the list, and refreshRow finds it again.
    changeLines([&] { checkoutlines::updateLine(id, line); });
    ui->DBGridEh2->refreshRow(QStringLiteral("id"), id);
    showTotals();
    if (!walkIn()) {
        // The old and the new figures go in together, so the bill's points change by the
        // difference. The old ones had to be read before the update overwrote them.
        points::ReplaceLinePoints(m_points, {before->code, before->spec, before->quantity, before->total},
                                  {line.code, line.spec, line.quantity, line.total}, m_rules);
        showPoints();
        ui->LWKKH->hide();
    } else {
        ui->LWKKH->show();
    }
    showStock(stock::CheckoutStock(CurrentCode, e.spec.trimmed(), billNumber()));
}

void TFrmhyxfglxx::DELJLClick()
{
    if (refusedForKeptPayment())
        return;
    ListGrid &grid = *ui->DBGridEh2;
    // The current row is noted even if nothing is selected; the loop below then overwrites these
    // fields with each deleted line, so the last one remains.
    if (const int row = grid.currentRow(); row >= 0) {
        OldLineCode = grid.value(row, QStringLiteral("商品编码")).toString();
        OldLineQty = grid.value(row, QStringLiteral("数量")).toDouble();
        OldLineTotal = grid.value(row, QStringLiteral("合计")).toDouble();
    }
    const QVariantList ids = grid.selectedValues(QStringLiteral("id"));
    if (ids.isEmpty())
        return refuse(QStringLiteral("尚未指定要删除的记录，请选中记录！"));
    QList<checkoutlines::StoredLine> removed;
    QList<qint64> keys;
    // The figures are collected before the deletion, since the points need them and the rows can
    // no longer be read afterwards. An id whose line is already gone is skipped.
    for (const QVariant &id : ids)
        if (const auto line = checkoutlines::storedLine(id.toLongLong())) {
            removed << *line;
            keys << line->id;
        }
    // The lines go first, all or none; the bill's points follow what was deleted.
    changeLines([&] { checkoutlines::deleteLines(keys); });
    for (const checkoutlines::StoredLine &line : removed) {
        OldLineCode = line.code;
        OldLineQty = line.quantity;
        OldLineTotal = line.total;
        if (!walkIn())
            points::RemoveLinePoints(m_points, {line.code, line.spec, line.quantity, line.total}, m_rules);
        // The row is refreshed by an id that no longer exists in the table, which is how the list
        // learns that the line is gone.
        grid.refreshRow(QStringLiteral("id"), line.id);
    }
    if (!walkIn()) {
        showPoints();
        ui->LWKKH->hide();
    } else {
        ui->LWKKH->show();
    }
    // As after an add: a return's refund then follows its debt offset.
    showTotals();
    // Only the label shows the new stock; StockText keeps its earlier value because of the last
    // argument.
    showStock(stock::CheckoutStock(CurrentCode, ui->Com_model->currentText().trimmed(), billNumber()), true);
    resetEntry(false);
}

// ---- totals -----------------------------------------------------------------------------

void TFrmhyxfglxx::EdhjjeChange()
{
    // Both boxes on the digits they show: what the bill still owes, exactly.
    const auto amount = [](const QLineEdit *e) -> std::optional<ExactAmount> {
        // An empty box counts as 0. Otherwise the exact reading is tried first, then the looser
        // number parser, and text that neither can read gives no value.
        if (e->text().trimmed().isEmpty())
            return ExactAmount();
        if (const std::optional<ExactAmount> shown = ExactAmount::fromText(e->text()))
            return shown;
        const std::optional<double> read = Numbers::parse(e->text());
        return read ? std::optional<ExactAmount>(ExactAmount::fromDouble(*read)) : std::nullopt;
    };
    const std::optional<ExactAmount> total = amount(ui->EDZJE);
    const std::optional<ExactAmount> paid = amount(ui->Edhjje);
    // While either box is unreadable, for instance half typed, the debt shown stays as it was and
    // no message appears.
    if (!total || !paid)
        return;
    // With a total of 100 and 80 paid, the debt box shows 20. With 120 paid the difference is -20:
    // the user is told, and the debt box keeps its earlier figure.
    const ExactAmount debt = *total - *paid;
    if (debt.sign() >= 0)
        ui->edqkje->setText(debt.toText());
    else
        refuse(QStringLiteral("已付金额不能大于总金额，请重新输入"));
}

// ---- keys -------------------------------------------------------------------------------

bool TFrmhyxfglxx::HandleHotKey(int key)
{
    QAbstractButton *button = nullptr;
    switch (key) {
    case Qt::Key_F2: button = ui->But_FCode; break;
    case Qt::Key_F3: button = ui->Btnaddxssp; break;
    case Qt::Key_F5: button = ui->SBSure; break;
    case Qt::Key_F6: button = ui->ADDJL; break;
    case Qt::Key_F7: button = ui->DELJL; break;
    case Qt::Key_F8: button = ui->EDITJL; break;
    case Qt::Key_Escape: button = ui->But_cancel; break;
    // False tells the event filter that the key is not one of the form's own, so it goes on to the
    // number filter or to the widget.
    default: return false;
    }
    // 删除 and 修改 stay disabled until a line is clicked, yet F7 and F8 reach their handlers
    // from the start: each says what is missing (no line chosen, no code) instead of doing
    // nothing. The other keys do nothing while their buttons are disabled.
    if (key == Qt::Key_F7)
        DELJLClick();
    else if (key == Qt::Key_F8)
        EDITJLClick();
    else
        button->click();
    // A known key counts as handled even if its disabled button did nothing, so Escape pressed in
    // a watched widget does not fall through to the dialog's own closing.
    return true;
}

// Decides what a key may put into a number box. True swallows the key, false lets the box handle
// it. The event must be a key press, which eventFilter has checked before the cast here.
bool TFrmhyxfglxx::filterNumberKey(QLineEdit *edit, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false; // copy, paste, select all: what a paste puts in is checked where it is used
    const QString text = key->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false; // Delete, Backspace, Enter, arrows pass
    const QChar first = text.at(0);
    QChar c = first;
    // The full-width digits lie in one run from U+FF10, so the distance from its start is the
    // digit: for U+FF15 it is 5, giving a plain 5.
    if (first.unicode() >= 0xFF10 && first.unicode() <= 0xFF19) // full-width digits
        c = QChar(u'0' + (first.unicode() - 0xFF10));
    else if (const QString typed = Numbers::normaliseTyped(text); typed.size() == 1)
        c = typed.at(0);
    if (c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        // A plain digit or stop is left to the box itself. A converted one has to be inserted here
        // and the original key swallowed, or both would appear.
        if (c != text.at(0)) { // a full-width stop or digit goes in as its plain form
            // insert() works on a read-only box too, so the check is needed to keep locked prices
            // unchanged.
            if (!edit->isReadOnly())
                edit->insert(QString(c));
            return true;
        }
        return false;
    }
    // A character of the GBK punctuation row (first byte 161: "、", "。", "·" …) stands for the stop.
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(text);
    // The size is tested before the first byte is read, so a character that encodes to one byte or
    // to nothing is never taken for punctuation.
    if (!gbk.hasError() && bytes.size() == 2 && quint8(bytes.at(0)) == 161) {
        if (!edit->isReadOnly())
            edit->insert(QStringLiteral("."));
        return true;
    }
    return true;
}

bool TFrmhyxfglxx::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    bool handled = false;
    datafailure::runGuarded(this, [&] {
        // The order of these tests matters: Enter in the code box looks the goods up, Enter in the
        // other entry boxes adds the line, then come the form's keys, and only what remains is
        // filtered as number input.
        if (enter && (watched == ui->poscode || watched == ui->poscode->lineEdit())) {
            POSCODEKeyPress();
            handled = true;
            return;
        }
        if (enter && (watched == ui->possl || watched == ui->Edzhdj || watched == ui->EDZK || watched == ui->EdYJ
                      || watched == ui->Com_chr || watched == ui->Com_chr->lineEdit())) {
            // Going through click() means that Enter does nothing while the add button is
            // disabled, yet the key still counts as handled.
            ui->ADDJL->click();
            handled = true;
            return;
        }
        if (HandleHotKey(key->key())) {
            handled = true;
            return;
        }
        for (QLineEdit *e : {ui->possl, ui->Edzhdj, ui->EDZK, ui->EdYJ, ui->Edhjje, ui->edqkje, ui->EDZJE, ui->EdperJF})
            if (watched == e) {
                handled = filterNumberKey(e, event);
                return;
            }
    });
    // A handled key stops here; any other goes to the base class and normally on to the widget.
    return handled || QDialog::eventFilter(watched, event);
}
