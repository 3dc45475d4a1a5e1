#include "messaging/Utx.h"
#include "ui_Utx.h"

#include "core/mainhooks.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QStandardItemModel>

namespace {

const QString ShowAtStart = QStringLiteral("启动时显示此提醒窗口");
const QString HideAtStart = QStringLiteral("启动时不显示此提醒窗口");

} // namespace

TFrmTX::TFrmTX(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmTX>())
{
    ui->setupUi(this);
    // The three tabs show one list, loaded for the tab shown.
    m_list = new QStandardItemModel(this);
    for (QTableView *grid : {ui->DBHY, ui->DBtx, ui->DBLS})
        grid->setModel(m_list);

    connect(ui->BISQdxs, &QCheckBox::toggled, this, [this](bool on) { ui->BISQdxs->setText(on ? ShowAtStart : HideAtStart); });
    connect(ui->SBOK, &QPushButton::clicked, this, guarded([this] {
        SBOKClick();
        accept();
    }));
    connect(ui->PCTX, &QTabWidget::currentChanged, this, guarded([this](int) {
        if (m_loading)
            return;
        if (ui->PCTX->currentWidget() == ui->tssjtx)
            tssjtxShow();
        else if (ui->PCTX->currentWidget() == ui->tssrtx)
            tssrtxShow();
        else
            m_list->clear(); // the lapsed-customer list comes with the full window
    }));
}

TFrmTX::~TFrmTX() = default;

void TFrmTX::done(int)
{
    // However it is closed, the window answers OK, so the timer always starts again.
    QDialog::done(QDialog::Accepted);
}

void TFrmTX::setTabShown(QWidget *tab, bool shown) { ui->PCTX->setTabVisible(ui->PCTX->indexOf(tab), shown); }

void TFrmTX::showReminders(const QList<reminders::Reminder> &rows)
{
    m_list->clear();
    m_list->setHorizontalHeaderLabels({QStringLiteral("提醒类型"), QStringLiteral("提醒时间"), QStringLiteral("提醒内容")});
    for (const reminders::Reminder &r : rows)
        m_list->appendRow({new QStandardItem(r.kind), new QStandardItem(r.time), new QStandardItem(r.content)});
    ui->DBtx->setColumnWidth(0, 60);
    ui->DBtx->setColumnWidth(1, 90);
    ui->DBtx->setColumnWidth(2, 280);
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
    ui->BISQdxs->setChecked(IniFile().readBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), true));
    ui->SBOK->setFocus();
    ui::runModal(*this);
}

void TFrmTX::showDue()
{
    // The rows just found stay in the list: switching tabs here must not reload it.
    m_loading = true;
    setTabShown(ui->tssrtx, false);
    setTabShown(ui->tssjtx, true);
    setTabShown(ui->tslstx, true);
    ui->PCTX->setCurrentWidget(ui->tssjtx);
    m_loading = false;
    present();
}

void TFrmTX::showAtStart()
{
    m_loading = true;
    setTabShown(ui->tssrtx, true);
    setTabShown(ui->tssjtx, true);
    setTabShown(ui->tslstx, true);
    ui->PCTX->setCurrentWidget(ui->tssjtx);
    m_loading = false;
    tssjtxShow();
    present();
}

void TFrmTX::showToday()
{
    m_loading = true;
    setTabShown(ui->tssrtx, true);
    setTabShown(ui->tssjtx, true);
    ui->PCTX->setCurrentWidget(ui->tssrtx);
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
        ini.writeIfChanged(QStringLiteral("Sys"), QStringLiteral("QDTX"), ui->BISQdxs->isChecked());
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
