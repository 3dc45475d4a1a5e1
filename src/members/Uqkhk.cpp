// The member debt and repayment records "欠款还款": the window and its debt tab.
#include "members/Uqkhk.h"

#include "ui_Uqkhk.h"

#include "core/OLEExpExcel.h"
#include "members/UfindHY.h"
#include "members/datafailure.h"
#include "platform/database.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"
#include "widgets/uiservices.h"

#include <QItemSelectionModel>
#include <QShowEvent>
#include <QSqlQuery>

namespace {

// Puts the controls of a group made after the form into the tab order right after `before`.
void tabAfter(QWidget *before, QWidget *group)
{
    // Collected before anything is moved, because setTabOrder rearranges the very chain this loop
    // follows. The walk ends at the first widget outside the group or on coming round to the group
    // itself.
    QList<QWidget *> inside;
    for (QWidget *w = group->nextInFocusChain(); w != group && group->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            inside << w;
    // Moving `before` along keeps the group's own order: with B in front and x, y inside, the
    // result is B, x, y. With `before` left at B it would be B, y, x.
    for (QWidget *w : inside) {
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

// Two period filters live in this window. The one on the records tab takes the default Names, so
// this one needs its own or both would carry the same names.
PeriodFilter::Names debtPanelNames()
{
    PeriodFilter::Names n;
    n.kind = QStringLiteral("RB_SeltimeType1");
    n.prompt = QStringLiteral("LABQXZ1");
    n.day = QStringLiteral("com_selday1");
    n.monthOrYear = QStringLiteral("com_seltime1");
    n.yearPanel = QStringLiteral("xspansely1");
    n.year = QStringLiteral("xscbbcomyear1");
    n.rangePanel = QStringLiteral("PnlAsjdCx1");
    n.from = QStringLiteral("DateEditFrom1");
    n.to = QStringLiteral("DateEditTo1");
    return n;
}

}

QString TFrmqkhk::nameLabel(const QString &card)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {card});
    return q.next() ? QStringLiteral("会员姓名：") + q.value(0).toString() : QString();
}

TFrmqkhk::TFrmqkhk(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmqkhk>())
{
    ui->setupUi(this);
    ui->splitDebt->setStretchFactor(0, 3);
    ui->splitDebt->setStretchFactor(1, 2);
    ui->splitRecords->setStretchFactor(0, 3);
    ui->splitRecords->setStretchFactor(1, 2);

    RB_SeltimeType1 = new PeriodFilter(debtPanelNames(), period::Kind::All, ui->plqkcx);
    ui->layoutDebtQuery->insertWidget(0, RB_SeltimeType1);
    tabAfter(ui->spSkinButton7, RB_SeltimeType1);
    RB_SeltimeType1->setYearSource([] { return period::yearsIn({{QStringLiteral("ypckfb"), QStringLiteral("日期")}}); });

    RB_SeltimeType = new PeriodFilter(PeriodFilter::Names(), period::Kind::All, ui->plhkjl);
    ui->layoutRecordQuery->insertWidget(0, RB_SeltimeType);
    tabAfter(ui->spSkinButton2, RB_SeltimeType);
    RB_SeltimeType->setYearSource([] { return period::yearsIn({{QStringLiteral("hkjl"), QStringLiteral("HKRQ")}}); });

    // Each switch of tab reloads the tab being entered. Changes before the window is visible are
    // ignored, since FormShow does the first load.
    connect(ui->pgqkhk, &QTabWidget::currentChanged, this, datafailure::guarded(this, [this](int index) {
                if (!isVisible())
                    return;
                if (ui->pgqkhk->widget(index) == ui->spSkinTabSheet1)
                    btqbhyqkClick();
                else
                    spSkinTabSheet2Show();
            }));
    connectDebts();
    connectRecords();
}

TFrmqkhk::~TFrmqkhk() = default;

TFrmqkhk &TFrmqkhk::instance() { return instances::get<TFrmqkhk>(); }

int TFrmqkhk::openForMember(const QString &card, const QString &operatorName, bool lockHandler, bool noEditDelete)
{
    // The fields are filled before runModal because showing the window already loads the first
    // list.
    TFrmqkhk &w = instance();
    w.MemberCard = card;
    w.OperatorName = operatorName;
    w.LockHandler = lockHandler;
    w.NoEditDelete = noEditDelete;
    w.showMemberButtons(true);
    return ui::runModal(w);
}

int TFrmqkhk::openForAll(const QString &operatorName, bool lockHandler, bool noEditDelete)
{
    // MemberCard is not touched here; hiding the member buttons is what keeps btdqhyqkClick out of
    // the operator's reach.
    TFrmqkhk &w = instance();
    w.OperatorName = operatorName;
    w.LockHandler = lockHandler;
    w.NoEditDelete = noEditDelete;
    w.showMemberButtons(false);
    return ui::runModal(w);
}

void TFrmqkhk::showMemberButtons(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->btdqhyqk, ui->BTNDQHYHKJL, ui->cButton_in, ui->BTNSCHKJL})
        w->setVisible(shown);
}

void TFrmqkhk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event; running FormShow then would jump back
    // to the debt tab and replace the list the operator had filtered.
    if (!event->spontaneous())
        datafailure::runGuarded(this, [this] { FormShow(); });
}

void TFrmqkhk::FormShow()
{
    {
        // The window already counts as visible inside showEvent, so without the blocker a return
        // from the records tab would load the bills twice, through currentChanged and again below.
        const QSignalBlocker block(ui->pgqkhk);
        ui->pgqkhk->setCurrentWidget(ui->spSkinTabSheet1);
    }
    ui->plhkjl->hide();
    // All members' bills come first even when the window was opened for one member; btdqhyqkClick
    // narrows them to MemberCard.
    btqbhyqkClick();
}

// ---- debts -----------------------------------------------------------------------------

void TFrmqkhk::connectDebts()
{
    connect(ui->btqbhyqk, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btqbhyqkClick(); }));
    connect(ui->spSkinButton4, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btqbhyqkClick(); }));
    connect(ui->btdqhyqk, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btdqhyqkClick(); }));
    connect(ui->btnqkcx, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btnqkcxClick(); }));
    connect(ui->edhykh1, &QLineEdit::textChanged, this, datafailure::guarded(this, [this] { edhykh1Change(); }));
    connect(ui->btnfindhy1, &QPushButton::clicked, this, datafailure::guarded(this, [this] {
                if (const auto card = TFrmfindhy::pickMember())
                    ui->edhykh1->setText(*card);
            }));
    connect(ui->But_find1, &QPushButton::clicked, this, datafailure::guarded(this, [this] { But_find1Click(); }));
    connect(ui->spSkinButton1, &QPushButton::clicked, ui->plqkcx, &QWidget::hide);
    // Both signals are needed: the arrow keys change the row without a click, and a click on the
    // row that is already current changes no row.
    connect(ui->DBGridEh1, &ListGrid::rowClicked, this, datafailure::guarded(this, [this](int row) { DBGridEh1CellClick(row); }));
    // Tied to the selection model the grid has now. Giving the view another model would create a
    // new selection model, and this connection would stay with the old one.
    connect(ui->DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            datafailure::guarded(this, [this](const QModelIndex &current, const QModelIndex &) { loadLines(current.row()); }));
    connect(ui->btqkprint, &QPushButton::clicked, this, datafailure::guarded(this, [this] { btqkprintClick(); }));
    connect(ui->bthkexcel, &QPushButton::clicked, this, datafailure::guarded(this, [this] { bthkexcelClick(); }));
    connect(ui->spSkinButton7, &QPushButton::clicked, this, &QDialog::reject);
}

// The condition's values are the only bound ones, so they must match its placeholders in order,
// and its columns need the f. or m. prefix because the query joins two tables. The inner join
// leaves out bills whose customer has no HYXX row. Negative debts pass the <> 0 test and lower the
// footer: 80 and -30 add up to 50.
void TFrmqkhk::loadBills(const SqlCondition &condition)
{
    ListGrid *grid = ui->DBGridEh1;
    grid->load(QStringLiteral("SELECT f.ID AS ID, f.单据号 AS 单据号, f.客户 AS 会员卡号, m.PeoHYname AS 会员姓名, f.日期 AS 日期, "
                              "f.消费积分 AS 消费积分, f.总金额 AS 总金额, f.已付金额 AS 已付金额, f.欠款金额 AS 欠款金额, "
                              "f.出库人 AS 出库人, f.备注 AS 备注 FROM ypckfb f JOIN HYXX m ON m.PeoHYcode = f.客户 "
                              "WHERE f.欠款金额 <> 0") +
                   condition.andClause() + QStringLiteral(" ORDER BY f.ID DESC, f.单据号 DESC"),
               condition.values);
    grid->setColumnHidden(QStringLiteral("ID"), true);
    // Widths go by position in the SELECT, where 0 is the hidden ID; a column added or moved there
    // shifts these numbers.
    grid->setDefaultWidths({{1, 150}, {2, 100}, {3, 90}, {4, 100}, {5, 80}, {6, 90}, {7, 90}, {8, 90}, {9, 90}, {10, 160}});
    grid->applyDefaultWidths();
    for (const char *field : {"消费积分", "总金额", "已付金额", "欠款金额"})
        grid->setFooterSum(grid->column(QString::fromUtf8(field)));
    if (grid->hasRows())
        grid->selectRow(0, false);
    // An empty list passes -1, so the goods of a bill from the previous list do not stay below.
    loadLines(grid->hasRows() ? 0 : -1);
}

void TFrmqkhk::loadLines(int billRow)
{
    ListGrid *bills = ui->DBGridEh1;
    // The row is -1 when the grid has no current row, as after its model is reset. The query then
    // still runs, with an empty number, and replaces the lines shown.
    const QString billNo =
        billRow >= 0 && billRow < bills->rowCount() ? bills->value(billRow, QStringLiteral("单据号")).toString().trimmed() : QString();
    ListGrid *grid = ui->DBGridEh2;
    // Price after discount, quantity and total are shown without their sign, and the footer adds
    // what is shown: lines of 30 and -10 give 40, not 20. It can therefore differ from the bill's
    // own total above.
    grid->load(QStringLiteral("SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 出库单价 AS 单价, 折扣率, abs(折后单价) AS 折后单价, "
                              "abs(出库数量) AS 数量, abs(合计) AS 合计, 备注 FROM ypck WHERE 单据号 = ? ORDER BY ID DESC"),
               {billNo});
    grid->setColumnHidden(QStringLiteral("id"), true);
    grid->setDefaultWidths({{1, 90}, {2, 150}, {3, 100}, {4, 130}, {5, 70}, {6, 60}, {7, 70}, {8, 60}, {9, 80}, {10, 150}});
    grid->applyDefaultWidths();
    grid->setFooterText(grid->column(QStringLiteral("商品大类")), QStringLiteral("合计"));
    grid->setFooterSum(grid->column(QStringLiteral("数量")));
    grid->setFooterSum(grid->column(QStringLiteral("合计")));
}

void TFrmqkhk::btqbhyqkClick()
{
    ui->plqkcx->hide();
    loadBills({});
}

void TFrmqkhk::btdqhyqkClick()
{
    ui->plqkcx->hide();
    // With no member set the condition is empty and the list is the same as for btqbhyqkClick.
    loadBills(MemberCard.isEmpty() ? SqlCondition() : SqlCondition::equals(QStringLiteral("f.客户"), MemberCard));
}

void TFrmqkhk::btnqkcxClick()
{
    ui->plqkcx->show();
    ui->edhykh1->setFocus();
}

// The name needs the whole card, although the search below also accepts a part of it; an empty
// label does not mean the search will find nothing.
void TFrmqkhk::edhykh1Change() { ui->EDHYxm1->setText(nameLabel(ui->edhykh1->text().trimmed())); }

void TFrmqkhk::But_find1Click()
{
    // Period and card narrow the list together. An empty card box adds nothing, so the period
    // alone decides.
    SqlCondition condition = RB_SeltimeType1->condition(QStringLiteral("f.日期"));
    const QString card = ui->edhykh1->text().trimmed();
    if (!card.isEmpty()) {
        // Matches a part of the card: "12" also finds the bills of 8123, unlike the exact match in
        // btdqhyqkClick.
        condition &= SqlCondition::contains(QStringLiteral("f.客户"), card);
        MemberListMode = true;
    }
    loadBills(condition);
    // Hidden last, so if the load throws, the panel stays open with its entries for another try.
    ui->plqkcx->hide();
}

void TFrmqkhk::DBGridEh1CellClick(int row) { loadLines(row); }

void TFrmqkhk::btqkprintClick() { ui->DBGridEh1->printPreview(QStringLiteral("会员欠款记录")); }

void TFrmqkhk::bthkexcelClick() { TOLEExcel::exportDataSource(*ui->DBGridEh1->listModel(), QStringLiteral("还款记录")); }
