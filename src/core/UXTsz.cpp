#include "core/UXTsz.h"
#include "ui_UXTsz.h"

#include "platform/autostart.h"
#include "platform/settings.h"
#include "widgets/guard.h"
#include "widgets/instances.h"

#include <QCoreApplication>
#include <QShowEvent>

namespace {

const QString Sys = QStringLiteral("Sys");
const QString Key = QStringLiteral("RBKJZDYXSOFT");

}

TFrmXTSZ &TFrmXTSZ::instance() { return instances::get<TFrmXTSZ>(); }

TFrmXTSZ::TFrmXTSZ(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmXTSZ>())
{
    ui->setupUi(this);
    connect(ui->Btsure, &QPushButton::clicked, this, guarded([this] { BtsureClick(); }));
    connect(ui->Btclose, &QPushButton::clicked, this, guarded([this] { BtcloseClick(); }));
}

TFrmXTSZ::~TFrmXTSZ() = default;

void TFrmXTSZ::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFrmXTSZ::FormShow()
{
    const IniFile ini;
    const int item = ini.readInteger(Sys, Key, 0);
    (item == 1 ? ui->RBKJZDYXSOFT1 : ui->RBKJZDYXSOFT0)->setChecked(true);
    ui->Btsure->setFocus();
}

int TFrmXTSZ::chosenItem() const { return ui->RBKJZDYXSOFT1->isChecked() ? 1 : 0; }

void TFrmXTSZ::BtsureClick()
{
    const int item = chosenItem();
    IniFile ini;
    // The key is written when it changes, when the file is new, and when it is not there yet
    // (the first "确定" records the item shown by default).
    if (!ini.existedAtOpen() || !ini.hasKey(Sys, Key) || ini.readInteger(Sys, Key, 0) != item) {
        ini.writeInteger(Sys, Key, item);
        ini.sync();
    }
    // An autostart folder that cannot be written is passed over without a message.
    if (item == 0)
        autostart::enable(QCoreApplication::applicationFilePath());
    else
        autostart::disable();
    accept();
}

void TFrmXTSZ::BtcloseClick() { reject(); }
