/*
 * Fills two lists, sales lines above all from ypck and bills from ypckfb, from conditions built
 * out of the buttons, the query panel and the window's fields. The fixed queries go through
 * showRecords and the panel's search through But_find1Click; both end in loadLines and loadBills,
 * which append the condition to a fixed SELECT and set up columns and footers. The page keeps no
 * result itself: each load replaces the content of its grid. attach must run before any query,
 * because operator, own-records flag and current card are read from the window each time.
 */
#include "members/memberconsumptionpage.h"

#include "ui_memberconsumptionpage.h"

#include "core/OLEExpExcel.h"
#include "members/UHYGL.h"
#include "members/UfindHY.h"
#include "members/datafailure.h"
#include "members/memberops.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "widgets/goodscascade.h"
#include "widgets/listgrid.h"

#include <QAction>

namespace {

// The bill columns the footer sums.
const QStringList BillSums{QStringLiteral("消费积分"), QStringLiteral("总金额"), QStringLiteral("已付金额"), QStringLiteral("欠款金额"),
                           QStringLiteral("现金结帐"), QStringLiteral("储值卡结帐"), QStringLiteral("银行卡结帐"), QStringLiteral("微信结帐"),
                           QStringLiteral("支付宝结帐")};

// Issued sales lines with the member's name, under the titles the conditions use.
const QString LineColumns = QStringLiteral(
    "SELECT * FROM (SELECT y.ID AS id, y.出库日期 AS 日期, y.单据号 AS 单据号, y.客户 AS 会员卡号, h.PeoHYname AS 会员姓名, "
    "y.商品大类 AS 商品大类, y.商品名称 AS 商品名称, y.商品规格 AS 商品规格, y.商品编码 AS 商品编码, y.出库单价 AS 单价, "
    "y.折扣率 AS 折扣率, abs(y.折后单价) AS 折后单价, y.出库数量 AS 数量, y.合计 AS 合计, y.出库人 AS 出库人, "
    "y.是否出库 AS 是否出库 FROM ypck y LEFT JOIN HYXX h ON y.客户 = h.PeoHYcode WHERE y.是否出库 <> 0)");

// Wrapped in an outer SELECT so that a condition can use the titles, such as 会员卡号 for the stored
// column 客户, and so that a WHERE can simply be appended. The last three columns are fetched but
// hidden by loadBills.
const QString BillColumns = QStringLiteral(
    "SELECT * FROM (SELECT ID, 日期, 单据号, 客户 AS 会员卡号, 消费积分, 总金额, 已付金额, 欠款金额, 现金结帐, 储值卡结帐, "
    "银行卡结帐, 微信结帐, 支付宝结帐, 出库人, 备注, 金额积分, 普通金额, 按件积分 FROM ypckfb)");

PeriodFilter::Names consumptionNames()
{
    PeriodFilter::Names names;
    names.kind = QStringLiteral("RB_SeltimeType1");
    names.prompt = QStringLiteral("LABQXZ1");
    names.day = QStringLiteral("com_selday1");
    names.monthOrYear = QStringLiteral("com_seltime1");
    names.yearPanel = QStringLiteral("cgpansely");
    names.year = QStringLiteral("cgcbbcomyear");
    names.rangePanel = QStringLiteral("PnlAsjdCxJH");
    names.from = QStringLiteral("DateEditFromJH");
    names.to = QStringLiteral("DateEditToJH");
    return names;
}

// The sign separates sales from returns: 5 and 0 count as sales, -2 as a return. The column
// differs by list, the quantity for lines and the total for bills, and All gives an empty
// condition.
SqlCondition sign(const QString &column, MemberConsumptionPage::Kind kind)
{
    switch (kind) {
    case MemberConsumptionPage::Kind::Sales:
        return {column + QStringLiteral(" >= 0"), {}};
    case MemberConsumptionPage::Kind::Returns:
        return {column + QStringLiteral(" < 0"), {}};
    case MemberConsumptionPage::Kind::All:
        break;
    }
    return {};
}

}

ConsumptionPeriodFilter::ConsumptionPeriodFilter(QWidget *parent) : PeriodFilter(consumptionNames(), period::Kind::All, parent)
{
    setYearSource([] { return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}}); });
}

MemberConsumptionPage::MemberConsumptionPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::MemberConsumptionPage>())
{
    ui->setupUi(this);
    // A chosen spec lists its codes and leaves the code box to the operator.
    ui->goodsFilter->cascade()->setSelectFirstCode(false);
    ui->splitterLists->setStretchFactor(0, 2);
    ui->splitterLists->setStretchFactor(1, 3);
}

MemberConsumptionPage::~MemberConsumptionPage() = default;

// Call it once, before pageShown: the handlers use m_window without a null check, and a second
// call would connect every button twice. Handlers that may touch the database are connected
// through datafailure::guarded; the plain connects only hide the panel or close the window.
void MemberConsumptionPage::attach(TFrmHYGL *window)
{
    m_window = window;
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, datafailure::guarded(m_window, handler));
    };
    on(ui->BTNXFALL, &QPushButton::clicked, [this] { BTNXFALLClick(); });
    on(ui->BTNCXXFALL, &QPushButton::clicked, [this] { BTNXFALLClick(); });
    on(ui->BTNDQHYXFJL, &QPushButton::clicked, [this] { BTNDQHYXFJLClick(); });
    on(ui->BTNDTXFJL, &QPushButton::clicked, [this] { BTNDTXFJLClick(); });
    on(ui->btnjfhzp, &QPushButton::clicked, [this] { btnjfhzpClick(); });
    on(ui->But_find1, &QPushButton::clicked, [this] { But_find1Click(); });
    connect(ui->blxfcxqx, &QPushButton::clicked, ui->Plxfcx, &QWidget::hide);
    for (QLineEdit *e : {ui->EDXFHYCODE, ui->EDDJH, ui->edbzcx})
        on(e, &QLineEdit::textChanged, [this] { EDXFHYCODEChange(); });
    on(ui->btnfinxfhy, &QPushButton::clicked, [this] { btnfinxfhyClick(); });
    on(ui->DBGridFB, &ListGrid::rowDoubleClicked, [this](int row) { DBGridFBDblClick(row); });
    on(ui->btxfprint, &QPushButton::clicked, [this] { btxfprintClick(); });
    on(ui->BTNZDJPRINT, &QPushButton::clicked, [this] { BTNZDJPRINTClick(); });
    on(ui->btxfexcel, &QPushButton::clicked, [this] { btxfexcelClick(); });
    on(ui->BTNZDJEXCEL, &QPushButton::clicked, [this] { BTNZDJEXCELClick(); });
    connect(ui->spSkinButton2, &QPushButton::clicked, window, &QDialog::reject);

    // The level commands of member management, offered on both lists.
    const std::pair<const char *, void (TFrmHYGL::*)()> levelCommands[] = {
        {"增加会员等级", &TFrmHYGL::BtnadddjClick}, {"修改会员等级", &TFrmHYGL::BtneditdjClick}, {"删除会员等级", &TFrmHYGL::BtndeldjClick}};
    for (const auto &[caption, handler] : levelCommands) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        // The init capture copies the member pointer, since the loop's structured binding ends
        // with the iteration while the action lives as long as the page. One action serves both
        // lists.
        on(action, &QAction::triggered, [window, handler = handler] { (window->*handler)(); });
        ui->DBGridFB->addAction(action);
        ui->DBGridEhXF->addAction(action);
    }
}

MemberConsumptionPage::Kind MemberConsumptionPage::kind() const
{
    if (ui->RBXFTH1->isChecked())
        return Kind::Sales;
    if (ui->RBXFTH2->isChecked())
        return Kind::Returns;
    return Kind::All;
}

void MemberConsumptionPage::pageShown() { BTNXFALLClick(); }

SqlCondition MemberConsumptionPage::ownRecords() const
{
    // Equality: an operator never sees another whose name contains his.
    if (!m_window->OwnRecordsOnly)
        return {};
    return SqlCondition::equals(QStringLiteral("出库人"), m_window->OperatorName);
}

void MemberConsumptionPage::showRecords(const SqlCondition &lines, const SqlCondition &bills, bool allQuery)
{
    ui->Plxfcx->hide();
    // A search by goods may have hidden the bills, so they are made visible again before loading.
    showBills(true);
    const SqlCondition own = ownRecords();
    loadLines(own & lines);
    loadBills(own & bills);
    ui->BTNXFALL->setFocus();
    // The note under the lists is needed only when foreign records are left out. allQuery changes
    // nothing but its wording; the rows depend on the conditions alone.
    if (!m_window->OwnRecordsOnly) {
        ui->LTS->clear();
        return;
    }
    const QString name = m_window->OperatorName;
    const QString start = QStringLiteral("本界面仅显示出库人:'") + name + QStringLiteral("'自己录入的出库记录，其他出库人录入的记录");
    ui->LTS->setText(allQuery ? QString(start + QStringLiteral("'") + name + QStringLiteral("'无权查看."))
                              : QString(start + QStringLiteral("无权查看.")));
}

void MemberConsumptionPage::BTNXFALLClick() { showRecords({}, {}, true); }

void MemberConsumptionPage::BTNDQHYXFJLClick()
{
    const QString card = m_window->CurrentCard;
    // With no current card the condition is empty, so the lists show the records of all members
    // instead of none.
    const SqlCondition member = card.isEmpty() ? SqlCondition() : SqlCondition::equals(QStringLiteral("会员卡号"), card);
    showRecords(member, member, false);
}

void MemberConsumptionPage::BTNDTXFJLClick()
{
    const SqlCondition today = period::DateRange::day(Clock::today()).condition(QStringLiteral("日期"));
    showRecords(today, today, false);
}

namespace {

// The lines' count and sums without the members' names: the same rows as long as no card is
// held by two members (whose lines the join doubles). Over all lines, a slice at a time.
ListModel::Totals lineTotals(const SqlCondition &condition)
{
    // With a card held by two members, a line of quantity 3 appears twice in the joined list and
    // adds 6, while the query without the join would count 3. Empty totals are handed over then,
    // so that the footer does not contradict the rows.
    if (memberops::someCardHeldTwice())
        return {};
    QString lines = LineColumns;
    // Both replaced texts must match LineColumns to the letter, because QString::replace does
    // nothing when it finds no match. The name stays as a NULL column, so the titles remain the
    // same and a condition naming it still resolves.
    lines.replace(QStringLiteral("h.PeoHYname AS 会员姓名"), QStringLiteral("NULL AS 会员姓名"));
    lines.replace(QStringLiteral(" LEFT JOIN HYXX h ON y.客户 = h.PeoHYcode"), QString());
    return ListModel::Totals::over(lines, QStringLiteral("ypck"), {QStringLiteral("数量"), QStringLiteral("合计")}, condition);
}

}

void MemberConsumptionPage::loadLines(const SqlCondition &condition)
{
    ListGrid *grid = ui->DBGridEhXF;
    // The totals are computed inside the guarded call too, since lineTotals asks the database
    // itself. After a failure the list is emptied, so rows of an earlier query cannot pass for the
    // result of this one.
    if (!datafailure::run([&] { grid->load(LineColumns + condition.whereClause() + QStringLiteral(" ORDER BY id DESC"), condition.values,
                                                    QStringList{QStringLiteral("数量"), QStringLiteral("合计")}, lineTotals(condition)); },
                          m_window)) {
        grid->clear();
        return;
    }
    grid->setColumnHidden(QStringLiteral("id"), true);
    grid->setColumnHidden(QStringLiteral("是否出库"), true);
    grid->setFooterText(grid->column(QStringLiteral("日期")), QStringLiteral("合计"));
    grid->setFooterSum(grid->column(QStringLiteral("数量")));
    grid->setFooterSum(grid->column(QStringLiteral("合计")));
    grid->fitColumns(); // whole dates, bill numbers and codes of the first screenful
}

void MemberConsumptionPage::loadBills(const SqlCondition &condition)
{
    ListGrid *grid = ui->DBGridFB;
    // Bills need no join, so their totals run over the very same SELECT and condition as the rows.
    // A failure here empties only the bills; the lines loaded before stay.
    if (!datafailure::run(
            [&] {
                grid->load(BillColumns + condition.whereClause() + QStringLiteral(" ORDER BY ID DESC, 单据号 DESC"), condition.values,
                           BillSums, ListModel::Totals::over(BillColumns, QStringLiteral("ypckfb"), BillSums, condition));
            },
            m_window)) {
        grid->clear();
        return;
    }
    for (const char *hidden : {"ID", "金额积分", "普通金额", "按件积分"})
        grid->setColumnHidden(QString::fromUtf8(hidden), true);
    grid->setFooterText(grid->column(QStringLiteral("日期")), QStringLiteral("合计"));
    for (const QString &summed : BillSums)
        grid->setFooterSum(grid->column(summed));
    grid->fitColumns();
}

void MemberConsumptionPage::showBills(bool shown)
{
    ui->billsArea->setVisible(shown);
}

// Categories and handlers are read again at each opening, so entries added meanwhile can be
// chosen. For an operator limited to his own records the handler box is loaded with his name.
void MemberConsumptionPage::btnjfhzpClick()
{
    ui->goodsFilter->cascade()->fillCategories();
    if (m_window->OwnRecordsOnly)
        ui->Com_chr->reload(m_window->OperatorName, true);
    else {
        ui->Com_chr->reload();
        // Enabled explicitly, whatever state an earlier opening left the box in.
        ui->Com_chr->setEnabled(true);
    }
    ui->Plxfcx->show();
}

void MemberConsumptionPage::But_find1Click()
{
    // What goes into this condition is applied to both lists, so it may name only titles that
    // LineColumns and BillColumns share: 日期, 出库人, 会员卡号 and 单据号. Conditions on goods, sign and note
    // are added for one list alone.
    SqlCondition common = ui->timeFilter->condition(QStringLiteral("日期"));
    // For a limited operator the handler box is ignored and his name must match exactly; otherwise
    // the typed text needs only to be contained.
    common &= m_window->OwnRecordsOnly ? ownRecords() : SqlCondition::containsIfGiven(QStringLiteral("出库人"), ui->Com_chr->currentText());
    common &= SqlCondition::containsIfGiven(QStringLiteral("会员卡号"), ui->EDXFHYCODE->text());
    common &= SqlCondition::containsIfGiven(QStringLiteral("单据号"), ui->EDDJH->text());

    const GoodsCascade *goods = ui->goodsFilter->cascade();
    loadLines(common & sign(QStringLiteral("数量"), kind()) & goods->condition());
    ui->Plxfcx->hide();
    // A goods condition does not apply to bills: they are shown only without one.
    const bool bills = goods->isEmpty();
    showBills(bills);
    // The note 备注 is a column of the bills only, so it narrows this list and not the lines. When
    // goods are chosen the hidden bills are not reloaded.
    if (bills)
        loadBills(common & sign(QStringLiteral("总金额"), kind()) & SqlCondition::containsIfGiven(QStringLiteral("备注"), ui->edbzcx->text()));
}

// Looks the name up for a complete card number only, although the search itself accepts a part of
// one. So typing 12 can show no name and still find the records of card 123. An empty box asks
// nothing and clears the name.
void MemberConsumptionPage::EDXFHYCODEChange()
{
    const QString card = ui->EDXFHYCODE->text().trimmed();
    QVariant name;
    if (!card.isEmpty())
        name = db::scalar(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {card});
    ui->EDXFHYNAME->setText(name.isValid() ? QStringLiteral("会员姓名：") + name.toString() : QString());
}

void MemberConsumptionPage::btnfinxfhyClick()
{
    // Setting the text emits textChanged, which brings the member's name up to date through
    // EDXFHYCODEChange. A cancelled choice leaves the box as it was.
    if (const auto card = TFrmfindhy::pickMember())
        ui->EDXFHYCODE->setText(*card);
}

void MemberConsumptionPage::DBGridFBDblClick(int row)
{
    const QString bill = ui->DBGridFB->value(row, QStringLiteral("单据号")).toString();
    // Only the lines are replaced, so another bill can be opened from the same list. The bill
    // number is the sole condition: the sales or returns choice of the last search does not apply,
    // and one bill can show both.
    loadLines(SqlCondition::equals(QStringLiteral("单据号"), bill));
}

void MemberConsumptionPage::btxfprintClick() { ui->DBGridEhXF->printPreview(QStringLiteral("会员消费清单")); }

void MemberConsumptionPage::BTNZDJPRINTClick() { ui->DBGridFB->printPreview(QStringLiteral("消费主单据")); }

void MemberConsumptionPage::btxfexcelClick() { TOLEExcel::exportGrid(*ui->DBGridEhXF, QStringLiteral("会员消费清单")); }

void MemberConsumptionPage::BTNZDJEXCELClick() { TOLEExcel::exportGrid(*ui->DBGridFB, QStringLiteral("消费主单据")); }
