/*
 * Offers four periods as radio buttons and keeps the chosen index in the settings. The opener sets
 * ListKind before showing the dialog, because loading and saving both ask settingsKey() for the
 * key. FormShow checks the stored entry on each show; confirming writes it back, cancelling leaves
 * the settings alone.
 */
#include "checkout/UJMCSSZ.h"

#include "ui_UJMCSSZ.h"

#include "platform/settings.h"
#include "widgets/guard.h"
#include "widgets/instances.h"

#include <QRadioButton>
#include <QShowEvent>

namespace {
const QString Sys = QStringLiteral("Sys");
}

TFrmJMCSSZ::TFrmJMCSSZ(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmJMCSSZ>())
{
    ui->setupUi(this);
    connect(ui->BtnSure, &QPushButton::clicked, this, guarded([this] { BtnSureClick(); }));
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmJMCSSZ::~TFrmJMCSSZ() = default;

TFrmJMCSSZ &TFrmJMCSSZ::instance() { return instances::get<TFrmJMCSSZ>(); }

QString TFrmJMCSSZ::settingsKey() const { return ListKind == 1 ? QStringLiteral("CGJHJL") : QStringLiteral("XSCHJL"); }

void TFrmJMCSSZ::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window system sends spontaneous shows, for instance on restoring a minimised window;
    // reloading then would discard an unsaved choice.
    if (!event->spontaneous())
        FormShow();
}

void TFrmJMCSSZ::FormShow()
{
    const IniFile ini;
    QRadioButton *const entries[] = {ui->GPCSJL0, ui->GPCSJL1, ui->GPCSJL2, ui->GPCSJL3};
    const int stored = ini.readInteger(Sys, settingsKey(), 0);
    // A stored entry the dialog does not offer shows as "全部记录".
    entries[stored >= 0 && stored < 4 ? stored : 0]->setChecked(true);
    ui->BtnSure->setFocus();
}

int TFrmJMCSSZ::checkedEntry() const
{
    const QRadioButton *const entries[] = {ui->GPCSJL0, ui->GPCSJL1, ui->GPCSJL2, ui->GPCSJL3};
    for (int i = 0; i < 4; ++i)
        if (entries[i]->isChecked())
            return i;
    return 0;
}

void TFrmJMCSSZ::BtnSureClick()
{
    IniFile ini;
    const int chosen = checkedEntry();
    // The default -1 matches no entry, so a missing key gets written even when entry 0 is chosen.
    if (ini.readInteger(Sys, settingsKey(), -1) != chosen) {
        ini.writeInteger(Sys, settingsKey(), chosen);
        ini.sync();
    }
    accept();
}
