/*
 * Lists the points journal of the member shown in the main window and deletes entries from it. The
 * tab is built once into its page and reloads whenever the page's show handler runs, always for
 * the card the window shows at that moment. Clicking a row remembers its ID, which the deletion of
 * chosen rows requires. Both deletions check the right and the list first, then change the
 * database, forget the remembered ID and reload. Handlers run inside a guard that is given the
 * main window.
 */
#include "checkout/huiyuanxf_points.h"

#include "ui_huiyuanxf.h"
#include "ui_huiyuanxf_points.h"

#include "checkout/huiyuanxf.h"
#include "core/OLEExpExcel.h"
#include "members/datafailure.h"
#include "platform/database.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QMenu>

namespace {

const QString Title = QStringLiteral("积分来源构成");

}

PointsJournalTab::PointsJournalTab(TFrmhyxfmain &window, QWidget *parent)
    : QWidget(parent), m_window(window), ui(std::make_unique<Ui::PointsJournalTab>())
{
    ui->setupUi(this);
    // The button carries the menu and also reacts to its own click, which does the same as the
    // first menu entry.
    auto *menu = new QMenu(ui->BTNDELJFLY);
    menu->setObjectName(QStringLiteral("PopMenuJFLY"));
    menu->addAction(ui->MenuItem10);
    menu->addAction(ui->MenuItem11);
    ui->BTNDELJFLY->setMenu(menu);
    // Extended selection lets Ctrl and Shift mark several rows, which MenuItem10Click deletes
    // together.
    ui->Dgjfzc->setSelectionMode(QAbstractItemView::ExtendedSelection);

    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, datafailure::guarded(&m_window, handler));
    };
    on(ui->BTNDELJFLY, &QToolButton::clicked, [this] { MenuItem10Click(); });
    on(ui->MenuItem10, &QAction::triggered, [this] { MenuItem10Click(); });
    on(ui->MenuItem11, &QAction::triggered, [this] { MenuItem11Click(); });
    on(ui->Dgjfzc, &ListGrid::rowClicked, [this](int row) { DgjfzcCellClick(row); });
    on(ui->BTNexcelJFZC, &QPushButton::clicked, [this] { BTNexcelJFZCClick(); });
    on(ui->BTNprintJFZC, &QPushButton::clicked, [this] { BTNprintJFZCClick(); });
}

PointsJournalTab::~PointsJournalTab() = default;

void PointsJournalTab::build(TFrmhyxfmain &window, QWidget &page)
{
    // The page is the parent and so owns the tab; the show handler's captured pointer is good for
    // as long as the page keeps it. The page must already have a layout.
    auto *tab = new PointsJournalTab(window, &page);
    page.layout()->addWidget(tab);
    window.setTabShowHandler(&page, [tab] { tab->spSkinTabSheet4Show(); });
}

void PointsJournalTab::spSkinTabSheet4Show()
{
    const QString card = m_window.shownCard().trimmed();
    if (card.isEmpty()) {
        ui::showMessage(QStringLiteral("请先选择会员，再查看积分来源！"), QString(), &m_window);
        m_window.form().poskh->setFocus();
        return;
    }
    // Journal rows of a card without a member row are not listed.
    ListGrid *grid = ui->Dgjfzc;
    grid->load(QStringLiteral("SELECT j.ID AS ID, j.会员卡号 AS 会员卡号, h.PeoHYname AS 会员姓名, j.操作时间 AS 操作时间, "
                              "j.操作事件 AS 操作事件, j.操作后会员积分 AS 操作后会员积分, j.操作员 AS 操作员 "
                              "FROM JFZC j JOIN HYXX h ON h.PeoHYcode = j.会员卡号 WHERE j.会员卡号 = ? ORDER BY j.ID DESC"),
               {card});
    // The ID is loaded but hidden: the row click and the deletion read it from the grid.
    grid->setColumnHidden(QStringLiteral("ID"), true);
    grid->setDisplayFormat(grid->column(QStringLiteral("操作后会员积分")), ListModel::plainDigits());
    // The keys are column positions in the order of the SELECT, with the hidden ID at 0, so the
    // width 200 goes to column 4, 操作事件.
    grid->setDefaultWidths({{1, 80}, {2, 80}, {3, 80}, {4, 200}, {5, 80}, {6, 80}});
    grid->applyDefaultWidths();
}

void PointsJournalTab::DgjfzcCellClick(int row)
{
    // A row number outside the list leaves the remembered ID as it was.
    if (row >= 0 && row < ui->Dgjfzc->rowCount())
        SelectedJournalId = ui->Dgjfzc->value(row, QStringLiteral("ID")).toString();
}

void PointsJournalTab::MenuItem10Click()
{
    if (m_window.NoEditDelete) {
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), &m_window);
        return;
    }
    ListGrid *grid = ui->Dgjfzc;
    if (!grid->hasRows()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), &m_window);
        return;
    }
    // The remembered ID only shows that a row was clicked; what is deleted is the selection. With
    // three rows marked, all three go, whichever was clicked last.
    const QList<int> rows = grid->selectedRowNumbers();
    if (SelectedJournalId.isEmpty() || rows.isEmpty()) {
        ui::showMessage(QStringLiteral("请选中要删除的记录。"), QString(), &m_window);
        return;
    }
    const QVariantList ids = grid->listModel()->values(rows, grid->column(QStringLiteral("ID")));
    // One placeholder is made per ID, so three rows give IN (?,?,?). The list cannot be empty
    // here, because an empty selection was refused above.
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    if (!datafailure::run([&] { db::exec(QStringLiteral("DELETE FROM JFZC WHERE ID IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), ids); },
                          &m_window))
        return;
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), &m_window);
    // The remembered row no longer exists, so its ID is dropped before the reload; the next
    // deletion needs a new click.
    SelectedJournalId.clear();
    spSkinTabSheet4Show();
}

void PointsJournalTab::MenuItem11Click()
{
    if (m_window.NoEditDelete) {
        // Unlike the deletion of chosen rows, a refusal here also disables the button, and with it
        // the way to both menu entries.
        ui->BTNDELJFLY->setEnabled(false);
        ui::showMessage(QStringLiteral("您无此权限。"), QString(), &m_window);
        return;
    }
    if (!ui->Dgjfzc->hasRows()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), &m_window);
        return;
    }
    const QString card = m_window.shownCard();
    if (!ui::ask(QStringLiteral("您确定要删除会员") + card + QStringLiteral("的所有积分来源记录吗？"), QString(), &m_window))
        return;
    // This deletes by card and not by the IDs listed, so entries written since the list was loaded
    // go as well. A failure leaves the list and the remembered ID untouched.
    if (!datafailure::run([&] { db::exec(QStringLiteral("DELETE FROM JFZC WHERE 会员卡号 = ?"), {card.trimmed()}); }, &m_window))
        return;
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), &m_window);
    SelectedJournalId.clear();
    spSkinTabSheet4Show();
}

void PointsJournalTab::BTNexcelJFZCClick() { TOLEExcel::exportDataSource(*ui->Dgjfzc->listModel(), Title); }

void PointsJournalTab::BTNprintJFZCClick() { ui->Dgjfzc->printPreview(Title); }
