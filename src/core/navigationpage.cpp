#include "core/navigationpage.h"
#include "ui_navigationpage.h"

#include "core/startup.h"

NavigationPage::NavigationPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::NavigationPage>())
{
    ui->setupUi(this);
    ui->LabJMDH->setText(ui->LabJMDH->text() + startup::programTitle());
    // The welcome line stands out from the desktop's own font, whatever its size.
    QFont big = ui->LabJMDH->font();
    big.setPointSize(big.pointSize() + 6);
    ui->LabJMDH->setFont(big);
}

NavigationPage::~NavigationPage() = default;

void NavigationPage::focusFirst() { ui->BBHYXF->setFocus(); }
