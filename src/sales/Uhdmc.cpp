/*
 * Edits one activity item, held in the boxes for type, name and note. The opener calls prepare and
 * then shows the dialog; showing it clears SavedId and remembers the starting name. Saving checks
 * the name, writes the item through activityitems, and leaves its id in SavedId for the opener to
 * read once the dialog is accepted.
 */
#include "sales/Uhdmc.h"
#include "ui_Uhdmc.h"

#include "platform/errors.h"
#include "sales/activityitems.h"
#include "widgets/guard.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QShowEvent>

TFrmHdmc::TFrmHdmc(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::FrmHdmc>())
{
    ui->setupUi(this);
    for (const QString &type : activityitems::types())
        new QTreeWidgetItem(ui->TreeClass, {type});
    ui->TreeClass->hide();
    textlimit::limitMemo(ui->memo_rk, activityitems::NoteLength);
    // The type tree works as a drop-down: the button toggles it, moving through it copies the type
    // into the box, and a double click closes it.
    connect(ui->BtnClass, &QPushButton::clicked, this, [this] { ui->TreeClass->setVisible(!ui->TreeClass->isVisible()); });
    connect(ui->TreeClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            ui->Com_productClass->setText(item->text(0));
    });
    connect(ui->TreeClass, &QTreeWidget::itemDoubleClicked, this, [this] { ui->TreeClass->hide(); });
    connect(ui->btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmHdmc::~TFrmHdmc() = default;

// Has to run before the window is shown, because FormShow takes the starting name from the box
// filled here.
void TFrmHdmc::prepare(bool editMode, qint64 id, const QString &type, const QString &name, const QString &note)
{
    EditMode = editMode;
    EditId = id;
    ui->TreeClass->hide();
    ui->Com_productClass->setText(type);
    ui->Com_product->setText(name);
    ui->memo_rk->setPlainText(note);
}

void TFrmHdmc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmHdmc::FormShow()
{
    SavedId = 0;
    m_shownName = ui->Com_product->text().trimmed();
    ui->Com_product->setFocus();
}

void TFrmHdmc::btnSaveClick()
{
    const QString name = ui->Com_product->text().trimmed();
    const QString type = ui->Com_productClass->text();
    const QString note = ui->memo_rk->toPlainText();
    if (name.isEmpty()) {
        ui::showMessage(QStringLiteral("活动名称不能为空！"), QString(), this);
        return;
    }
    // An unchanged name skips the lookup, since an item edited only in its note would find itself.
    // When adding with an empty starting name, any name typed is looked up. Both sides are
    // trimmed, so added outer spaces don't count as a change.
    if (name != m_shownName && activityitems::exists(name, type)) {
        ui::showMessage(QStringLiteral("该活动名称已存在！"), QString(), this);
        ui->Com_product->clear();
        return;
    }
    try {
        if (EditMode) {
            activityitems::update(EditId, type, name, note);
            SavedId = EditId;
        } else {
            SavedId = activityitems::add(type, name, note);
        }
    } catch (const AppError &) {
        // A failed write closes the window as rejected. SavedId is still 0, as the exception comes
        // before its assignment, so the opener refreshes nothing.
        ui::showMessage(QStringLiteral("数据处理失败！"), QString(), this);
        reject();
        return;
    }
    ui::showMessage(EditMode ? QStringLiteral("活动修改成功！") : QStringLiteral("活动登记成功！"), QString(), this);
    accept();
}
