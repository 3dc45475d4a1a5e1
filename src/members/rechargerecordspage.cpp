/*
 * Lists the recharges of hycz in a grid and deletes the selected ones. Each query handler builds a
 * SqlCondition and hands it to load(), which fills the grid, its total and its footer. attach()
 * must come before the page is shown or used, because the handlers and load() reach the member
 * window through m_window. The delete button is off after each successful load until a row is
 * clicked, and a deletion ends in a fresh load of all records.
 */
#include "members/rechargerecordspage.h"

#include "ui_rechargerecordspage.h"

#include "core/OLEExpExcel.h"
#include "members/UHYGL.h"
#include "members/UfindHY.h"
#include "members/datafailure.h"
#include "platform/database.h"
#include "widgets/listgrid.h"
#include "widgets/listmodel.h"
#include "widgets/uiservices.h"

namespace {

// The outer SELECT lets the conditions and the sort use the plain column titles instead of c. and
// m. names. The LEFT JOIN keeps recharges whose card has no member row any more; their name is
// empty.
const QString RechargeColumns = QStringLiteral(
    "SELECT * FROM (SELECT c.ID AS ID, c.充值日期 AS 充值日期, c.会员卡号 AS 会员卡号, m.PeoHYname AS 会员姓名, "
    "c.充值金额 AS 充值金额, c.付款方式 AS 付款方式, c.经手人 AS 经手人, c.备注 AS 备注 "
    "FROM hycz c LEFT JOIN HYXX m ON c.会员卡号 = m.PeoHYcode)");

PeriodFilter::Names rechargeNames()
{
    PeriodFilter::Names names;
    names.kind = QStringLiteral("RB_SeltimeType");
    names.prompt = QStringLiteral("LABQXZ");
    names.day = QStringLiteral("com_selday");
    names.monthOrYear = QStringLiteral("com_seltime");
    names.yearPanel = QStringLiteral("xspansely");
    names.year = QStringLiteral("xscbbcomyear");
    names.rangePanel = QStringLiteral("PnlAsjdCxCH");
    names.from = QStringLiteral("DateEditFromCH");
    names.to = QStringLiteral("DateEditToCH");
    names.promptText = QStringLiteral("请选择");
    return names;
}

}

RechargePeriodFilter::RechargePeriodFilter(QWidget *parent) : PeriodFilter(rechargeNames(), period::Kind::All, parent)
{
    // Given as a function, so the years are read from the recharge dates when the filter asks for
    // them, not when the page is built.
    setYearSource([] { return period::yearsIn({{QStringLiteral("hycz"), QStringLiteral("充值日期")}}); });
}

RechargeRecordsPage::RechargeRecordsPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::RechargeRecordsPage>())
{
    ui->setupUi(this);
    // Nothing chosen gives an empty text, which btnczcxClick() takes as every payment method.
    ui->EDfkfs->setCurrentIndex(-1);
}

RechargeRecordsPage::~RechargeRecordsPage() = default;

// Call once: a second call would connect the buttons again and run each handler twice per click.
void RechargeRecordsPage::attach(TFrmHYGL *window)
{
    m_window = window;
    // Wraps a handler in datafailure::guarded with the member window. `this` is the context
    // object, so the connections end with the page.
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, datafailure::guarded(m_window, handler));
    };
    on(ui->BtnCZALL, &QPushButton::clicked, [this] { BtnCZALLClick(); });
    on(ui->BtnCZALLCX, &QPushButton::clicked, [this] { BtnCZALLClick(); });
    on(ui->BTNCZCXDK, &QPushButton::clicked, [this] { BTNCZCXDKClick(); });
    on(ui->btnczcx, &QPushButton::clicked, [this] { btnczcxClick(); });
    on(ui->btdqhyczjl, &QPushButton::clicked, [this] { btdqhyczjlClick(); });
    connect(ui->blczcxqx, &QPushButton::clicked, ui->plczcx, &QWidget::hide);
    on(ui->DBGridEhCZ, &ListGrid::rowClicked, [this](int row) { DBGridEhCZCellClick(row); });
    on(ui->Btndelcz, &QPushButton::clicked, [this] { BtndelczClick(); });
    on(ui->Btfindhy, &QPushButton::clicked, [this] { BtfindhyClick(); });
    on(ui->EDHYKH, &QLineEdit::textChanged, [this] { EDHYKHChange(); });
    on(ui->szprintbtn, &QPushButton::clicked, [this] { szprintbtnClick(); });
    on(ui->BTCZEXCEL, &QPushButton::clicked, [this] { BTCZEXCELClick(); });
    connect(ui->BTNCZCLOSE, &QPushButton::clicked, window, &QDialog::reject);
}

void RechargeRecordsPage::pageShown() { BtnCZALLClick(); }

void RechargeRecordsPage::load(const SqlCondition &condition)
{
    ListGrid *grid = ui->DBGridEhCZ;
    // The rows and the total get the same condition, so the footer sum belongs to the records
    // listed. If the load fails the grid is emptied, so that rows of an earlier query are not
    // taken for the answer to this one.
    if (!datafailure::run([&] { grid->load(RechargeColumns + condition.whereClause() + QStringLiteral(" ORDER BY ID DESC"), condition.values,
                                                    QStringList{QStringLiteral("充值金额")},
                                                    ListModel::Totals::over(RechargeColumns, QStringLiteral("hycz"), {QStringLiteral("充值金额")}, condition)); },
                          m_window)) {
        grid->clear();
        return;
    }
    grid->setColumnHidden(QStringLiteral("ID"), true);
    grid->setFooterText(grid->column(QStringLiteral("充值日期")), QStringLiteral("合计"));
    grid->setFooterSum(grid->column(QStringLiteral("充值金额")));
    grid->fitColumns();
    // The new rows have not been clicked yet; DBGridEhCZCellClick() turns the button on again.
    ui->Btndelcz->setEnabled(false);
}

// Clearing a filled card box fires EDHYKHChange(), which empties the member name as well. The time
// and the payment method keep their choice.
void RechargeRecordsPage::clearQuery()
{
    ui->EDHYKH->clear();
    ui->edbz->clear();
    ui->plczcx->hide();
}

void RechargeRecordsPage::BtnCZALLClick()
{
    clearQuery();
    load({});
    ui->BtnCZALL->setFocus();
}

void RechargeRecordsPage::BTNCZCXDKClick() { ui->plczcx->setVisible(!ui->plczcx->isVisible()); }

// The parts are joined with &=, so a record must meet them all. Card and note match on a part of
// the text, the payment method only as a whole: card “12” also finds “0123”. The boxes are read
// before clearQuery() empties them.
void RechargeRecordsPage::btnczcxClick()
{
    SqlCondition condition = ui->timeFilter->condition(QStringLiteral("充值日期"));
    condition &= SqlCondition::containsIfGiven(QStringLiteral("会员卡号"), ui->EDHYKH->text());
    const QString method = ui->EDfkfs->currentText().trimmed();
    if (!method.isEmpty())
        condition &= SqlCondition::equals(QStringLiteral("付款方式"), method);
    condition &= SqlCondition::containsIfGiven(QStringLiteral("备注"), ui->edbz->text());
    load(condition);
    clearQuery();
}

void RechargeRecordsPage::btdqhyczjlClick()
{
    // Without a current card the empty condition lists the recharges of everybody.
    const QString card = m_window->CurrentCard;
    load(card.isEmpty() ? SqlCondition() : SqlCondition::equals(QStringLiteral("会员卡号"), card));
    clearQuery();
}

void RechargeRecordsPage::DBGridEhCZCellClick(int row)
{
    // A row without an ID is no record; the current row and the delete button then stay as they
    // were.
    const QVariant id = ui->DBGridEhCZ->value(row, QStringLiteral("ID"));
    if (!id.isValid())
        return;
    m_window->CurrentRowId = id.toString();
    ui->Btndelcz->setEnabled(true);
}

void RechargeRecordsPage::BtndelczClick()
{
    if (!ui->Btndelcz->isEnabled())
        return;
    if (m_window->NoEditDelete) {
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), m_window);
        return;
    }
    // CurrentRowId only shows that a record was clicked. What is deleted are the rows selected in
    // the grid, collected below.
    if (m_window->CurrentRowId.isEmpty()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), m_window);
        return;
    }
    // One placeholder per ID keeps the statement and its values in step: three selected rows give
    // “?,?,?” and three bound IDs.
    QStringList marks;
    QVariantList ids;
    for (const QVariant &id : ui->DBGridEhCZ->selectedValues(QStringLiteral("ID")))
        if (id.isValid()) {
            marks << QStringLiteral("?");
            ids << id;
        }
    if (ids.isEmpty())
        return;
    // Recharge records are the shop's money history: a delete is confirmed, naming the count.
    if (!ui->DBGridEhCZ->confirmDelete())
        return;
    // False when the delete failed: the success message and the reload are then skipped, and the
    // grid keeps its rows and selection.
    const bool deleted = datafailure::run(
        [&] {
            db::Transaction tx;
            db::exec(QStringLiteral("DELETE FROM hycz WHERE ID IN (%1)").arg(marks.join(QLatin1Char(','))), ids);
            tx.commit();
        },
        m_window);
    if (!deleted)
        return;
    ui::showMessage(QStringLiteral("删除历史充值明细记录成功！"), QString(), m_window);
    // Shows all records, whatever query was on screen before, and turns the delete button off
    // through load().
    load({});
}

void RechargeRecordsPage::BtfindhyClick()
{
    // Setting the text fires EDHYKHChange(), which looks up the name. A dialog left without a
    // choice changes nothing.
    if (const auto card = TFrmfindhy::pickMember())
        ui->EDHYKH->setText(*card);
}

void RechargeRecordsPage::EDHYKHChange()
{
    const QString card = ui->EDHYKH->text().trimmed();
    // Stays invalid for an empty card, which skips the database and blanks the name label.
    QVariant name;
    if (!card.isEmpty())
        name = db::scalar(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {card});
    ui->EDHYXM->setText(name.isValid() ? QStringLiteral("会员姓名：") + name.toString() : QString());
}

void RechargeRecordsPage::szprintbtnClick() { ui->DBGridEhCZ->printPreview(QStringLiteral("会员储值清单")); }

void RechargeRecordsPage::BTCZEXCELClick() { TOLEExcel::exportGrid(*ui->DBGridEhCZ, QStringLiteral("会员储值清单")); }
