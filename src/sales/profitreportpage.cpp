/*
 * Runs the customer profit or the staff performance page, one class for both, chosen by the
 * grouping. The query, all and month buttons end in runQuery, which turns the boxes into a query,
 * fills the master table, loads the list and remembers the query in m_last. Unfolding a row and
 * printing work from m_last, not from the boxes, so they match the list on screen even after the
 * boxes were edited. attach must come before any other call, since it supplies the controls and
 * connects them.
 */
#include "sales/profitreportpage.h"

#include "core/OLEExpExcel.h"
#include "core/Udjdy.h"
#include "core/tillwick.h"
#include "members/UfindHY.h"
#include "platform/database.h"
#include "platform/reportdata.h"
#include "sales/Ukcdd.h"
#include "sales/stockprofitpage.h"
#include "sales/pagekeys.h"
#include "widgets/goodscascade.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"
#include "widgets/rowdetail.h"
#include "widgets/staffcombo.h"
#include "widgets/uiservices.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSqlQuery>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");

}

ProfitReportPage::ProfitReportPage(TFrm_shopmanage &main, profitreport::GroupBy by, QWidget *parent)
    : QWidget(parent), m_main(main), m_by(by)
{
}

ProfitReportPage::~ProfitReportPage() = default;

ListGrid &ProfitReportPage::master() const { return *c.master; }
ListGrid &ProfitReportPage::detail() const { return *c.detail; }

void ProfitReportPage::attach(const Controls &controls)
{
    c = controls;
    m_goods = new GoodsCascade(c.category, c.name, c.spec, c.code, this);
    // The lists come from the purchase lines; a chosen category or name chooses nothing below
    // it, and with no spec chosen a name's codes of every spec are listed.
    m_goods->setFollowCode(false); // the code box has no lookup of its own here
    m_goods->setListTable(QStringLiteral("ypRk"));
    m_goods->setCodesOfAnySpec(true);
    c.detailPanel->hide();
    m_rows = new RowDetail(c.master, c.detailPanel, 220);
    // Detail lines are read only now, for the one row being opened.
    connect(m_rows, &RowDetail::unfolding, this, guarded([this](int row) { openDetail(row); }));

    const auto on = [this](QPushButton *b, auto handler) { connect(b, &QPushButton::clicked, this, guarded(handler)); };
    on(c.find, [this] { findClick(); });
    on(c.all, [this] { allClick(); });
    on(c.month, [this] { monthClick(); });
    on(c.excel, [this] { exportClick(); });
    on(c.print, [this] { printClick(); });
    on(c.panelQuery, [this] { queryClick(); });
    on(c.panelAll, [this] { allClick(); });
    on(c.panelMonth, [this] { monthClick(); });
    on(c.panelCancel, [this] { cancelClick(); });
    if (c.findMember)
        on(c.findMember, [this] { findMemberClick(); });
    connect(c.card, &QComboBox::editTextChanged, this, guarded([this] { cardChange(); }));

    // Key presses arrive at the focused child, so each one needs the filter. Runs last: widgets
    // created afterwards would not be covered.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void ProfitReportPage::openReport()
{
    m_main.PurchaseMode = 0;
    m_main.SalesMode = 0;
    // Checked before the page is brought forward, so without the right neither the page nor
    // earlier figures come up.
    if (!m_main.CanViewProfit) {
        ui::showMessage(NoRight);
        return;
    }
    m_main.setActivePage(parentWidget());
    c.card->setEditText(QString());
    c.handler->setEditText(QString());
    monthClick();
}

void ProfitReportPage::pageShown() { guard::run([this] { m_main.clearcolumns(); }); }

void ProfitReportPage::findClick()
{
    // Leaves an open panel alone, so texts already typed in it are not cleared. isHidden tells the
    // panel's own state even while the page is not on screen.
    if (!c.findPanel->isHidden())
        return;
    m_goods->fillCategories(QStringLiteral("yprk"));
    if (m_by == profitreport::GroupBy::Staff) {
        // Customers and partners with sales, as the page offers them.
        QStringList customers;
        // UNION also removes codes that both tables hold, so each customer is listed once.
        QSqlQuery q = db::exec(QStringLiteral("SELECT peocode FROM khghs WHERE peotype = '1' UNION SELECT 客户 FROM ypck WHERE 是否出库 <> 0 "
                                              "AND 客户 IS NOT NULL GROUP BY 客户"));
        while (q.next())
            customers << q.value(0).toString();
        c.card->clear();
        c.card->addItems(customers);
    }
    // Set after the list is filled, because adding items to an empty combo box selects the first
    // one.
    c.card->setEditText(QString());
    c.handler->reload();
    c.handler->setEditText(QString());
    c.findPanel->show();
    c.panelQuery->setFocus();
}

void ProfitReportPage::cancelClick()
{
    c.findPanel->hide();
    c.find->setFocus();
}

void ProfitReportPage::queryClick() { runQuery(false); }

void ProfitReportPage::allClick()
{
    TFrmKCDD::around([this] {
        c.period->setKind(period::Kind::All);
        runQuery(true);
    });
}

void ProfitReportPage::monthClick()
{
    c.period->setKind(period::Kind::Month);
    runQuery(true);
}

void ProfitReportPage::runQuery(bool allPersons)
{
    // A typed month or year that is no number stops here and the last result stays.
    profitreport::Query q;
    q.by = m_by;
    q.period = c.period->range();
    const QString caption = periodCaption(*c.period);
    q.category = m_goods->category();
    q.name = m_goods->name();
    q.spec = m_goods->spec();
    q.code = m_goods->code();
    // The all and month buttons pass true: texts in the card and handler boxes are then ignored,
    // though the goods boxes still limit the rows.
    if (!allPersons) {
        q.card = c.card->currentText().trimmed();
        // A shown member name means the typed card is a known one, so it is matched whole. With
        // member 10 on file, 10 finds only that card; otherwise it also finds 100 and 210.
        q.exactCard = c.cardName && !c.cardName->text().isEmpty();
        q.handler = c.handler->currentText().trimmed();
    }
    m_rows->expand(-1);
    profitreport::fillMaster(q);
    // Only after the fill succeeded; when it throws, m_last still describes the rows in the list.
    m_last = q;
    m_periodCaption = caption;
    m_main.PeriodCaption = caption;
    c.master->load(profitreport::masterStatement(m_by));
    c.detail->clear();

    // Each part goes in front, so with both given the handler leads: 出货人:乙客户:甲, then the period
    // and the report name.
    QString title = caption + (m_by == profitreport::GroupBy::Customer ? QStringLiteral("会员利润") : QStringLiteral("员工销售业绩(利润)"));
    if (!q.card.isEmpty())
        title = QStringLiteral("客户:") + q.card + title;
    if (!q.handler.isEmpty())
        title = QStringLiteral("出货人:") + q.handler + title;
    c.caption->setText(title);
    presentMaster();
    c.findPanel->hide();
    if (isEnabled())
        c.master->setFocus();
}

void ProfitReportPage::presentMaster()
{
    ListGrid &g = *c.master;
    const bool customer = m_by == profitreport::GroupBy::Customer;
    const QString profit = customer ? QStringLiteral("客户利润") : QStringLiteral("员工利润");
    // Columns are found by name because their positions differ: the customer list has the member's
    // name before the figures, the staff list has its name column last.
    for (const char *f : {"销售数量合计", "销售金额合计", "销售成本"})
        g.setTitle(g.column(QString::fromUtf8(f)), m_periodCaption + QString::fromUtf8(f));
    g.setTitle(g.column(profit), m_periodCaption + (customer ? QStringLiteral("客户利润") : QStringLiteral("员工业绩(利润)")));
    g.setDisplayFormat(g.column(QStringLiteral("销售成本")), QStringLiteral("#0.##"));
    g.setDisplayFormat(g.column(profit), QStringLiteral("#0.##"));
    if (g.hasRows()) {
        g.setFooterText(0, QStringLiteral("合计"));
        for (const QString &f : {QStringLiteral("销售数量合计"), QStringLiteral("销售金额合计")})
            g.setFooterSum(g.column(f));
        g.setFooterSum(g.column(QStringLiteral("销售成本")), QStringLiteral("#0.##"));
        g.setFooterSum(g.column(profit), QStringLiteral("#0.##"));
        g.setSortMarker(g.column(profit), Qt::DescendingOrder);
    }
    g.fitColumns();
}

void ProfitReportPage::openDetail(int row)
{
    ListGrid &g = *c.detail;
    // Passed on as read, since the detail condition can match a null key too.
    const QVariant key = c.master->value(row, profitreport::keyColumn(m_by));
    QVariantList values;
    const QString sql = profitreport::detailStatement(m_last, key, values);
    g.load(sql, values);
    g.setDisplayFormat(g.column(QStringLiteral("销售成本")), QStringLiteral("#0.##"));
    g.setDisplayFormat(g.column(QStringLiteral("利润")), QStringLiteral("#0.##"));
    if (g.hasRows()) {
        g.setFooterText(0, QStringLiteral("合计"));
        for (const char *f : {"出货数量", "出货合计"})
            g.setFooterSum(g.column(QString::fromUtf8(f)));
        if (m_by == profitreport::GroupBy::Customer)
            g.setFooterSum(g.column(QStringLiteral("出货单价")));
        g.setFooterSum(g.column(QStringLiteral("销售成本")), QStringLiteral("#0.##"));
        g.setFooterSum(g.column(QStringLiteral("利润")), QStringLiteral("#0.##"));
        // The statement already sorts by date, newest first; this marks that order in the list.
        g.setSortMarker(g.column(QStringLiteral("出货日期")), Qt::DescendingOrder);
    }
    g.fitColumns();
}

void ProfitReportPage::cardChange()
{
    if (!c.cardName)
        return;
    // Runs at every change of the text. The label stays empty when no member has exactly this
    // card, and runQuery then searches by part of the card.
    const QString card = c.card->currentText().trimmed();
    QVariant name;
    if (!card.isEmpty())
        name = db::scalar(QStringLiteral("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = ?"), {card});
    c.cardName->setText(name.isValid() ? QStringLiteral("会员姓名：") + name.toString() : QString());
}

void ProfitReportPage::findMemberClick()
{
    // Setting a different text also fires editTextChanged, so cardChange shows the member's name.
    // With nobody picked the box keeps its text.
    if (const auto card = TFrmfindhy::pickMember())
        c.card->setEditText(*card);
}

QString ProfitReportPage::reportTitle() const { return c.caption->text(); }

void ProfitReportPage::exportClick()
{
    if (m_main.NoExcelExport) {
        ui::showMessage(NoRight);
        return;
    }
    TOLEExcel::exportGrid(*c.master, reportTitle());
}

void ProfitReportPage::printClick()
{
    const bool customer = m_by == profitreport::GroupBy::Customer;
    QVariantList values;
    // Details of every master row in one statement, costed from the table the last fill left.
    const QString details = profitreport::allDetailStatement(m_last, values);
    Tfpreview &host = fpreview();
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    // Read from the stored master table, so nothing is summed again and the order is that of the
    // list's statement.
    host.RMDBDataSet1 = report::DataSet::fromSql(profitreport::masterStatement(m_by));
    host.RMDBDataSet2 = report::DataSet::fromSql(details, values);
    // Each grouping has its own report layout; if it cannot be loaded, nothing is shown.
    if (!host.LoadReport(host.RMReport1, customer ? QStringLiteral("KHLR.chm") : QStringLiteral("YGLR.chm")))
        return;
    host.FillReportHeader(host.RMReport1, reportTitle(), m_main.OperatorName);
    host.ShowReport(host.RMReport1);
}

bool ProfitReportPage::handleKey(int key, bool inFindPanel)
{
    // The key counts as taken even when the button is disabled or hidden, so it does not reach the
    // focused widget.
    auto press = [](QPushButton *b) {
        if (b->isEnabled() && !b->isHidden())
            b->click();
        return true;
    };
    // While the focus is in the panel, F5, F6 and F7 press the panel's buttons instead of the
    // page's, and only here does Esc do anything.
    if (inFindPanel) {
        switch (key) {
        case Qt::Key_F5:
            return press(c.panelQuery);
        case Qt::Key_F6:
            return press(c.panelAll);
        case Qt::Key_F7:
            return press(c.panelMonth);
        case Qt::Key_Escape:
            return press(c.panelCancel);
        default:
            return false;
        }
    }
    switch (key) {
    // F2 to F4 and F10 are passed to the main window by name, not handled on the page.
    case Qt::Key_F2:
        m_main.trigger(QStringLiteral("SBKCLRClick"));
        return true;
    case Qt::Key_F3:
        m_main.trigger(QStringLiteral("MenuKHLRClick"));
        return true;
    case Qt::Key_F4:
        m_main.trigger(QStringLiteral("MenuYGLRClick"));
        return true;
    case Qt::Key_F5:
        return press(c.find);
    case Qt::Key_F6:
        return press(c.all);
    case Qt::Key_F7:
        return press(c.month);
    case Qt::Key_F8:
        return press(c.excel);
    case Qt::Key_F9:
        return press(c.print);
    case Qt::Key_F10:
        m_main.trigger(QStringLiteral("BTYGTCClick"));
        return true;
    default:
        return false;
    }
}

bool ProfitReportPage::eventFilter(QObject *watched, QEvent *event)
{
    if (pagekeys::take(watched, event, c.findPanel, [this](int k, bool inPanel) { return handleKey(k, inPanel); }))
        return true;
    return QWidget::eventFilter(watched, event);
}
