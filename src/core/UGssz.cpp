#include "core/UGssz.h"

#include "platform/settings.h"
#include "widgets/instances.h"
#include "widgets/guard.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString Sys = QStringLiteral("Sys");


} // namespace

TFrmGSSZ &TFrmGSSZ::instance() { return instances::get<TFrmGSSZ>(); }

void TFrmGSSZ::resetInstance() { instances::drop<TFrmGSSZ>(); }

TFrmGSSZ::TFrmGSSZ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGSSZ"));
    setWindowTitle(QStringLiteral("打印信息设置"));
    edtop1 = new QLineEdit(this);
    edtop1->setObjectName(QStringLiteral("edtop1"));
    edtop2 = new QLineEdit(this);
    edtop2->setObjectName(QStringLiteral("edtop2"));
    edtop3 = new QLineEdit(this);
    edtop3->setObjectName(QStringLiteral("edtop3"));
    lbNote = new QLabel(QStringLiteral("提示：填写以上信息将会在打印中体现，若需在打印预览中自定义修改以上信息标题，则以上内容不填写。"), this);
    lbNote->setObjectName(QStringLiteral("lbNote"));
    lbNote->setWordWrap(true);
    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setDefault(true);
    spSkinButton11 = new QPushButton(QStringLiteral("取消"), this);
    spSkinButton11->setObjectName(QStringLiteral("spSkinButton11"));
    spSkinButton11->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("单位名称"), edtop1);
    form->addRow(QStringLiteral("单位电话"), edtop2);
    form->addRow(QStringLiteral("单位地址"), edtop3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(spSkinButton11);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbNote);
    layout->addLayout(buttons);
    resize(460, 200);

    connect(btn1, &QPushButton::clicked, this, guarded([this] { btn1Click(); }));
    connect(spSkinButton11, &QPushButton::clicked, this, guarded([this] { spSkinButton11Click(); }));
}

void TFrmGSSZ::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrmGSSZ::FormShow()
{
    const IniFile ini;
    edtop1->setText(ini.readString(Sys, QStringLiteral("top1"), edtop1->text()));
    edtop2->setText(ini.readString(Sys, QStringLiteral("top2"), edtop2->text()));
    edtop3->setText(ini.readString(Sys, QStringLiteral("top3"), edtop3->text()));
}

void TFrmGSSZ::btn1Click()
{
    IniFile ini;
    const bool all = !ini.existedAtOpen();
    const QList<QPair<QString, QLineEdit *>> keys = {
        {QStringLiteral("top1"), edtop1}, {QStringLiteral("top2"), edtop2}, {QStringLiteral("top3"), edtop3}};
    for (const auto &k : keys)
        if (all || ini.readString(Sys, k.first) != k.second->text())
            ini.writeString(Sys, k.first, k.second->text());
    ini.sync();
    accept();
}

void TFrmGSSZ::spSkinButton11Click() { reject(); }
