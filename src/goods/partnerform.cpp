/*
 * Carries a partner between the input widgets and a Partner value, without touching the database.
 * partner() and showPartner() mirror each other field by field and both trim, so a new field has
 * to go into both and into the control lists. The member tick is not part of the form; a caller
 * that needs it sets it on the value afterwards.
 */
#include "goods/partnerform.h"

#include "ui_partnerform.h"
#include "widgets/textlimit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

PartnerForm::PartnerForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::PartnerForm>())
{
    ui->setupUi(this);
    // With a line spacing of 17 pixels the limit is 17 * 2 + 14 = 48 pixels.
    for (QPlainTextEdit *m : {ui->MemoPeoAddr, ui->MemoPeoMemo}) {
        // Two lines: an address or a note rarely needs more, and the list below keeps its room.
        m->setMaximumHeight(m->fontMetrics().lineSpacing() * 2 + 14);
    }
    // The limits are the constants declared beside the partner row, so form and table change
    // together.
    textlimit::limitMemo(ui->MemoPeoAddr, partners::AddressLength);
    textlimit::limitMemo(ui->MemoPeoMemo, partners::MemoLength);
    // The cast gives the three boxes one pointer type, which the braced list needs. lineEdit() is
    // null for a box that is not editable, so all three must stay editable in the form.
    for (QComboBox *c : {ui->edpeosex, ui->edpeojob, static_cast<QComboBox *>(ui->edPeoywy)})
        c->lineEdit()->setMaxLength(60);
}

// Defined here, where Ui::PartnerForm is complete; the header only declares it, and unique_ptr
// could not delete it there.
PartnerForm::~PartnerForm() = default;

QList<QWidget *> PartnerForm::textControls() const
{
    return {ui->EdPeoName,  ui->EdPeoContPeoname, ui->EdPeoCompanyname, ui->EdPeoTel,
            ui->EdPeomobil, ui->EdPeofax,         ui->MemoPeoAddr,      ui->EdPeoEmail,
            ui->EdPeowww,   ui->EdPeopostcode,    ui->EdPeoQQ,          ui->MemoPeoMemo};
}

// An editable combo box and the line edit inside it are separate widgets, and typing goes to the
// inner one, so both are listed.
QList<QWidget *> PartnerForm::inputControls() const
{
    QList<QWidget *> out = textControls();
    for (QComboBox *c : {ui->edpeosex, ui->edpeojob, static_cast<QComboBox *>(ui->edPeoywy)})
        out << c << c->lineEdit();
    return out;
}

void PartnerForm::clearTexts()
{
    // Only line edits and plain text boxes are cleared; a control of another kind added to
    // textControls() would be passed over.
    for (QWidget *w : textControls()) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->clear();
    }
}

void PartnerForm::clearChoices()
{
    for (QComboBox *c : {ui->edpeosex, ui->edpeojob, static_cast<QComboBox *>(ui->edPeoywy)}) {
        // Index -1 drops the chosen item. The text is cleared as well because a text typed by hand
        // may belong to no item, and it would remain if the index was already -1.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

partners::Partner PartnerForm::partner() const
{
    // The member tick stays unset, and partners::add and partners::update then leave ishy alone.
    partners::Partner p;
    p.shortName = ui->EdPeoName->text().trimmed();
    p.contact = ui->EdPeoContPeoname->text().trimmed();
    p.company = ui->EdPeoCompanyname->text().trimmed();
    p.tel = ui->EdPeoTel->text().trimmed();
    p.mobile = ui->EdPeomobil->text().trimmed();
    p.email = ui->EdPeoEmail->text().trimmed();
    p.fax = ui->EdPeofax->text().trimmed();
    p.www = ui->EdPeowww->text().trimmed();
    p.postcode = ui->EdPeopostcode->text().trimmed();
    p.qq = ui->EdPeoQQ->text().trimmed();
    p.address = ui->MemoPeoAddr->toPlainText().trimmed();
    p.memo = ui->MemoPeoMemo->toPlainText().trimmed();
    p.sex = ui->edpeosex->currentText().trimmed();
    p.job = ui->edpeojob->currentText().trimmed();
    p.handler = ui->edPeoywy->currentText().trimmed();
    return p;
}

void PartnerForm::showPartner(const partners::Partner &p)
{
    ui->EdPeoName->setText(p.shortName.trimmed());
    ui->EdPeoContPeoname->setText(p.contact.trimmed());
    ui->EdPeoCompanyname->setText(p.company.trimmed());
    ui->EdPeoTel->setText(p.tel.trimmed());
    ui->EdPeomobil->setText(p.mobile.trimmed());
    ui->EdPeoEmail->setText(p.email.trimmed());
    ui->EdPeofax->setText(p.fax.trimmed());
    ui->EdPeowww->setText(p.www.trimmed());
    ui->EdPeopostcode->setText(p.postcode.trimmed());
    ui->EdPeoQQ->setText(p.qq.trimmed());
    ui->MemoPeoAddr->setPlainText(p.address.trimmed());
    ui->MemoPeoMemo->setPlainText(p.memo.trimmed());
    // setEditText shows a value that is not among the items too, and partner() reads it back
    // through currentText().
    ui->edpeosex->setEditText(p.sex.trimmed());
    ui->edpeojob->setEditText(p.job.trimmed());
    // The handler box may be locked to the operator; it shows the row's handler all the same.
    ui->edPeoywy->setEditText(p.handler.trimmed());
}

void PartnerForm::setWord(const QString &nameLabel, const QString &word)
{
    // The name caption comes complete from the caller, while the other two are built: "客户" gives
    // "客户姓名" and "客户公司名".
    ui->spSkinLabel41->setText(nameLabel);
    ui->spSkinLabel46->setText(word + QStringLiteral("姓名"));
    ui->spSkinLabel47->setText(word + QStringLiteral("公司名"));
}
