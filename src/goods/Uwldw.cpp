#include "goods/Uwldw.h"

#include "core/startup.h"
#include "platform/database.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/staffcombo.h"
#include "widgets/uiservices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *edit(const char *name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QPlainTextEdit *memo(const char *name, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setTabChangesFocus(true);
    // Two lines: an address or a note rarely needs more, and the list below keeps its room.
    m->setMaximumHeight(m->fontMetrics().lineSpacing() * 2 + 14);
    return m;
}

QComboBox *choice(const char *name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(60);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

}

// ---- the fields ------------------------------------------------------------------------

PartnerForm::PartnerForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PartnerForm"));
    GroupRequired = new QGroupBox(QStringLiteral("必填内容"), this);
    GroupRequired->setObjectName(QStringLiteral("GroupRequired"));
    GroupPrinted = new QGroupBox(QStringLiteral("单据打印内容（选填内容）"), this);
    GroupPrinted->setObjectName(QStringLiteral("GroupPrinted"));
    GroupOther = new QGroupBox(QStringLiteral("其他选填内容"), this);
    GroupOther->setObjectName(QStringLiteral("GroupOther"));

    // The lengths are those of the table's columns.
    EdPeoName = edit("EdPeoName", 20, GroupRequired);
    EdPeoName->setToolTip(QStringLiteral("可以是人名或公司简称"));
    EdPeoContPeoname = edit("EdPeoContPeoname", 10, GroupPrinted);
    EdPeoCompanyname = edit("EdPeoCompanyname", 40, GroupPrinted);
    EdPeoTel = edit("EdPeoTel", 30, GroupPrinted);
    EdPeomobil = edit("EdPeomobil", 60, GroupPrinted);
    EdPeofax = edit("EdPeofax", 60, GroupPrinted);
    MemoPeoAddr = memo("MemoPeoAddr", GroupPrinted);
    EdPeoEmail = edit("EdPeoEmail", 20, GroupOther);
    EdPeowww = edit("EdPeowww", 60, GroupOther);
    EdPeopostcode = edit("EdPeopostcode", 60, GroupOther);
    EdPeoQQ = edit("EdPeoQQ", 20, GroupOther);
    edpeosex = choice("edpeosex", {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")}, GroupOther);
    edpeojob = choice("edpeojob",
                      {QStringLiteral("负责人"), QStringLiteral("总经理"), QStringLiteral("总裁"), QStringLiteral("书记"),
                       QStringLiteral("局长"), QStringLiteral("处长"), QStringLiteral("主任"), QStringLiteral("项目经理"),
                       QStringLiteral("文员"), QStringLiteral("参谋"), QStringLiteral("其他")},
                      GroupOther);
    edPeoywy = new StaffCombo(GroupOther);
    edPeoywy->setObjectName(QStringLiteral("edPeoywy"));
    edPeoywy->lineEdit()->setMaxLength(60);
    MemoPeoMemo = memo("MemoPeoMemo", GroupOther);

    spSkinLabel41 = new QLabel(GroupRequired);
    spSkinLabel41->setObjectName(QStringLiteral("spSkinLabel41"));
    spSkinLabel46 = new QLabel(GroupPrinted);
    spSkinLabel46->setObjectName(QStringLiteral("spSkinLabel46"));
    spSkinLabel47 = new QLabel(GroupPrinted);
    spSkinLabel47->setObjectName(QStringLiteral("spSkinLabel47"));

    auto *required = new QFormLayout(GroupRequired);
    required->addRow(spSkinLabel41, EdPeoName);
    auto *printed = new QFormLayout(GroupPrinted);
    printed->addRow(spSkinLabel46, EdPeoContPeoname);
    printed->addRow(spSkinLabel47, EdPeoCompanyname);
    printed->addRow(QStringLiteral("联系电话"), EdPeoTel);
    printed->addRow(QStringLiteral("手机"), EdPeomobil);
    printed->addRow(QStringLiteral("传真"), EdPeofax);
    printed->addRow(QStringLiteral("通讯地址"), MemoPeoAddr);
    auto *other = new QFormLayout(GroupOther);
    other->addRow(QStringLiteral("电子邮箱"), EdPeoEmail);
    other->addRow(QStringLiteral("网址"), EdPeowww);
    other->addRow(QStringLiteral("邮编"), EdPeopostcode);
    other->addRow(QStringLiteral("QQ/MSN"), EdPeoQQ);
    other->addRow(QStringLiteral("性别"), edpeosex);
    other->addRow(QStringLiteral("职务"), edpeojob);
    other->addRow(QStringLiteral("业务员"), edPeoywy);
    other->addRow(QStringLiteral("备注"), MemoPeoMemo);

    // The fields keep to the top of their groups; the required group stands above the
    // printed one, so that the two columns are of one height and the form stays low.
    for (QFormLayout *f : {required, printed, other})
        f->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *left = new QVBoxLayout;
    left->addWidget(GroupRequired);
    left->addWidget(GroupPrinted, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 1);
    layout->addWidget(GroupOther, 1);
}

QList<QWidget *> PartnerForm::textControls() const
{
    return {EdPeoName, EdPeoContPeoname, EdPeoCompanyname, EdPeoTel, EdPeomobil, EdPeofax, MemoPeoAddr,
            EdPeoEmail, EdPeowww, EdPeopostcode, EdPeoQQ, MemoPeoMemo};
}

QList<QWidget *> PartnerForm::inputControls() const
{
    QList<QWidget *> out = textControls();
    out << edpeosex << edpeojob << edPeoywy;
    return out;
}

void PartnerForm::clearTexts()
{
    for (QWidget *w : textControls()) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->clear();
    }
}

void PartnerForm::clearChoices()
{
    for (QComboBox *c : {edpeosex, edpeojob, static_cast<QComboBox *>(edPeoywy)}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

partners::Partner PartnerForm::partner() const
{
    partners::Partner p;
    p.shortName = EdPeoName->text().trimmed();
    p.contact = EdPeoContPeoname->text().trimmed();
    p.company = EdPeoCompanyname->text().trimmed();
    p.tel = EdPeoTel->text().trimmed();
    p.mobile = EdPeomobil->text().trimmed();
    p.email = EdPeoEmail->text().trimmed();
    p.fax = EdPeofax->text().trimmed();
    p.www = EdPeowww->text().trimmed();
    p.postcode = EdPeopostcode->text().trimmed();
    p.qq = EdPeoQQ->text().trimmed();
    p.address = MemoPeoAddr->toPlainText().trimmed();
    p.memo = MemoPeoMemo->toPlainText().trimmed();
    p.sex = edpeosex->currentText().trimmed();
    p.job = edpeojob->currentText().trimmed();
    p.handler = edPeoywy->currentText().trimmed();
    return p;
}

void PartnerForm::showPartner(const partners::Partner &p)
{
    EdPeoName->setText(p.shortName.trimmed());
    EdPeoContPeoname->setText(p.contact.trimmed());
    EdPeoCompanyname->setText(p.company.trimmed());
    EdPeoTel->setText(p.tel.trimmed());
    EdPeomobil->setText(p.mobile.trimmed());
    EdPeoEmail->setText(p.email.trimmed());
    EdPeofax->setText(p.fax.trimmed());
    EdPeowww->setText(p.www.trimmed());
    EdPeopostcode->setText(p.postcode.trimmed());
    EdPeoQQ->setText(p.qq.trimmed());
    MemoPeoAddr->setPlainText(p.address.trimmed());
    MemoPeoMemo->setPlainText(p.memo.trimmed());
    edpeosex->setEditText(p.sex.trimmed());
    edpeojob->setEditText(p.job.trimmed());
    // The handler box may be locked to the operator; it shows the row's handler all the same.
    edPeoywy->setEditText(p.handler.trimmed());
}

void PartnerForm::setWord(const QString &nameLabel, const QString &word)
{
    spSkinLabel41->setText(nameLabel);
    spSkinLabel46->setText(word + QStringLiteral("姓名"));
    spSkinLabel47->setText(word + QStringLiteral("公司名"));
}

// ---- the dialog ------------------------------------------------------------------------

TFrmWLDW::TFrmWLDW(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmWLDW"));
    setWindowTitle(captionFor(PartyType));
    form = new PartnerForm(this);
    spSkinButton7 = new QPushButton(QStringLiteral("保存(Enter)"), this);
    spSkinButton7->setObjectName(QStringLiteral("spSkinButton7"));
    spSkinButton1 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    spSkinButton1->setObjectName(QStringLiteral("spSkinButton1"));
    for (QPushButton *b : {spSkinButton7, spSkinButton1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spSkinButton7);
    buttons->addWidget(spSkinButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(form);
    layout->addLayout(buttons);

    connect(spSkinButton7, &QPushButton::clicked, this, guarded([this] { spSkinButton7Click(); }));
    connect(spSkinButton1, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget *w : form->inputControls())
        w->installEventFilter(this);
    form->edpeosex->lineEdit()->installEventFilter(this);
    form->edpeojob->lineEdit()->installEventFilter(this);
    form->edPeoywy->lineEdit()->installEventFilter(this);
    spSkinButton7->installEventFilter(this);
    spSkinButton1->installEventFilter(this);
}

TFrmWLDW &TFrmWLDW::instance() { return instances::get<TFrmWLDW>(); }

QString TFrmWLDW::captionFor(int type)
{
    switch (type) {
    case partners::Supplier:
        return QStringLiteral("新添供货商");
    case partners::Counterpart:
        return QStringLiteral("新添往来单位");
    default:
        return QStringLiteral("新添客户");
    }
}

std::optional<QString> TFrmWLDW::addPartner(int type, const QString &operatorName)
{
    TFrmWLDW &dialog = instance();
    dialog.setWindowTitle(captionFor(type));
    dialog.PartyType = type;
    dialog.PartyTypeName = partners::typeWord(type);
    dialog.OperatorName = operatorName;
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.form->EdPeoName->text().trimmed();
}

void TFrmWLDW::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmWLDW::FormShow()
{
    setResult(QDialog::Rejected);
    form->clearTexts();
    form->clearChoices();
    // Only the super user registers a partner in another staff member's charge.
    form->edPeoywy->reload(OperatorName, OperatorName != QStringLiteral("超级用户"));
    form->setWord(PartyTypeName + QStringLiteral("简称（必填）"), PartyTypeName);
    form->EdPeoName->setFocus();
}

void TFrmWLDW::spSkinButton7Click()
{
    const partners::Partner p = form->partner();
    if (p.shortName.isEmpty()) {
        ui::showMessage(PartyTypeName + QStringLiteral("名称不能为空！"), QString(), this);
        form->EdPeoName->setFocus();
        return;
    }
    if (partners::nameTaken(PartyType, p.shortName)) {
        ui::showMessage(QStringLiteral("该") + PartyTypeName + QStringLiteral("简称已被使用,请重新输入另外一个") + PartyTypeName +
                            QStringLiteral("简称"),
                        startup::programTitle(), this);
        return;
    }
    try {
        partners::add(PartyType, p);
    } catch (const DbError &) {
        ui::showMessage(QStringLiteral("数据处理失败！"), QString(), this);
        return;
    }
    accept();
}

bool TFrmWLDW::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard::run([this] { spSkinButton7Click(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
