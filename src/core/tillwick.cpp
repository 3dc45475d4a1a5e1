#include "core/tillwick.h"

#include "core/startup.h"
#include "platform/singleinstance.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

TFrm_shopmanage::TFrm_shopmanage(const QString &loginId, QWidget *parent) : QMainWindow(parent), LoginId(loginId)
{
    setObjectName(QStringLiteral("Frm_shopmanage"));
    setWindowTitle(startup::programTitle());
    OperatorName = loginId;
    auto *welcome = new QLabel(startup::programTitle(), this);
    welcome->setAlignment(Qt::AlignCenter);
    setCentralWidget(welcome);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    resize(1024, 700);
}

void TFrm_shopmanage::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    SingleInstance::announce(SingleInstance::Peer::MainWindow);
}

void TFrm_shopmanage::closeEvent(QCloseEvent *event)
{
    event->accept();
    Q_EMIT closed();
}
