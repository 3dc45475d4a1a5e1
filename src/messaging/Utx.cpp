#include "messaging/Utx.h"

#include "core/mainhooks.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString ShowAtStart = QStringLiteral("启动时显示此提醒窗口");
const QString HideAtStart = QStringLiteral("启动时不显示此提醒窗口");

QTableView *makeGrid(const QString &name, QWidget *tab, QStandardItemModel *model)
{
    auto *grid = new QTableView(tab);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    grid->verticalHeader()->hide();
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(grid);
    return grid;
}

}

TFrmTX::TFrmTX(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmTX"));
    setWindowTitle(QStringLiteral("今日提醒"));
    m_list = new QStandardItemModel(this);

    PCTX = new QTabWidget(this);
    PCTX->setObjectName(QStringLiteral("PCTX"));
    tssrtx = new QWidget;
    tssrtx->setObjectName(QStringLiteral("tssrtx"));
    tssjtx = new QWidget;
    tssjtx->setObjectName(QStringLiteral("tssjtx"));
    tslstx = new QWidget;
    tslstx->setObjectName(QStringLiteral("tslstx"));
    PCTX->addTab(tssrtx, QStringLiteral("生日提醒"));
    PCTX->addTab(tssjtx, QStringLiteral("事件提醒"));
    PCTX->addTab(tslstx, QStringLiteral("客户流失提醒"));
    DBHY = makeGrid(QStringLiteral("DBHY"), tssrtx, m_list);
    DBtx = makeGrid(QStringLiteral("DBtx"), tssjtx, m_list);
    DBLS = makeGrid(QStringLiteral("DBLS"), tslstx, m_list);

    BISQdxs = new QCheckBox(ShowAtStart, this);
    BISQdxs->setObjectName(QStringLiteral("BISQdxs"));
    SBOK = new QPushButton(QStringLiteral("确定(Enter)"), this);
    SBOK->setObjectName(QStringLiteral("SBOK"));
    SBOK->setDefault(true);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(BISQdxs);
    bottom->addStretch();
    bottom->addWidget(SBOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PCTX, 1);
    layout->addLayout(bottom);
    resize(640, 420);

    connect(BISQdxs, &QCheckBox::toggled, this, [this](bool on) { BISQdxs->setText(on ? ShowAtStart : HideAtStart); });
    connect(SBOK, &QPushButton::clicked, this, guarded([this] {
        SBOKClick();
        accept();
    }));
    connect(PCTX, &QTabWidget::currentChanged, this, guarded([this](int) {
        if (m_loading)
            return;
        if (PCTX->currentWidget() == tssjtx)
            tssjtxShow();
        else if (PCTX->currentWidget() == tssrtx)
            tssrtxShow();
        else
            m_list->clear(); // the lapsed-customer list comes with the full window
    }));
}

void TFrmTX::done(int)
{
    // However it is closed, the window answers OK, so the timer always starts again.
    QDialog::done(QDialog::Accepted);
}

void TFrmTX::setTabShown(QWidget *tab, bool shown) { PCTX->setTabVisible(PCTX->indexOf(tab), shown); }

void TFrmTX::showReminders(const QList<reminders::Reminder> &rows)
{
    m_list->clear();
    m_list->setHorizontalHeaderLabels({QStringLiteral("提醒类型"), QStringLiteral("提醒时间"), QStringLiteral("提醒内容")});
    for (const reminders::Reminder &r : rows)
        m_list->appendRow({new QStandardItem(r.kind), new QStandardItem(r.time), new QStandardItem(r.content)});
    DBtx->setColumnWidth(0, 60);
    DBtx->setColumnWidth(1, 90);
    DBtx->setColumnWidth(2, 280);
}

void TFrmTX::loadDue(const QList<reminders::Reminder> &due) { showReminders(due); }

void TFrmTX::tssjtxShow() { showReminders(reminders::eventsOf(Clock::today())); }

void TFrmTX::tssrtxShow()
{
    m_list->clear();
    m_list->setHorizontalHeaderLabels({QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("出生日期"),
                                       QStringLiteral("会员电话"), QStringLiteral("会员手机")});
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYcode, PeoHYname, PeoHYcsrq, PeoTel, Peomobil FROM HYXX "
                                          "WHERE PeoHYiscsrq <> 0 AND strftime('%m-%d', PeoHYcsrq) = ?"),
                           {Clock::today().toString(QStringLiteral("MM-dd"))});
    while (q.next()) {
        QList<QStandardItem *> row;
        for (int c = 0; c < 5; ++c)
            row << new QStandardItem(q.value(c).toString());
        m_list->appendRow(row);
    }
}

void TFrmTX::present()
{
    BISQdxs->setChecked(IniFile().readBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), true));
    SBOK->setFocus();
    ui::runModal(*this);
}

void TFrmTX::showDue()
{
    // The rows just found stay in the list: switching tabs here must not reload it.
    m_loading = true;
    setTabShown(tssrtx, false);
    setTabShown(tssjtx, true);
    setTabShown(tslstx, true);
    PCTX->setCurrentWidget(tssjtx);
    m_loading = false;
    present();
}

void TFrmTX::showAtStart()
{
    m_loading = true;
    setTabShown(tssrtx, true);
    setTabShown(tssjtx, true);
    setTabShown(tslstx, true);
    PCTX->setCurrentWidget(tssjtx);
    m_loading = false;
    tssjtxShow();
    present();
}

void TFrmTX::showToday()
{
    m_loading = true;
    setTabShown(tssrtx, true);
    setTabShown(tssjtx, true);
    PCTX->setCurrentWidget(tssrtx);
    m_loading = false;
    tssrtxShow();
    present();
}

void TFrmTX::SBOKClick()
{
    IniFile ini;
    if (!ini.existedAtOpen()) {
        ini.writeBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), true);
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("lstxmonth"), QStringLiteral("6"));
    } else {
        ini.writeIfChanged(QStringLiteral("Sys"), QStringLiteral("QDTX"), BISQdxs->isChecked());
    }
    ini.sync();
}

void messaging::registerWindows()
{
    mainhooks::setDueCheck([](const QDateTime &after, const QDateTime &upTo) {
        const QList<reminders::Reminder> due = reminders::dueBetween(after, upTo);
        if (due.isEmpty())
            return false;
        instances::get<TFrmTX>().loadDue(due);
        return true;
    });
    mainhooks::setAction(QStringLiteral("FrmTXDue"), [](TFrm_shopmanage &) { instances::get<TFrmTX>().showDue(); });
    mainhooks::setAction(QStringLiteral("FrmTXStart"), [](TFrm_shopmanage &) { instances::get<TFrmTX>().showAtStart(); });
    mainhooks::setAction(QStringLiteral("NJRTXClick"), [](TFrm_shopmanage &) { instances::get<TFrmTX>().showToday(); });
}
