/*
 * Runs one shared modal dialog that registers a business partner of a given kind and hands its
 * short name to the opener. addPartner puts the kind, its word and the operator on the shared
 * instance before showing it, because the show event runs FormShow, which resets the fields from
 * those values. The save button and Enter both end in spSkinButton7Click, which checks the name,
 * stores the partner and accepts. Only then does addPartner read the name back.
 */
#include "goods/Uwldw.h"

#include "core/startup.h"
#include "goods/partnerform.h"
#include "platform/database.h"
#include "ui_Uwldw.h"
#include "ui_partnerform.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/staffcombo.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QLineEdit>

TFrmWLDW::TFrmWLDW(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::FrmWLDW>())
{
    ui->setupUi(this);
    connect(ui->spSkinButton7, &QPushButton::clicked, this, guarded([this] { spSkinButton7Click(); }));
    connect(ui->spSkinButton1, &QPushButton::clicked, this, &QDialog::reject);
    // Enter saves and Esc leaves from every field and button.
    for (QWidget *w : ui->partner->inputControls())
        w->installEventFilter(this);
    ui->spSkinButton7->installEventFilter(this);
    ui->spSkinButton1->installEventFilter(this);
}

// Defined here, where Ui::FrmWLDW is complete, since the unique_ptr needs the full type to delete
// it.
TFrmWLDW::~TFrmWLDW() = default;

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
    // The fields are cleared on showing, not on closing, so the saved name is still in the edit.
    return dialog.ui->partner->form().EdPeoName->text().trimmed();
}

void TFrmWLDW::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; a reset then would wipe half-typed input.
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmWLDW::FormShow()
{
    // The instance is reused, so an Accepted left from the last showing must not count for this
    // one.
    setResult(QDialog::Rejected);
    PartnerForm &fields = *ui->partner;
    fields.clearTexts();
    fields.clearChoices();
    // Only the super user registers a partner in another staff member's charge.
    fields.form().edPeoywy->reload(OperatorName, OperatorName != QStringLiteral("超级用户"));
    fields.setWord(PartyTypeName + QStringLiteral("简称（必填）"), PartyTypeName);
    fields.form().EdPeoName->setFocus();
}

void TFrmWLDW::spSkinButton7Click()
{
    const partners::Partner p = ui->partner->partner();
    if (p.shortName.isEmpty()) {
        ui::showMessage(PartyTypeName + QStringLiteral("名称不能为空！"), QString(), this);
        ui->partner->form().EdPeoName->setFocus();
        return;
    }
    // Checked before the insert; a clash returns without accept(), so the dialog stays open with
    // its input kept.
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
            // Returning true consumes the key; otherwise a focused or default button could act on
            // the same Enter and save a second time.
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
