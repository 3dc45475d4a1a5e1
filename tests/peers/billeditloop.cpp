// Edits the stored bills of the member "E01" in the program folder given, one after another,
// through the real member consumption window and checkout form (offscreen, "修改消费"), until
// it is killed: each edit adds, changes and deletes a few lines at random, then is saved in
// cash (its remark set to a text no other edit uses) or left.
// Writes "ready" once the database is open and the windows are made, and "saved" after each
// edit saved.
#include "answering.h"
#include "checkout/huiyuanxf.h"
#include "checkout/hyxfglxx.h"
#include "checkout/registration_consumption.h"
#include "checkout/uhyfukuan.h"
#include "platform/database.h"
#include "shopstart.h"
#include "ui_huiyuanxf.h"
#include "ui_hyxfglxx.h"
#include "ui_uhyfukuan.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <functional>
#include <unistd.h>

namespace {

void clickLine(TFrmhyxfglxx &f, int row)
{
    f.lineGrid().selectRow(row, false);
    f.DBGridEh2CellClick(row);
}

// A few line changes at random, then the save (most often) or leaving.
void workTheEdit(TFrmhyxfglxx &f, QRandomGenerator &random, int edit)
{
    const auto &u = f.form();
    const int changes = 1 + random.bounded(4);
    for (int i = 0; i < changes; ++i) {
        const int rows = f.lineGrid().rowCount();
        const QString quantity = QString::number(1 + random.bounded(5));
        switch (random.bounded(3)) {
        case 0:
            u.poscode->setEditText(random.bounded(2) ? QStringLiteral("J001") : QStringLiteral("K002"));
            u.possl->setText(quantity);
            u.ADDJL->click();
            break;
        case 1:
            if (rows > 0) {
                clickLine(f, random.bounded(rows));
                u.possl->setText(quantity);
                u.EDITJL->click();
            }
            break;
        default:
            if (rows > 1) {
                clickLine(f, random.bounded(rows));
                u.DELJL->click();
            }
            break;
        }
    }
    if (random.bounded(4) > 0) {
        u.sxfbz->setText(QStringLiteral("e%1-%2").arg(::getpid()).arg(edit));
        u.SBSure->click();
        shopstart::saved();
    }
    if (f.isVisible())
        u.But_cancel->click();
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    checkout::registerConsumptionWindows();
    QStringList bills;
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID FROM ypckfb WHERE 客户 = 'E01' ORDER BY ID"));
    while (q.next())
        bills << q.value(0).toString();

    QRandomGenerator random(quint32(::getpid()));
    int edit = 0;
    Answering answers;
    answers.work = [&](QDialog &d) {
        if (auto *w = qobject_cast<TFrmhyxfmain *>(&d)) {
            w->form().poskh->setText(QStringLiteral("E01"));
            w->poskhEnter();
            TFrmhyxfglxx::instance();
            TFrmhyfukuan::instance();
            shopstart::ready();
            for (;;) {
                w->SelectedBillId = bills.at(edit % bills.size());
                w->form().Btneditxf->setEnabled(true);
                w->form().Btneditxf->click();
                ++edit;
            }
        } else if (auto *f = qobject_cast<TFrmhyxfglxx *>(&d)) {
            workTheEdit(*f, random, edit);
        } else if (auto *p = qobject_cast<TFrmhyfukuan *>(&d)) {
            p->form().rbMethod0->click();
            p->form().SBSure->click();
        }
    };
    ui::setServices(&answers);
    TFrmhyxfmain &w = TFrmhyxfmain::instance();
    w.OperatorName = QStringLiteral("小王");
    w.showModal();
    return 3;
}
