/*
 * Lets the operator choose one of six payment methods and stores its number in the settings. The
 * button group ties each radio button to its number, which FormShow uses to check the stored one
 * and btnSUREClick to save the new one. Another button opens the scan-to-pay dialog on top without
 * closing this one.
 */
#include "checkout/USZfkfs.h"

#include "payment/Uskpz.h"
#include "platform/settings.h"
#include "ui_USZfkfs.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QButtonGroup>
#include <QShowEvent>

namespace {

const QString Sys = QStringLiteral("Sys");
const QString Key = QStringLiteral("FKFS");

}

TFrmSZFKFS::TFrmSZFKFS(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmSZFKFS>())
{
    ui->setupUi(this);
    m_items = new QButtonGroup(this);
    const QList<QAbstractButton *> items = {ui->rbFkfs0, ui->rbFkfs1, ui->rbFkfs2, ui->rbFkfs3, ui->rbFkfs4, ui->rbFkfs5};
    // The position in the list becomes the stored number, so reordering the buttons would change
    // what existing settings mean.
    for (int i = 0; i < items.size(); ++i)
        m_items->addButton(items[i], i);
    connect(ui->btnSURE, &QPushButton::clicked, this, guarded([this] { btnSUREClick(); }));
    connect(ui->btnCLOSE, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btn2, &QPushButton::clicked, this, guarded([this] { btn2Click(); }));
}

TFrmSZFKFS::~TFrmSZFKFS() = default;

TFrmSZFKFS &TFrmSZFKFS::instance() { return instances::get<TFrmSZFKFS>(); }

int TFrmSZFKFS::itemIndex() const { return m_items->checkedId(); }

void TFrmSZFKFS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmSZFKFS::FormShow()
{
    int stored = IniFile().readInteger(Sys, Key, 0);
    // An unknown number such as 9 has no button, and the null pointer would be dereferenced below,
    // so it falls back to 0.
    if (!m_items->button(stored))
        stored = 0;
    m_items->button(stored)->setChecked(true);
}

void TFrmSZFKFS::btnSUREClick()
{
    const int chosen = itemIndex();
    // The group reports -1 when nothing is checked; that is not stored.
    if (chosen >= 0) {
        IniFile ini;
        ini.writeIfChanged(Sys, Key, QString::number(chosen));
        ini.sync();
    }
    accept();
}

void TFrmSZFKFS::btn2Click()
{
    ui::runModal(Tfrmskpz::instance());
}
