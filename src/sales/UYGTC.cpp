// The staff commission "员工提成": each handler's commission for a period, a rate applied to
// the handler's sales amount, profit or sold quantity.
#include "sales/UYGTC.h"

#include "ui_UYGTC.h"

#include "core/OLEExpExcel.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "sales/profitreport.h"
#include "sales/staffperformancepage.h"
#include "sales/stockprofitpage.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QRadioButton>

namespace {

const QString Sys = QStringLiteral("Sys");

}

// The starting kind is the month, until TFrmYGTC::FormShow puts the saved kind in its place.
CommissionPeriodFilter::CommissionPeriodFilter(QWidget *parent)
    : PeriodFilter(staffPeriodNames(QStringLiteral("RBYGTCSJD")), period::Kind::Month, parent)
{
    setYearSource(staffPeriodYears);
    // The captions stand in the order of period::Kind's numbers, 0 to 4: index 3 puts "按时间段提成" on
    // the button of Kind(3). Another order of the enum would mislabel the buttons, and the saved
    // number would then mean another period.
    const char *const captions[] = {"按日提成", "按月提成", "按年提成", "按时间段提成", "所有时间提成"};
    for (int k = 0; k < 5; ++k)
        button(period::Kind(k))->setText(QString::fromUtf8(captions[k]));
}

TFrmYGTC::TFrmYGTC(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmYGTC>())
{
    ui->setupUi(this);
    connect(ui->BTCSTC, &QPushButton::clicked, this, guarded([this] { BtsureClick(); }));
    connect(ui->EXCYGlr, &QPushButton::clicked, this, guarded([this] { EXCYGlrClick(); }));
    connect(ui->BTPrintYGLR, &QPushButton::clicked, this, guarded([this] { BTPrintYGLRClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
    // A click on a base or a new period kind only moves the focus on, to the rate box or to the
    // calculate button. The table keeps its old figures until BtsureClick runs.
    for (QRadioButton *b : {ui->RBYGTC0, ui->RBYGTC1, ui->RBYGTC2})
        connect(b, &QRadioButton::clicked, this, [this] { ui->EdYGTCBL->setFocus(); });
    connect(ui->timeFilter, &PeriodFilter::kindChanged, this, [this] { ui->BTCSTC->setFocus(); });
    // The filter goes on each child that exists by now, so the shortcut keys work whichever of
    // them has the focus. It has to follow setupUi, and a widget created later would need its own
    // installEventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TFrmYGTC::~TFrmYGTC() = default;

// Gives 0 for sales amount, 1 for profit, 2 for quantity, and 0 as well when no button is checked.
// The number is stored in the settings, passed to fillCommission and used as an index into the
// labels of present, so the three must keep the same order.
int TFrmYGTC::base() const { return ui->RBYGTC1->isChecked() ? 1 : ui->RBYGTC2->isChecked() ? 2 : 0; }

void TFrmYGTC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored.
    // Reloading the settings then would overwrite a rate typed but not yet applied.
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmYGTC::FormShow()
{
    IniFile ini;
    // A number other than 1 or 2 falls back to the sales amount, just as a missing setting does.
    const int b = ini.readInteger(Sys, QStringLiteral("RBYGTC"), 0);
    (b == 1 ? ui->RBYGTC1 : b == 2 ? ui->RBYGTC2 : ui->RBYGTC0)->setChecked(true);
    ui->EdYGTCBL->setText(ini.readString(Sys, QStringLiteral("EdYGTCBL"), QStringLiteral("0.05")));
    const int stored = ini.readInteger(Sys, QStringLiteral("RBYGTCSJD"), 1);
    // A stored number outside 0 to 4 becomes 1: a saved 7 opens the form with the kind numbered 1,
    // and BtsureClick then writes 1 back if the rate is valid.
    const period::Kind kind = period::Kind(stored >= 0 && stored <= 4 ? stored : 1);
    // The period's controls start afresh on every showing (this month, this year), also
    // when the saved kind is the one chosen last time.
    if (ui->timeFilter->kind() == kind)
        ui->timeFilter->reapply();
    else
        ui->timeFilter->setKind(kind);
    // The table is worked out at once from the restored choices. A saved rate that doesn't parse
    // therefore brings up its message on opening, and nothing is loaded.
    BtsureClick();
}

void TFrmYGTC::BtsureClick()
{
    // The rate is checked before anything is kept: a rate that is no number keeps the saved one.
    const QString rateText = ui->EdYGTCBL->text();
    const auto rate = Numbers::parse(rateText);
    if (!rate) {
        ui::showMessage(QStringLiteral("提成比例输入有误,应为数字！"), QString(), this);
        return;
    }
    IniFile ini;
    ini.writeIfChanged(Sys, QStringLiteral("RBYGTC"), QString::number(base()));
    // The text is kept as typed, not as the parsed number, so the box shows the same characters
    // next time.
    ini.writeIfChanged(Sys, QStringLiteral("EdYGTCBL"), rateText);
    ini.writeIfChanged(Sys, QStringLiteral("RBYGTCSJD"), QString::number(int(ui->timeFilter->kind())));
    ini.sync();

    const period::DateRange range = ui->timeFilter->range();
    const QString caption = periodCaption(*ui->timeFilter);
    // The commission table is filled first, because the grid's SELECT reads from it. Base and rate
    // go in here, so a change of either needs a new fill and not just a reload.
    profitreport::fillCommission(range, base(), *rate);
    ui->DBYGTC->load(QStringLiteral("SELECT * FROM ") + profitreport::commissionTable() + QStringLiteral(" ORDER BY 员工 DESC"));
    present(caption);
}

// Dresses the loaded grid: the period's caption goes in front of the titles, and the base's label
// into that of the commission column. Columns are looked up by field name, so load has to come
// first.
void TFrmYGTC::present(const QString &caption)
{
    ListGrid &g = *ui->DBYGTC;
    const char *const labels[] = {"按销售额", "按利润", "按销售数量"};
    ui->GBTCB->setTitle(caption + QStringLiteral("员工销售业绩提成表"));
    g.setTitle(g.column(QStringLiteral("销售数量合计")), caption + QStringLiteral("销售数量合计"));
    g.setTitle(g.column(QStringLiteral("销售金额合计")), caption + QStringLiteral("销售金额合计"));
    g.setTitle(g.column(QStringLiteral("员工利润")), caption + QStringLiteral("员工业绩(利润)"));
    g.setTitle(g.column(QStringLiteral("提成金额")), caption + QString::fromUtf8(labels[base()]) + QStringLiteral("提成金额"));
    // An empty result gets its titles but no total line, number formats or sort marker.
    if (g.hasRows()) {
        g.setFooterText(0, QStringLiteral("合计"));
        for (const char *f : {"销售数量合计", "销售金额合计", "员工利润", "提成金额"}) {
            g.setDisplayFormat(g.column(QString::fromUtf8(f)), QStringLiteral("#0.##"));
            g.setFooterSum(g.column(QString::fromUtf8(f)), QStringLiteral("#0.##"));
        }
        g.setSortMarker(g.column(QStringLiteral("员工利润")), Qt::DescendingOrder);
    }
    g.resizeColumnsToContents();
}

void TFrmYGTC::EXCYGlrClick()
{
    if (NoExcelExport) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), this);
        return;
    }
    // The group box title, set by present, serves as the heading of the export and of the print
    // preview, so both name the period last calculated, not one chosen since.
    TOLEExcel::exportGrid(*ui->DBYGTC, ui->GBTCB->title());
}

void TFrmYGTC::BTPrintYGLRClick() { ui->DBYGTC->printPreview(ui->GBTCB->title()); }

// Turns Enter, F8, F9 and Escape into clicks on the matching buttons, so a key takes the same path
// as the mouse, with the export permission check included. Returning true keeps the key from the
// focused widget; other keys pass through.
bool TFrmYGTC::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        QPushButton *b = k == Qt::Key_Return || k == Qt::Key_Enter ? ui->BTCSTC
            : k == Qt::Key_F8                                       ? ui->EXCYGlr
            : k == Qt::Key_F9                                       ? ui->BTPrintYGLR
            : k == Qt::Key_Escape                                   ? ui->spSkinButton2
                                                                    : nullptr;
        // A focused button takes Enter itself.
        if (b && !((k == Qt::Key_Return || k == Qt::Key_Enter) && qobject_cast<QPushButton *>(watched))) {
            b->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
