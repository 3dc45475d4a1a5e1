/*
 * Runs a modal dialog with three lists whose contents come from the reminders statements or, for
 * events that fell due, from rows handed in by loadDue(). Each opening picks the visible tabs with
 * setTabs(), fills its list and ends in present(); showDue() alone fills nothing and relies on
 * loadDue() having run. Later tab clicks and month edits reload through the signal handlers, which
 * m_loading silences while the code itself changes the widgets. SBOKClick() stores the check box
 * and the month count, which the next opening reads back.
 */
#include "messaging/Utx.h"
#include "ui_Utx.h"

#include "core/OLEExpExcel.h"
#include "messaging/UQFDX.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

const QString ShowAtStart = QStringLiteral("启动时显示此提醒窗口");
const QString HideAtStart = QStringLiteral("启动时不显示此提醒窗口");
const QString DefaultMonths = QStringLiteral("6");
// Months back the lapsed list may reach (a hundred years).
constexpr int MaxMonths = 1200;

// Each list carries its footer row under its columns, as every list does; these lists sum
// nothing, so the row stays empty. Set after each load, which starts the columns afresh.
void footerRow(ListGrid *grid) { grid->setFooterText(0, QString()); }

} // namespace

TFrmTX::TFrmTX(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmTX>())
{
    ui->setupUi(this);
    // The box takes digits and a stop only; what it holds is checked again where it is used.
    ui->lstxmonth->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,6}")), this));
    textlimit::refusePastes(ui->lstxmonth->lineEdit(), QStringLiteral("月数应为0至%1之间的整数！").arg(MaxMonths));
    for (QObject *o : {static_cast<QObject *>(ui->DBHY), static_cast<QObject *>(ui->DBtx),
                       static_cast<QObject *>(ui->DBLS), static_cast<QObject *>(ui->BISQdxs)})
        o->installEventFilter(this);

    connect(ui->BISQdxs, &QCheckBox::toggled, this, [this](bool on) { ui->BISQdxs->setText(on ? ShowAtStart : HideAtStart); });
    connect(ui->SBOK, &QPushButton::clicked, this, guarded([this] {
        SBOKClick();
        accept();
    }));
    connect(ui->spSkinButton10, &QPushButton::clicked, this, guarded([this] { exportClick(); }));
    connect(ui->spSkinButton9, &QPushButton::clicked, this, guarded([this] { printClick(); }));
    connect(ui->BTdxqf, &QPushButton::clicked, this, guarded([this] { BTdxqfClick(); }));
    // The signal comes with each edit, so typing "12" loads for 1 and then for 12. An emptied box
    // is passed over, so that clearing it before typing a new number raises no message.
    connect(ui->lstxmonth, &QComboBox::currentTextChanged, this, guarded([this](const QString &text) {
        if (!m_loading && !text.trimmed().isEmpty())
            loadLapsed();
    }));
    connect(ui->PCTX, &QTabWidget::currentChanged, this, guarded([this](int) {
        if (m_loading)
            return;
        QWidget *tab = ui->PCTX->currentWidget();
        if (tab == ui->tssjtx)
            tssjtxShow();
        else if (tab == ui->tssrtx)
            tssrtxShow();
        else
            tslstxShow();
    }));
}

TFrmTX::~TFrmTX() = default;

// accept() and reject() both end in done(), so this one override also covers Escape and the close
// button.
void TFrmTX::done(int)
{
    // However it is closed, the window answers OK, so the timer always starts again.
    QDialog::done(QDialog::Accepted);
}

bool TFrmTX::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a list or on the check box keeps the choices without closing the window.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard::run([this] { SBOKClick(); });
            // Swallows the key. Passed on, an Enter the widget does not use would reach the
            // dialog, which answers it by pressing its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

ListGrid &TFrmTX::shownGrid() const
{
    QWidget *tab = ui->PCTX->currentWidget();
    return tab == ui->tssrtx ? *ui->DBHY : tab == ui->tssjtx ? *ui->DBtx : *ui->DBLS;
}

// The columns stand in the same order as in eventsStatement(), so both ways of filling this grid
// share headings and widths.
void TFrmTX::loadDue(const QList<reminders::Reminder> &due)
{
    QList<QVariantList> rows;
    for (const reminders::Reminder &r : due)
        rows.append({r.kind, r.time, r.content});
    ui->DBtx->setRows({QStringLiteral("提醒类型"), QStringLiteral("提醒时间"), QStringLiteral("提醒内容")}, rows);
    footerRow(ui->DBtx);
    ui->DBtx->fitColumns({{0, 60}, {1, 90}, {2, 280}});
}

// Replaces whatever the grid holds, including rows put there by loadDue(), with all events of
// today whatever their time of day.
void TFrmTX::tssjtxShow()
{
    ui->DBtx->load(reminders::eventsStatement(), reminders::eventsValues(Clock::today()));
    footerRow(ui->DBtx);
    ui->DBtx->fitColumns({{0, 60}, {1, 90}, {2, 280}});
    ui->SBOK->setFocus();
}

void TFrmTX::tssrtxShow()
{
    ui->DBHY->load(reminders::birthdaysStatement(), reminders::birthdaysValues(Clock::today()));
    footerRow(ui->DBHY);
}

// Takes the month count from the settings before loading. Without a settings file the box keeps
// its text, and an empty result falls back to DefaultMonths. The box is changed under m_loading
// because its change signal would otherwise run the query once more besides the call at the end.
void TFrmTX::tslstxShow()
{
    IniFile ini;
    if (ini.existedAtOpen()) {
        m_loading = true;
        ui->lstxmonth->setCurrentText(ini.readString(QStringLiteral("Sys"), QStringLiteral("lstxmonth"), DefaultMonths));
        m_loading = false;
    }
    if (ui->lstxmonth->currentText().trimmed().isEmpty()) {
        m_loading = true;
        ui->lstxmonth->setCurrentText(DefaultMonths);
        m_loading = false;
    }
    loadLapsed();
}

// The validator lets a stop through, so "1.5" gets this far and fails in toInt(). With 0 the
// cutoff is today, which lists everyone whose last purchase was before today. On a refused value
// the grid is emptied so that old rows do not stand beside a wrong month count.
bool TFrmTX::loadLapsed()
{
    bool ok = false;
    const int months = ui->lstxmonth->currentText().trimmed().toInt(&ok);
    if (!ok || months < 0 || months > MaxMonths) {
        ui->DBLS->clear();
        ui::showMessage(QStringLiteral("月数应为0至%1之间的整数！").arg(MaxMonths), QString(), this);
        return false;
    }
    ui->DBLS->load(reminders::lapsedStatement(), {reminders::dateText(reminders::lapsedCutoff(Clock::today(), months))});
    footerRow(ui->DBLS);
    ui->DBLS->fitColumns({{0, 60}, {1, 80}, {2, 60}, {3, 60}, {4, 60}, {5, 60}, {6, 60}, {7, 150}, {8, 130}});
    return true;
}

// Hiding the current tab or switching to another one emits currentChanged, which would load lists
// here; m_loading holds that back, so the caller has to load the shown list itself.
void TFrmTX::setTabs(bool birthdays, bool events, bool lapsed, QWidget *current)
{
    m_loading = true;
    ui->PCTX->setTabVisible(ui->PCTX->indexOf(ui->tssrtx), birthdays);
    ui->PCTX->setTabVisible(ui->PCTX->indexOf(ui->tssjtx), events);
    ui->PCTX->setTabVisible(ui->PCTX->indexOf(ui->tslstx), lapsed);
    ui->PCTX->setCurrentWidget(current);
    m_loading = false;
}

// The check box is read afresh at each opening, so a tick that was never stored does not carry
// over. A missing key counts as ticked.
void TFrmTX::present()
{
    ui->BISQdxs->setChecked(IniFile().readBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), true));
    ui->SBOK->setFocus();
    ui::runModal(*this);
}

// loadDue() must have filled this same window object first. The rows last until the operator
// leaves the events tab and comes back, when tssjtxShow() loads the whole day.
void TFrmTX::showDue()
{
    // The rows just found stay in the list: switching to the tab here must not reload it.
    setTabs(false, true, true, ui->tssjtx);
    present();
}

void TFrmTX::showAtStart()
{
    setTabs(true, true, true, ui->tslstx);
    tslstxShow();
    present();
}

void TFrmTX::showToday()
{
    setTabs(true, true, true, ui->tssrtx);
    tssrtxShow();
    present();
}

void TFrmTX::showLapsed()
{
    setTabs(false, false, true, ui->tslstx);
    tslstxShow();
    present();
}

void TFrmTX::SBOKClick()
{
    IniFile ini;
    // A new settings file takes the operator's choices as they are.
    ini.writeIfChanged(QStringLiteral("Sys"), QStringLiteral("QDTX"), ui->BISQdxs->isChecked());
    // An empty box leaves a stored count alone; only a new settings file gets the default then.
    // The text is stored as typed, since loadLapsed() checks the range whenever the count is used.
    const QString months = ui->lstxmonth->currentText().trimmed();
    if (!months.isEmpty())
        ini.writeIfChanged(QStringLiteral("Sys"), QStringLiteral("lstxmonth"), months);
    else if (!ini.existedAtOpen())
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("lstxmonth"), DefaultMonths);
    ini.sync();
}

void TFrmTX::exportClick() { TOLEExcel::exportGrid(shownGrid(), ui->PCTX->tabText(ui->PCTX->currentIndex())); }

void TFrmTX::printClick() { shownGrid().printPreview(ui->PCTX->tabText(ui->PCTX->currentIndex())); }

void TFrmTX::BTdxqfClick() { TFrmQFDX::open(this); }
