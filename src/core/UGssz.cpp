/*
 * Edits three shop texts kept under [Sys] in the settings file. Each showing loads them into the
 * edits through FormShow; confirming compares the edits with the file, writes what differs, syncs
 * and then accepts, while cancelling just rejects. The file is opened afresh for loading and for
 * saving, so no settings object is held between the two.
 */
#include "core/UGssz.h"
#include "ui_UGssz.h"

#include "platform/settings.h"
#include "widgets/guard.h"
#include "widgets/instances.h"

namespace {

const QString Sys = QStringLiteral("Sys");

} // namespace

TFrmGSSZ &TFrmGSSZ::instance() { return instances::get<TFrmGSSZ>(); }

void TFrmGSSZ::resetInstance() { instances::drop<TFrmGSSZ>(); }

TFrmGSSZ::TFrmGSSZ(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmGSSZ>())
{
    ui->setupUi(this);
    connect(ui->btn1, &QPushButton::clicked, this, guarded([this] { btn1Click(); }));
    connect(ui->spSkinButton11, &QPushButton::clicked, this, guarded([this] { spSkinButton11Click(); }));
}

TFrmGSSZ::~TFrmGSSZ() = default;

void TFrmGSSZ::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmGSSZ::FormShow()
{
    const IniFile ini;
    // The edit's present text is the default, so a key that is missing leaves the edit as it was.
    ui->edtop1->setText(ini.readString(Sys, QStringLiteral("top1"), ui->edtop1->text()));
    ui->edtop2->setText(ini.readString(Sys, QStringLiteral("top2"), ui->edtop2->text()));
    ui->edtop3->setText(ini.readString(Sys, QStringLiteral("top3"), ui->edtop3->text()));
}

void TFrmGSSZ::btn1Click()
{
    IniFile ini;
    const bool all = !ini.existedAtOpen();
    const QList<QPair<QString, QLineEdit *>> keys = {
        {QStringLiteral("top1"), ui->edtop1}, {QStringLiteral("top2"), ui->edtop2}, {QStringLiteral("top3"), ui->edtop3}};
    for (const auto &k : keys)
        if (all || ini.readString(Sys, k.first) != k.second->text())
            ini.writeString(Sys, k.first, k.second->text());
    ini.sync();
    accept();
}

void TFrmGSSZ::spSkinButton11Click() { reject(); }
