/*
 * Fills the about box when it is shown, with the picture from the application's window icon and
 * the web address from the settings file. FormShow keeps the address in m_address, and LabwzClick
 * later opens that value. The program name and version come from the caller through the setters.
 */
#include "core/about.h"
#include "ui_about.h"

#include "platform/settings.h"
#include "platform/shell.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QShowEvent>
#include <QUrl>

TFrmabout &TFrmabout::instance() { return instances::get<TFrmabout>(); }

TFrmabout::TFrmabout(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmabout>())
{
    ui->setupUi(this);
    ui->Labbbh->hide();
    ui->Labwz->setCursor(Qt::PointingHandCursor);
    connect(ui->Labwz, &QLabel::linkActivated, this, guarded([this] { LabwzClick(); }));
    connect(ui->btok, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmabout::~TFrmabout() = default;

void TFrmabout::setProgramName(const QString &name)
{
    ui->Labrjmc->setText(name);
    setWindowTitle(QStringLiteral("关于"));
}

void TFrmabout::setVersion(const QString &version) { ui->Labbbh->setText(version); }

void TFrmabout::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, such as a restore from minimised, and
    // do not reload the box.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFrmabout::FormShow()
{
    const QIcon icon = QApplication::windowIcon();
    ui->Image1->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(64, 64));
    ui->Image1->setVisible(!icon.isNull());

    // A missing or blank address hides both address labels below. The link's target is only "#",
    // because the click handler works from m_address.
    m_address = IniFile().readString(QStringLiteral("Sys"), QStringLiteral("SiteUrl")).trimmed();
    // The address is shown as it is written: never taken as markup.
    ui->Labwz->setText(m_address.isEmpty() ? QString()
                                           : QStringLiteral("<a href=\"#\">%1</a>").arg(m_address.toHtmlEscaped()));
    ui->Labwz->setToolTip(m_address);
    ui->Labwz->setAccessibleName(m_address);
    ui->lbwz->setVisible(!m_address.isEmpty());
    ui->Labwz->setVisible(!m_address.isEmpty());
    ui->btok->setFocus();
}

void TFrmabout::LabwzClick()
{
    if (m_address.isEmpty())
        return;
    // fromUserInput fills in a missing scheme, so an address written without one can still be
    // opened.
    if (shell::openUrl(QUrl::fromUserInput(m_address)) != shell::Result::Started)
        ui::showMessage(QStringLiteral("无法打开网址“%1”。").arg(m_address), QString(), this);
}
