#include "payment/Uskpz.h"

#include "platform/settings.h"
#include "ui_Uskpz.h"
#include "widgets/guard.h"
#include "widgets/instances.h"

namespace {
const QString sys = QStringLiteral("Sys");
}

Tfrmskpz::Tfrmskpz(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmskpz>())
{
    ui->setupUi(this);
    connect(ui->btn1, &QPushButton::clicked, this, guarded([this] { btn1Click(); }));
    connect(ui->btn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmskpz::~Tfrmskpz() = default;

Tfrmskpz &Tfrmskpz::instance() { return instances::get<Tfrmskpz>(); }

void Tfrmskpz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guard::run([this] { FormShow(); });
}

void Tfrmskpz::FormShow()
{
    const IniFile ini;
    // A key not stored yet keeps what the field holds.
    ui->edtMchID->setText(ini.readString(sys, QStringLiteral("wxsk"), ui->edtMchID->text().trimmed()));
    ui->EDZFBtoken->setText(ini.readString(sys, QStringLiteral("zfbsk"), ui->EDZFBtoken->text().trimmed()));
    ui->edzfbid->setText(ini.readString(sys, QStringLiteral("zfbid"), ui->edzfbid->text().trimmed()));
    ui->ckyyts->setChecked(ini.readBool(sys, QStringLiteral("ckyyts"), false));
    ui->edtMchID->setFocus();
}

void Tfrmskpz::btn1Click()
{
    IniFile ini;
    // A file that does not exist yet gets every key; otherwise a key is written when it
    // differs from what is stored, an absent key counting as empty (or unticked).
    const bool all = !ini.existedAtOpen();
    const auto text = [&](const QString &key, const QString &value) {
        if (all || ini.readString(sys, key) != value)
            ini.writeString(sys, key, value);
    };
    text(QStringLiteral("wxsk"), ui->edtMchID->text().trimmed());
    text(QStringLiteral("zfbsk"), ui->EDZFBtoken->text().trimmed());
    text(QStringLiteral("zfbid"), ui->edzfbid->text().trimmed());
    const bool voice = ui->ckyyts->isChecked();
    if (all || ini.readBool(sys, QStringLiteral("ckyyts"), false) != voice)
        ini.writeBool(sys, QStringLiteral("ckyyts"), voice);
    ini.sync();
    accept();
}
