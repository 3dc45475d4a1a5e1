/*
 * Lists exchanges of points for gifts from the table hysdzpb and lets the operator book, change
 * and delete them. Showing the tab loads the rows of the member shown in the window; the query
 * panel and the show-all buttons load others through the same load(). A row click stores the
 * exchange id and enables change and delete, and afterLoad() disables both again, so their enabled
 * state tells whether a row of the present list is picked. The booking itself is left to
 * giftexchange, and after each write the list and the window's points label are brought up to
 * date.
 */
#include "checkout/huiyuanxf_gifts.h"

#include "ui_huiyuanxf.h"
#include "ui_huiyuanxf_gifts.h"

#include "checkout/UYZMM.h"
#include "checkout/giftexchange.h"
#include "checkout/huiyuanxf.h"
#include "core/OLEExpExcel.h"
#include "members/UHYSZ.h"
#include "members/UZP.h"
#include "members/UfindHY.h"
#include "members/datafailure.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "widgets/goodscascade.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QSqlQuery>

namespace {

// Compared with the text of the window's status label in btnzpaddClick, so it must match that
// wording exactly.
const QString Unusable = QStringLiteral("不可用");
const QString Title = QStringLiteral("积分换赠品");

// The aliases double as the grid's column names: load() finds its footer columns by them, and the
// row click and the deletion read "id". Renaming one here means renaming it there.
const QString Columns = QStringLiteral(
    "SELECT ID AS id, PeoHYcode AS 会员卡号, spmc AS 商品名称, spgg AS 商品规格, ZSSL AS 赠送数量, zsrq AS 赠送日期, "
    "DHJF AS 兑换积分, spDL AS 商品大类, spbm AS 商品编码, JBR AS 经手人, bz AS 备注 FROM hysdzpb");

PeriodFilter::Names giftPeriodNames()
{
    // Only the range panel, its two date boxes and the prompt are named; the other names keep
    // their defaults.
    PeriodFilter::Names n;
    n.rangePanel = QStringLiteral("PnlAsjdCxCH");
    n.from = QStringLiteral("DateEditFromCH");
    n.to = QStringLiteral("DateEditToCH");
    n.promptText = QStringLiteral("请选择");
    return n;
}

giftexchange::Exchange fromDialog(const TFrmZP::Exchange &x)
{
    // Neither the member nor the row id is among the copied fields: add() gets the card beside the
    // exchange, and change() gets the id.
    giftexchange::Exchange e;
    e.code = x.code;
    e.category = x.category;
    e.name = x.name;
    e.spec = x.spec;
    e.quantity = x.quantity;
    e.date = x.date;
    e.handler = x.handler;
    e.note = x.note;
    return e;
}

}

GiftPeriodFilter::GiftPeriodFilter(QWidget *parent) : PeriodFilter(giftPeriodNames(), period::Kind::Day, parent)
{
    // The years offered are drawn from the gift dates in the table itself.
    setYearSource([] { return period::yearsIn({{QStringLiteral("hysdzpb"), QStringLiteral("zsrq")}}); });
}

GiftExchangeTab::GiftExchangeTab(TFrmhyxfmain &window, QWidget *parent)
    : QWidget(parent), m_window(window), ui(std::make_unique<Ui::GiftExchangeTab>())
{
    // Creates the widgets, so it has to run before they are renamed, configured or connected.
    ui->setupUi(this);
    GoodsFilterGroup *goods = ui->goodsFilter;
    goods->categoryBox()->setObjectName(QStringLiteral("Com_productClass2"));
    goods->nameBox()->setObjectName(QStringLiteral("Com_product2"));
    goods->specBox()->setObjectName(QStringLiteral("Com_model2"));
    goods->codeBox()->setObjectName(QStringLiteral("Com_number2"));
    goods->cascade()->setSelectFirst(true);
    // Several rows can be marked for one deletion; a change still works on the row clicked last.
    ui->DBGridEh4->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connectHandlers();
}

GiftExchangeTab::~GiftExchangeTab() = default;

void GiftExchangeTab::build(TFrmhyxfmain &window, QWidget &page)
{
    // The page owns the tab as its Qt parent, so nothing deletes it here. The page must already
    // have a layout when build() runs.
    auto *tab = new GiftExchangeTab(window, &page);
    page.layout()->addWidget(tab);
    // Nothing is loaded yet: the list is queried when the page is shown, and each later showing
    // returns to the shown member's rows.
    window.setTabShowHandler(&page, [tab] { tab->spSkinTabSheet2Show(); });
}

void GiftExchangeTab::connectHandlers()
{
    // Wraps each handler in datafailure::guarded, so a handler can let a database error escape.
    // Passing this as the context ends the connection together with the tab.
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, datafailure::guarded(&m_window, handler));
    };
    on(ui->btnzpadd, &QPushButton::clicked, [this] { btnzpaddClick(); });
    on(ui->btnzpedit, &QPushButton::clicked, [this] { btnzpeditClick(); });
    on(ui->btnzpdel, &QPushButton::clicked, [this] { btnzpdelClick(); });
    on(ui->DBGridEh4, &ListGrid::rowClicked, [this](int row) { DBGridEh4CellClick(row); });
    on(ui->DBGridEh4, &ListGrid::rowDoubleClicked, [this](int row) {
        // Runs first so that the id is stored and the button enabled; click() does nothing on a
        // disabled button.
        DBGridEh4CellClick(row);
        ui->btnzpedit->click();
    });
    on(ui->cButton_find, &QPushButton::clicked, [this] { cButton_findClick(); });
    on(ui->But_findall, &QPushButton::clicked, [this] { But_findallClick(); });
    on(ui->spSkinButton5, &QPushButton::clicked, [this] { But_findallClick(); });
    on(ui->But_find, &QPushButton::clicked, [this] { But_findClick(); });
    connect(ui->But_findcancel, &QPushButton::clicked, ui->Panel_find, &QWidget::hide);
    on(ui->Com_Kh1, &QLineEdit::textChanged, [this] { Com_Kh1Change(); });
    on(ui->spSkinSpeedButton1, &QPushButton::clicked, [this] { spSkinSpeedButton1Click(); });
    on(ui->Btn_ExcelCK, &QPushButton::clicked, [this] { Btn_ExcelCKClick(); });
    on(ui->BTPRINTJFHZP, &QPushButton::clicked, [this] { BTPRINTJFHZPClick(); });
    on(ui->spSkinButton1, &QPushButton::clicked, [this] { spSkinButton1Click(); });
}

// ---- the list -----------------------------------------------------------------------------

void GiftExchangeTab::load(const QString &where, const QVariantList &values)
{
    // The text in where goes straight behind the table name, so it is either empty or brings its
    // own leading space and WHERE. The values fill its placeholders in order.
    ListGrid *grid = ui->DBGridEh4;
    grid->load(Columns + where + QStringLiteral(" ORDER BY ID DESC, zsrq DESC"), values);
    grid->setColumnHidden(QStringLiteral("id"), true);
    // The keys are column positions in the SELECT, where position 0 is the hidden id.
    grid->setDefaultWidths({{1, 80}, {2, 80}, {3, 80}, {4, 80}, {5, 80}, {6, 60}, {7, 70}, {8, 80}, {9, 80}, {10, 100}});
    grid->applyDefaultWidths();
    if (grid->hasRows()) {
        grid->setFooterText(grid->column(QStringLiteral("会员卡号")), QStringLiteral("合计"));
        grid->setFooterSum(grid->column(QStringLiteral("赠送数量")));
        grid->setFooterSum(grid->column(QStringLiteral("兑换积分")));
        grid->setSortMarker(grid->column(QStringLiteral("兑换积分")), Qt::DescendingOrder);
    }
    afterLoad();
}

void GiftExchangeTab::afterLoad()
{
    // SelectedExchangeId keeps its old value, so the disabled buttons are what stops a change or
    // deletion without a new pick.
    ui->btnzpdel->setEnabled(false);
    ui->btnzpedit->setEnabled(false);
    ui->Panel_find->hide();
}

void GiftExchangeTab::spSkinTabSheet2Show()
{
    load(QStringLiteral(" WHERE PeoHYcode = ?"), {m_window.shownCard()});
}

void GiftExchangeTab::But_findallClick() { load(QString(), {}); }

void GiftExchangeTab::DBGridEh4CellClick(int row)
{
    ListGrid *grid = ui->DBGridEh4;
    // A row outside the list leaves the previous pick and the buttons as they were.
    if (row < 0 || row >= grid->rowCount())
        return;
    SelectedExchangeId = grid->value(row, QStringLiteral("id")).toString();
    ui->btnzpedit->setEnabled(true);
    ui->btnzpdel->setEnabled(true);
}

void GiftExchangeTab::showPoints()
{
    // Without a result the label keeps its text. The points are those of the member shown, even if
    // the row just changed belongs to somebody else in the full list.
    if (const std::optional<double> points = giftexchange::pointsOf(m_window.shownCard()))
        m_window.form().Lhyjf->setText(Numbers::plainText(*points));
}

// ---- exchange, change, delete ---------------------------------------------------------------

void GiftExchangeTab::btnzpaddClick()
{
    const Ui::TFrmhyxfmain &w = m_window.form();
    // Taken once, before the dialogs open, so the exchange is booked for the card that was checked
    // here.
    const QString card = m_window.shownCard();
    if (card.isEmpty() || w.lhyzt->text() == Unusable) {
        ui::showMessage(card.isEmpty() ? QStringLiteral("请先选择会员，再添加赠品！") : QStringLiteral("该会员的状态为不可用！"),
                        QString(), &m_window);
        w.poskh->setFocus();
        return;
    }
    const QString password = w.lhymm->text();
    // A member without a card password goes straight on; if the prompt returns false, the gift
    // dialog never opens.
    if (!password.isEmpty() && !TFYZMM::askPassword(password, &m_window))
        return;
    // The existing exchange stays unset here, which is what sets a new exchange apart from a
    // change.
    TFrmZP::Preset preset;
    preset.operatorName = m_window.OperatorName;
    preset.canEditGoods = m_window.CanEditGoods;
    const std::optional<TFrmZP::Exchange> chosen = TFrmZP::open(preset);
    if (!chosen)
        return;
    giftexchange::Booked booked;
    try {
        booked = giftexchange::add(card, fromDialog(*chosen));
    } catch (const DbError &) {
        // Passed on to the guard around the handler; the other application errors are shown below
        // as a refusal, and the list stays as it is.
        throw;
    } catch (const AppError &refused) {
        ui::showMessage(refused.text(), QString(), &m_window);
        return;
    }
    // Returns to the member's own rows even if a query result was on display, so the new exchange
    // comes into view.
    spSkinTabSheet2Show();
    // The booking already returned the new balance, so it is not queried again as after a change.
    w.Lhyjf->setText(Numbers::plainText(booked.pointsAfter));
}

void GiftExchangeTab::btnzpeditClick()
{
    if (m_window.NoEditDelete) {
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), &m_window);
        return;
    }
    if (SelectedExchangeId.isEmpty() || !ui->btnzpedit->isEnabled()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), &m_window);
        return;
    }
    if (m_window.shownCard().isEmpty()) {
        ui::showMessage(QStringLiteral("请先选择会员，再修改赠品！"), QString(), &m_window);
        m_window.form().poskh->setFocus();
        return;
    }
    const qint64 id = SelectedExchangeId.toLongLong();
    // Read from the table rather than the grid, because the row may have been changed or deleted
    // since the list was loaded.
    const std::optional<giftexchange::Record> stored = giftexchange::record(id);
    if (!stored) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), &m_window);
        return;
    }
    TFrmZP::Preset preset;
    preset.operatorName = m_window.OperatorName;
    preset.canEditGoods = m_window.CanEditGoods;
    TFrmZP::Exchange existing;
    existing.code = stored->exchange.code.trimmed();
    existing.category = stored->exchange.category.trimmed();
    existing.name = stored->exchange.name.trimmed();
    existing.spec = stored->exchange.spec.trimmed();
    existing.quantity = stored->exchange.quantity;
    existing.date = stored->exchange.date;
    // The dialog shows the operator as the handler, as a new exchange does.
    existing.handler = m_window.OperatorName;
    existing.note = stored->exchange.note.trimmed();
    preset.existing = existing;
    const std::optional<TFrmZP::Exchange> chosen = TFrmZP::open(preset);
    if (!chosen)
        return;
    try {
        giftexchange::change(id, fromDialog(*chosen));
    } catch (const DbError &) {
        throw;
    } catch (const AppError &refused) {
        ui::showMessage(refused.text(), QString(), &m_window);
        return;
    }
    // Reads only this row again, leaving the rest of the list in place. afterLoad() then withdraws
    // the pick, so the next change needs a new click.
    ui->DBGridEh4->refreshRow(QStringLiteral("id"), id);
    afterLoad();
    showPoints();
}

void GiftExchangeTab::btnzpdelClick()
{
    if (m_window.NoEditDelete) {
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), &m_window);
        return;
    }
    ListGrid *grid = ui->DBGridEh4;
    // A row must have been clicked, though what gets deleted is the grid's own choice of rows,
    // which may be several.
    if (SelectedExchangeId.isEmpty() || !ui->btnzpdel->isEnabled() || !grid->hasRows()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), &m_window);
        return;
    }
    const QList<int> rows = grid->rowsToDelete();
    if (rows.isEmpty() || !grid->confirmDelete())
        return;
    // The ids are collected before the deletion, since row numbers lose their meaning once the
    // list is reloaded.
    QList<qint64> ids;
    for (const QVariant &v : grid->listModel()->values(rows, grid->column(QStringLiteral("id"))))
        ids << v.toLongLong();
    // On failure the list, the pick and the points stay as they are.
    if (!datafailure::run([&] { giftexchange::remove(ids, m_window.OperatorName); }, &m_window))
        return;
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), &m_window);
    // The grid reloads itself without passing through load(), so afterLoad() has to be called
    // separately.
    grid->reload();
    afterLoad();
    showPoints();
}

// ---- query panel ----------------------------------------------------------------------------

void GiftExchangeTab::cButton_findClick()
{
    // Clearing the card box would otherwise run Com_Kh1Change and its query. With the signal
    // blocked, the name label must be emptied by hand.
    const QSignalBlocker block(ui->Com_Kh1);
    ui->Com_Kh1->clear();
    ui->EDHYXM1->clear();
    if (m_window.OwnRecordsOnly)
        ui->Com_chr1->reload(m_window.OperatorName, true);
    else {
        ui->Com_chr1->reload();
        ui->Com_chr1->setEnabled(true);
    }
    ui->goodsFilter->cascade()->fillCategories();
    // The same button opens and closes the panel. The time choice is not reset and keeps its last
    // setting.
    ui->Panel_find->setVisible(!ui->Panel_find->isVisible());
}

void GiftExchangeTab::Com_Kh1Change()
{
    // Runs on every text change and compares the whole card number, so a partly typed number shows
    // no name, although the search accepts a part.
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {ui->Com_Kh1->text().trimmed()});
    ui->EDHYXM1->setText(q.next() ? QStringLiteral("会员姓名：") + q.value(0).toString() : QString());
}

void GiftExchangeTab::spSkinSpeedButton1Click()
{
    // Setting the text triggers Com_Kh1Change, which fills in the name; a cancelled pick leaves
    // the box untouched.
    if (const std::optional<QString> card = TFrmfindhy::pickMember())
        ui->Com_Kh1->setText(*card);
}

void GiftExchangeTab::But_findClick()
{
    // Tells the goods filter which columns of hysdzpb hold its four choices.
    GoodsCascade::Columns goods;
    goods.category = QStringLiteral("spDL");
    goods.name = QStringLiteral("spmc");
    goods.spec = QStringLiteral("spgg");
    goods.code = QStringLiteral("spbm");
    SqlCondition c = ui->goodsFilter->cascade()->condition(goods);
    c &= ui->timeFilter->condition(QStringLiteral("zsrq"));
    // Matches a part of the card number, so "88" also finds 1880; an empty box adds no condition.
    c &= SqlCondition::containsIfGiven(QStringLiteral("PeoHYcode"), ui->Com_Kh1->text());
    // An operator who sees only his own records sees exactly his: "张" never sees "张三".
    if (m_window.OwnRecordsOnly)
        c &= SqlCondition::equals(QStringLiteral("JBR"), m_window.OperatorName);
    else
        c &= SqlCondition::containsIfGiven(QStringLiteral("JBR"), ui->Com_chr1->handler());
    // Also closes the query panel, through afterLoad().
    load(c.whereClause(), c.values);
}

// ---- export, print, settings ----------------------------------------------------------------

void GiftExchangeTab::Btn_ExcelCKClick() { TOLEExcel::exportDataSource(*ui->DBGridEh4->listModel(), QStringLiteral("赠品兑换记录")); }

void GiftExchangeTab::BTPRINTJFHZPClick() { ui->DBGridEh4->printPreview(Title); }

void GiftExchangeTab::spSkinButton1Click() { TFrmhysz::openGifts(m_window.CanEditGoods); }
