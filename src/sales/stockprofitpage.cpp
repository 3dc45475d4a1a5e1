/*
 * Runs the stock view and the profit view over one grid. Every listing goes through runQuery: it
 * reads the period, stock boxes and person, has stockprofit::fill rebuild a temporary table, loads
 * that table into the grid, then titles the columns and applies the saved settings again. Which
 * view is on, and the period and person captions, are kept in the main window, so they must be set
 * there before the columns are presented. Buttons and function keys end in the same handlers,
 * since a key clicks its button or triggers a main window action by name.
 */
#include "sales/stockprofitpage.h"

#include "ui_stockprofitpage.h"

#include "core/OLEExpExcel.h"
#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "members/UfindHY.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "sales/pagekeys.h"
#include "widgets/goodscascade.h"
#include "widgets/groupedheader.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QVBoxLayout>

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");
const QString Sys = QStringLiteral("Sys");

PeriodFilter::Names stockNames()
{
    PeriodFilter::Names n;
    n.kind = QStringLiteral("RB_SeltimeTypeXstj");
    n.prompt = QStringLiteral("LABQXZXSTJ");
    n.day = QStringLiteral("com_seldayXSTJ");
    n.monthOrYear = QStringLiteral("com_seltimeXSTJ");
    n.yearPanel = QStringLiteral("pansely");
    n.year = QStringLiteral("cbbcomyear");
    n.rangePanel = QStringLiteral("PnlAsjdCx");
    n.from = QStringLiteral("DateEditFrom");
    n.to = QStringLiteral("DateEditTo");
    return n;
}

// The columns the stock view hides.
const char *const MoneyColumns[] = {"累计进货金额", "进货金额", "累计出货金额", "出货金额", "累计销售成本", "销售成本",
                                    "累计利润", "利润", "利润率", "当前库存金额", "库存金额"};
// Goods key and stock columns, painted red under the alarm.
const char *const AlarmColumns[] = {"商品大类", "商品名称", "商品规格", "商品编码", "当前库存数", "库存数"};

}

StockPeriodFilter::StockPeriodFilter(QWidget *parent) : PeriodFilter(stockNames(), period::Kind::All, parent)
{
    // Years are looked up in the outgoing and the incoming dates alike, as goods may have been
    // bought in a year without a sale.
    setYearSource([] {
        return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
    });
}

// Month and year are parsed and written back as numbers instead of copying the typed text. The
// month caption carries no year, so 12月 reads the same for every year.
QString periodCaption(const PeriodFilter &filter)
{
    switch (filter.kind()) {
    case period::Kind::Day: {
        const QDate d = filter.day();
        return QString::number(d.month()) + QStringLiteral("月") + QString::number(d.day()) + QStringLiteral("日");
    }
    case period::Kind::Month:
        return QString::number(period::parseMonth(filter.monthOrYearText())) + QStringLiteral("月");
    case period::Kind::Year:
        return QString::number(period::parseYear(filter.monthOrYearText())) + QStringLiteral("年");
    case period::Kind::Range:
        return filter.from().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") + filter.to().toString(QStringLiteral("yyyy-MM-dd"));
    case period::Kind::All:
        break;
    }
    return QStringLiteral("所有时间");
}

// Searches by object name and type, and gives null when the main window has no such child, so
// callers must check.
StockProfitPage *StockProfitPage::of(TFrm_shopmanage &main) { return main.findChild<StockProfitPage *>(QStringLiteral("StockProfitPage")); }

StockProfitPage::StockProfitPage(TFrm_shopmanage &main, QWidget &page)
    : QWidget(&page), ui(std::make_unique<Ui::StockProfitPage>()), m_main(main)
{
    ui->setupUi(this);
    auto *pageLayout = new QVBoxLayout(&page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);

    m_goods = new GoodsCascade(ui->Com_productClassXSTJ, ui->Com_productXSTJ, ui->Com_modelXSTJ, ui->Com_numberXSTJ, this);
    m_goods->setSelectFirst(true);
    auto *header = new GroupedHeader(ui->DBGridEh3);
    ui->DBGridEh3->setHorizontalHeader(header);
    // The model asks for this colour for each cell. The stock is taken from the row's current
    // stock column whatever column is painted, so the key and stock cells of a row turn red
    // together. The limit itself is not an alarm: with a limit of 1, a stock of 0 is red and a
    // stock of 1 is not. An invalid colour leaves the cell as it was.
    ui->DBGridEh3->listModel()->setTextColour([this](int row, int column) -> QColor {
        if (!alarmOn())
            return {};
        ListGrid *g = ui->DBGridEh3;
        const QString field = g->listModel()->fieldName(column);
        bool alarmed = false;
        for (const char *c : AlarmColumns)
            alarmed = alarmed || field == QString::fromUtf8(c);
        // The stock column is looked up by name because the grid has no such column until a list
        // is loaded.
        if (!alarmed || g->column(QStringLiteral("当前库存数")) < 0)
            return {};
        const QVariant stock = g->value(row, QStringLiteral("当前库存数"));
        if (stock.isValid() && !stock.isNull() && m_alarmQuantity > stock.toDouble())
            return QColor(Qt::red);
        return {};
    });

    // Each handler is wrapped by guarded, and the page is the context object, so a connection ends
    // with the page.
    const auto on = [this](auto *sender, auto signal, auto handler) { connect(sender, signal, this, guarded(handler)); };
    on(ui->BtnFindXSTJ, &QPushButton::clicked, [this] { BtnFindXSTJClick(); });
    on(ui->spSkinButton11, &QPushButton::clicked, [this] { spSkinButton11Click(); });
    on(ui->ButXstjFind, &QPushButton::clicked, [this] { ButXstjFindClick(); });
    // The find panel and the page each have a button for this month and one for this year; both of
    // a pair share one handler.
    on(ui->SBbykc, &QPushButton::clicked, [this] { sbqbspbytjClick(); });
    on(ui->sbqbspbytj, &QPushButton::clicked, [this] { sbqbspbytjClick(); });
    on(ui->SBKCLRALL, &QPushButton::clicked, [this] { SBKCALLClick(); });
    on(ui->SBKCALL, &QPushButton::clicked, [this] { SBKCALLClick(); });
    on(ui->Com_Kh2, &QLineEdit::textChanged, [this] { Com_Kh2Change(); });
    on(ui->SBSplyFindhy, &QPushButton::clicked, [this] { SBSplyFindhyClick(); });
    on(ui->Rbkcbj, &QCheckBox::toggled, [this] { RbkcbjClick(); });
    on(ui->EDKCSL, &QLineEdit::textChanged, [this] { EDKCSLChange(); });
    on(ui->EDKCSL, &QLineEdit::editingFinished, [this] { EDKCSLExit(); });
    // Its caption reads as one sentence with it ("当库存数量小于 … 时"): a refused paste names it.
    textlimit::nameField(ui->EDKCSL, QStringLiteral("库存报警数量"));
    on(ui->RBXSCB, &QCheckBox::toggled, [this] { RBXSCBClick(); });
    on(ui->spSkinButton10, &QPushButton::clicked, [this] { exportClick(); });
    on(ui->spSkinButton9, &QPushButton::clicked, [this] { printClick(); });
    // The reports behind the page's other buttons.
    const std::pair<QPushButton *, const char *> reports[] = {
        {ui->BTKCSPLR, "SBKCLRClick"}, {ui->btKHLR, "MenuKHLRClick"}, {ui->btspyglr, "MenuYGLRClick"}, {ui->btspygTC, "BTYGTCClick"}};
    // The handler name is captured as a string of its own, since the loop variable is gone by the
    // time the button is clicked.
    for (const auto &[button, handler] : reports)
        on(button, &QPushButton::clicked, [this, h = QString::fromUtf8(handler)] { m_main.trigger(h); });

    // The settings as they were saved (the page applies them again after each query).
    IniFile &ini = m_main.iniFile();
    // Without the blockers, filling the boxes would run their handlers, which write the settings
    // back and touch the grid. The enabled state of the alarm panel and the alarm quantity are
    // therefore set by hand here.
    const QSignalBlocker b1(ui->Rbkcbj), b2(ui->EDKCSL), b3(ui->RBXSCB);
    ui->Rbkcbj->setChecked(ini.readBool(Sys, QStringLiteral("kcbj"), true));
    ui->plkcbj->setEnabled(ui->Rbkcbj->isChecked());
    ui->EDKCSL->setText(ini.readString(Sys, QStringLiteral("kcsl"), QStringLiteral("1")));
    // A saved text that is no number leaves the limit at 1.
    m_alarmQuantity = Numbers::parse(ui->EDKCSL->text()).value_or(1);
    ui->RBXSCB->setChecked(ini.readBool(Sys, QStringLiteral("XSCB"), false));

    // A function key works wherever the focus is on the page.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Defined here, where the form class is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
StockProfitPage::~StockProfitPage() = default;

ListGrid &StockProfitPage::grid() const { return *ui->DBGridEh3; }

bool StockProfitPage::alarmOn() const { return ui->Rbkcbj->isChecked(); }

// Gives the goods in the order of the row numbers. With no selection and an empty list the result
// is empty.
QList<QPair<QString, QString>> StockProfitPage::printedGoods() const
{
    ListGrid &g = grid();
    QList<int> rows = g.selectedRowNumbers();
    if (rows.isEmpty())
        for (int r = 0; r < g.rowCount(); ++r)
            rows << r;
    QList<QPair<QString, QString>> out;
    // Both columns are read with the same row list, so entry i of each belongs to the same goods
    // item.
    const QVariantList codes = g.listModel()->values(rows, g.column(QStringLiteral("商品编码")));
    const QVariantList specs = g.listModel()->values(rows, g.column(QStringLiteral("商品规格")));
    for (int i = 0; i < codes.size(); ++i)
        out.append({codes[i].toString(), specs[i].toString()});
    return out;
}

bool StockProfitPage::salesCostShown() const { return ui->RBXSCB->isChecked(); }

void StockProfitPage::open(bool stockView)
{
    // Without the right nothing has changed yet: the page that was open stays open with its
    // captions.
    if (stockView ? !m_main.CanViewStock : !m_main.CanViewProfit) {
        ui::showMessage(NoRight);
        return;
    }
    m_main.setNavigationCaption(stockView ? QStringLiteral("界面导航--库存查看：查看每种商品的进货、出货和库存数量")
                                          : QStringLiteral("界面导航--商品利润：查看每种商品的销售金额、销售成本和利润"));
    m_main.PurchaseMode = 0;
    m_main.SalesMode = 0;
    // Must be set before the query at the end, because presentColumns and RBXSCBClick decide by it
    // which columns are hidden.
    m_main.StockViewMode = stockView;
    for (QWidget *w : {static_cast<QWidget *>(ui->btKHLR), static_cast<QWidget *>(ui->BTKCSPLR), static_cast<QWidget *>(ui->btspyglr),
                       static_cast<QWidget *>(ui->btspygTC), static_cast<QWidget *>(ui->RBXSCB)})
        w->setVisible(!stockView);
    ui->spSkinGroupBox19->setTitle(stockView ? QStringLiteral("库存查看") : QStringLiteral("商品利润"));
    m_main.setActivePage(m_main.spSkinTabSheet3);
    // Clearing the card also runs Com_Kh2Change, which empties the member's name.
    ui->Com_Kh2->clear();
    ui->Com_chr2->setEditText(QString());
    m_goods->clear();
    sbqbspbytjClick();
}

void StockProfitPage::SBKCCKClick() { open(true); }
void StockProfitPage::SBKCLRClick() { open(false); }

void StockProfitPage::spSkinTabSheet3Show()
{
    // This handler is not among the connections made in the constructor, so it takes the guard
    // itself.
    guard::run([this] {
        m_goods->clear();
        ui->Com_Kh2->clear();
        ui->Com_chr2->setEditText(QString());
    });
}

void StockProfitPage::BtnFindXSTJClick()
{
    // A second press while the panel is open must not wipe what has been chosen in it.
    if (ui->PanelFind->isVisible())
        return;
    m_goods->fillCategories(QStringLiteral("spxx"));
    ui->Com_Kh2->clear();
    ui->Com_chr2->reload();
    ui->Com_chr2->setEditText(QString());
    ui->PanelFind->show();
    ui->ButXstjFind->setFocus();
}

void StockProfitPage::spSkinButton11Click()
{
    ui->PanelFind->hide();
    ui->BtnFindXSTJ->setFocus();
}

void StockProfitPage::ButXstjFindClick() { runQuery(false); }

// The kind has to be set first, as runQuery reads the range from the filter.
void StockProfitPage::allGoods(period::Kind kind)
{
    ui->timeFilter->setKind(kind);
    runQuery(true);
}

void StockProfitPage::sbqbspbytjClick() { allGoods(period::Kind::Month); }
void StockProfitPage::SBKCALLClick() { allGoods(period::Kind::Year); }

// With `all` the person and goods choices are ignored, but the period and the three stock boxes
// still count. Errors from the range or from fill leave before the captions change, so the titles
// keep matching the list that is still shown.
void StockProfitPage::runQuery(bool all)
{
    // A typed month or year that is no number stops here, before anything changes.
    const period::DateRange range = ui->timeFilter->range();
    const QString caption = periodCaption(*ui->timeFilter);

    stockprofit::Query q;
    q.period = range;
    q.allGoods = all;
    // Several ticked boxes add up: above and zero together list every stock that is not negative.
    // With none ticked the stock is not asked about.
    q.stockAbove = ui->AKCCX0->isChecked();
    q.stockZero = ui->AKCCX1->isChecked();
    q.stockBelow = ui->AKCCX2->isChecked();
    QString person;
    if (!all) {
        q.person.card = ui->Com_Kh2->text().trimmed();
        // The name label doubles as a flag: Com_Kh2Change fills it only when the card belongs to a
        // member. A card without a match still goes into the query, but as one that is not exact,
        // and it is left out of the caption. Card 1001 of a known member with handler A gives the
        // caption "1001A".
        q.person.exactCard = !ui->COM_KHXM->text().isEmpty();
        q.person.handler = ui->Com_chr2->currentText().trimmed();
        if (q.person.exactCard && !q.person.card.isEmpty())
            person = q.person.card;
        person += q.person.handler;
    }
    stockprofit::fill(q);
    // The goods choice narrows the finished table here and not in fill. The statement and its
    // values come from the same condition, so the placeholders and the bound values agree in
    // number and order.
    grid().load(stockprofit::listStatement(stockprofit::listCondition(q, m_goods->condition())),
                stockprofit::listCondition(q, m_goods->condition()).values);
    m_main.PeriodCaption = caption;
    m_main.PersonCaption = person;
    m_hasRows = grid().hasRows();
    presentColumns();
    ui->PanelFind->hide();
    // Comes last, because presentColumns has just shown the sales cost columns again in the profit
    // view and the saved box may want them hidden.
    applySettings();
}

void StockProfitPage::presentColumns()
{
    ListGrid &g = grid();
    const QString P = m_main.PeriodCaption, W = m_main.PersonCaption;
    // The part before the bar is the group heading, the part after it the column's own title. With
    // period 12月 and person 1001A the sales quantity reads 销售统计|1001A12月出货数. Purchase and stock
    // titles carry the period without the person.
    const std::pair<const char *, QString> titles[] = {
        {"累计进货数量", QStringLiteral("进货统计|累计进货数")},
        {"累计进货金额", QStringLiteral("进货统计|累计进货金额")},
        {"进货数量", QStringLiteral("进货统计|") + P + QStringLiteral("进货数")},
        {"进货金额", QStringLiteral("进货统计|") + P + QStringLiteral("进货金额")},
        {"出货数量", QStringLiteral("销售统计|") + W + P + QStringLiteral("出货数")},
        {"出货金额", QStringLiteral("销售统计|") + W + P + QStringLiteral("出货金额")},
        {"累计出货数量", QStringLiteral("销售统计|累计出货数")},
        {"累计出货金额", QStringLiteral("销售统计|累计出货金额")},
        {"当前库存数", QStringLiteral("库存统计|当前库存数")},
        {"当前库存金额", QStringLiteral("库存统计|当前库存金额")},
        {"库存数", QStringLiteral("库存统计|") + P + QStringLiteral("库存数")},
        {"库存金额", QStringLiteral("库存统计|") + P + QStringLiteral("库存金额")},
        {"累计利润", QStringLiteral("利润统计|累计利润")},
        {"利润率", QStringLiteral("利润统计|利润率")},
        {"利润", QStringLiteral("利润统计|") + W + P + QStringLiteral("利润")},
        {"累计赠送数量", QStringLiteral("赠品统计|累计赠送数量")},
        {"赠送数量", QStringLiteral("赠品统计|") + W + P + QStringLiteral("赠送数量")},
        {"销售成本", QStringLiteral("销售成本统计|") + W + P + QStringLiteral("销售成本")},
        {"累计销售成本", QStringLiteral("销售成本统计|累计销售成本")},
    };
    for (const auto &[field, title] : titles)
        g.setTitle(g.column(QString::fromUtf8(field)), title);
    // These four are stored unrounded, so the two decimals come from the display format.
    for (const char *c : {"累计销售成本", "销售成本", "累计利润", "利润"})
        g.setDisplayFormat(g.column(QString::fromUtf8(c)), QStringLiteral("#0.##"));
    if (m_hasRows) {
        g.setFooterText(g.column(QStringLiteral("商品大类")), QStringLiteral("合计"));
        // Columns 0 to 3 are the goods key and have no sum, and a sum of percentages would mean
        // nothing. Columns 14 to 17 are the cost and profit columns formatted above. The numbers
        // depend on the order in stockprofit::columns().
        for (int c = 4; c < g.listModel()->fieldCount(); ++c)
            if (g.listModel()->fieldName(c) != QStringLiteral("利润率"))
                g.setFooterSum(c, c >= 14 && c <= 17 ? QStringLiteral("#0.##") : QString());
        g.setSortMarker(g.column(QStringLiteral("商品大类")), Qt::DescendingOrder);
    }
    // The flag is passed on for both views, so columns hidden in the stock view come back when the
    // profit view is opened.
    for (const char *c : MoneyColumns)
        g.setColumnHidden(QString::fromUtf8(c), m_main.StockViewMode);
    grid().fitColumns();
}

// Changed values run the boxes' own handlers, which find the setting already equal to what they
// would write. An alarm box left empty gets its saved quantity back here.
void StockProfitPage::applySettings()
{
    IniFile &ini = m_main.iniFile();
    ui->Rbkcbj->setChecked(ini.readBool(Sys, QStringLiteral("kcbj"), true));
    ui->EDKCSL->setText(ini.readString(Sys, QStringLiteral("kcsl"), QStringLiteral("1")));
    ui->RBXSCB->setChecked(ini.readBool(Sys, QStringLiteral("XSCB"), false));
    // Called directly, since a check box sends toggled only when its state changes, while the
    // columns need hiding after every load.
    RBXSCBClick(); // the sales cost columns follow the box in product profit
}

// Runs on each change of the text, so the name follows the typing; an empty card skips the
// database. The label text is also what runQuery takes as the sign of a known member.
void StockProfitPage::Com_Kh2Change()
{
    const QString card = ui->Com_Kh2->text().trimmed();
    QVariant name;
    if (!card.isEmpty())
        name = db::scalar(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {card});
    ui->COM_KHXM->setText(name.isValid() ? QStringLiteral("会员姓名：") + name.toString() : QString());
}

void StockProfitPage::SBSplyFindhyClick()
{
    // Without a pick the card stays as it was. Setting it runs Com_Kh2Change, which looks up the
    // name.
    if (const auto card = TFrmfindhy::pickMember())
        ui->Com_Kh2->setText(*card);
}

void StockProfitPage::RbkcbjClick()
{
    ui->plkcbj->setEnabled(ui->Rbkcbj->isChecked());
    m_main.iniFile().writeIfChanged(Sys, QStringLiteral("kcbj"), ui->Rbkcbj->isChecked());
    // The colours are worked out while painting, so a repaint is enough and no query is needed.
    grid().viewport()->update();
}

void StockProfitPage::EDKCSLChange()
{
    const QString text = ui->EDKCSL->text();
    // The box is empty for a moment while a number is retyped; the last quantity stays in force
    // until then.
    if (text.isEmpty())
        return;
    const auto quantity = Numbers::parse(text);
    // Checked before saving, so a text that is no number changes neither the setting nor the limit
    // in use.
    if (!quantity) {
        ui::showMessage(QStringLiteral("库存报警数量输入有误,应为数字！"), QString(), this);
        return;
    }
    m_main.iniFile().writeIfChanged(Sys, QStringLiteral("kcsl"), text.trimmed());
    m_alarmQuantity = *quantity;
    if (alarmOn())
        grid().viewport()->update();
}

void StockProfitPage::EDKCSLExit()
{
    // Setting the text runs EDKCSLChange, which saves the 1 and makes it the limit.
    if (ui->EDKCSL->text().isEmpty())
        ui->EDKCSL->setText(QStringLiteral("1"));
}

void StockProfitPage::RBXSCBClick()
{
    m_main.iniFile().writeIfChanged(Sys, QStringLiteral("XSCB"), ui->RBXSCB->isChecked());
    // In the stock view both cost columns are hidden with the other money columns, and following
    // the box would show them again. The choice is still saved for the profit view.
    if (m_main.StockViewMode)
        return;
    ListGrid &g = grid();
    // Before the first load the grid has no cost columns to hide.
    if (g.column(QStringLiteral("销售成本")) < 0)
        return;
    g.setColumnHidden(QStringLiteral("累计销售成本"), !ui->RBXSCB->isChecked());
    g.setColumnHidden(QStringLiteral("销售成本"), !ui->RBXSCB->isChecked());
    grid().fitColumns();
}

void StockProfitPage::exportClick()
{
    if (m_main.NoExcelExport) {
        ui::showMessage(NoRight);
        return;
    }
    // The group box title names the current view, as set by open.
    TOLEExcel::exportGrid(grid(), ui->spSkinGroupBox19->title());
}

void StockProfitPage::printClick()
{
    // The main window's list printing, when it is there; else the grid as it is shown.
    m_main.PurchaseMode = 0;
    m_main.SalesMode = 0;
    if (mainhooks::hasAction(QStringLiteral("cButton_spintClick"))) {
        m_main.trigger(QStringLiteral("cButton_spintClick"));
        return;
    }
    grid().printPreview(m_main.StockViewMode ? QStringLiteral("库存查看报表") : QStringLiteral("商品利润报表"));
}

bool StockProfitPage::handleKey(int key, bool inFindPanel)
{
    // Reports the key as used even when the button is disabled or hidden, so it does not go on to
    // another widget.
    auto press = [](QPushButton *b) {
        if (b->isEnabled() && !b->isHidden())
            b->click();
        return true;
    };
    if (inFindPanel) {
        switch (key) {
        case Qt::Key_F2:
            return press(ui->SBbykc);
        case Qt::Key_F5:
            return press(ui->SBKCLRALL);
        case Qt::Key_F6:
            return press(ui->ButXstjFind);
        case Qt::Key_Escape:
            return press(ui->spSkinButton11);
        // While the key comes from the find panel, the page's other function keys are left alone;
        // F8 there does not export.
        default:
            return false;
        }
    }
    // F2 to F4 belong to the profit view. In the stock view they do nothing, but still count as
    // the page's keys.
    const bool profit = !m_main.StockViewMode;
    switch (key) {
    case Qt::Key_F2:
        if (profit)
            m_main.trigger(QStringLiteral("SBKCLRClick"));
        return true;
    case Qt::Key_F3:
        if (profit)
            m_main.trigger(QStringLiteral("MenuKHLRClick"));
        return true;
    case Qt::Key_F4:
        if (profit)
            m_main.trigger(QStringLiteral("MenuYGLRClick"));
        return true;
    case Qt::Key_F5:
        return press(ui->BtnFindXSTJ);
    case Qt::Key_F6:
        return press(ui->SBKCALL);
    case Qt::Key_F7:
        return press(ui->sbqbspbytj);
    case Qt::Key_F8:
        return press(ui->spSkinButton10);
    case Qt::Key_F9:
        return press(ui->spSkinButton9);
    case Qt::Key_F10:
        m_main.trigger(QStringLiteral("BTYGTCClick"));
        return true;
    default:
        return false;
    }
}

bool StockProfitPage::eventFilter(QObject *watched, QEvent *event)
{
    // True ends the event here, so the focused widget does not get a key the page has used.
    if (pagekeys::take(watched, event, ui->PanelFind, [this](int k, bool inPanel) { return handleKey(k, inPanel); }))
        return true;
    return QWidget::eventFilter(watched, event);
}
