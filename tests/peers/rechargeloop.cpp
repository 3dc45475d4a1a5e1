// Takes stored-value recharges or adds members, one after another through the real dialogs
// (offscreen, every dialog answered with OK), in the program folder given, until it is killed:
//   rechargeloop <folder> recharge   recharges of 10.0001 on card "R01"
//   rechargeloop <folder> add        new members "N<n>" with a first stored value of 200,
//                                    introduced by "J01"
// Writes "ready" once the database is open and the dialogs are made, and "saved" after each
// recharge or add.
#include "answering.h"
#include "members/UHYXX.h"
#include "members/Uhyczkxf.h"
#include "members/memberops.h"
#include "platform/database.h"
#include "shopstart.h"
#include "ui_UHYXX.h"
#include "ui_Uhyczkxf.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv, 3))
        return failed;
    const QString mode = QString::fromLocal8Bit(argv[2]);
    int next = db::scalar(QStringLiteral("SELECT count(*) FROM HYXX WHERE PeoHYcode LIKE 'N%'")).toInt();
    QString card;
    Answering answers;
    answers.work = [&card](QDialog &d) {
        if (auto *e = qobject_cast<TFrmHYXX *>(&d)) {
            e->form().PeoHYcode->setText(card);
            e->form().PeoHYname->setText(QStringLiteral("新会员"));
            e->form().PeoHYczjE->setText(QStringLiteral("200"));
            e->form().jsrkh->setText(QStringLiteral("J01"));
            e->form().btnsave->click();
        } else if (auto *r = qobject_cast<TFrmhyczkxf *>(&d)) {
            r->form().SBSure->click();
        }
    };
    ui::setServices(&answers);
    // The dialogs are made before the first save, so the kills fall among the saves rather than
    // while a loaded machine is still building windows.
    TFrmHYXX::instance();
    TFrmhyczkxf::instance();
    shopstart::ready();
    for (;;) {
        if (mode == QLatin1String("add")) {
            card = QStringLiteral("N%1").arg(++next);
            memberops::AddMember({}, nullptr);
        } else {
            TFrmhyczkxf::Preset p;
            p.card = QStringLiteral("R01");
            p.amount = QStringLiteral("10.0001");
            TFrmhyczkxf::open(p);
        }
        shopstart::saved();
    }
}
