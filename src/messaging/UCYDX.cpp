/*
 * Keeps a table of short texts in the database and hands one back to the caller. A click on a grid
 * row fills the edit box and puts the row's ID in m_id, which the edit, delete and choose handlers
 * need before they act. Adding and editing go through checkText first, then write to cydx and
 * refresh just the grid row concerned. Choosing fills m_picked and accepts the dialog, and pick()
 * reads it once the modal run ends.
 */
#include "messaging/UCYDX.h"
#include "ui_UCYDX.h"

#include "platform/database.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

namespace {

const QString NoRow = QStringLiteral("您尚未选中记录。");
// What the database holds of a text.
constexpr int TextLength = 255;

} // namespace

TFrmCYDX::TFrmCYDX(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmCYDX>())
{
    ui->setupUi(this);
    textlimit::limitMemo(ui->edDX, 500);
    connect(ui->DBGridEh1, &ListGrid::rowClicked, this, guarded([this](int row) { rowClick(row); }));
    // The double-click handler runs rowClick first because sbxzClick works from m_id, which must
    // already name this row.
    connect(ui->DBGridEh1, &ListGrid::rowDoubleClicked, this, guarded([this](int row) {
        rowClick(row);
        sbxzClick();
    }));
    connect(ui->cButton_in, &QPushButton::clicked, this, guarded([this] { cButton_inClick(); }));
    connect(ui->BtnEditCK, &QPushButton::clicked, this, guarded([this] { BtnEditCKClick(); }));
    connect(ui->cButton_del, &QPushButton::clicked, this, guarded([this] { cButton_delClick(); }));
    connect(ui->sbxz, &QPushButton::clicked, this, guarded([this] { sbxzClick(); }));
    connect(ui->sbcancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmCYDX::~TFrmCYDX() = default;

QString TFrmCYDX::pick(QWidget *)
{
    TFrmCYDX &w = instances::get<TFrmCYDX>();
    w.FormShow();
    // m_picked is read only after an accepted close, so cancelling gives an empty string, which
    // callers take as "nothing chosen".
    return ui::runModal(w) == QDialog::Accepted ? w.m_picked : QString();
}

void TFrmCYDX::FormShow()
{
    // A pick counts only for the showing it was made in.
    m_picked.clear();
    ui->DBGridEh1->load(QStringLiteral("SELECT ID, 短信内容 FROM cydx ORDER BY ID"));
    ui->DBGridEh1->setColumnHidden(0, true);
    ui->DBGridEh1->fitColumns({{1, 480}});
    // The window object is reused between showings, so a row clicked last time must not stay open
    // to edit or delete.
    forgetRow();
}

void TFrmCYDX::forgetRow()
{
    m_id.clear();
    ui->BtnEditCK->setEnabled(false);
    ui->cButton_del->setEnabled(false);
}

void TFrmCYDX::rowClick(int row)
{
    // Leaves m_id, the text box and the buttons as they were when the row number is outside the
    // grid.
    if (row < 0 || row >= ui->DBGridEh1->rowCount())
        return;
    ui->edDX->setPlainText(ui->DBGridEh1->value(row, QStringLiteral("短信内容")).toString());
    m_id = ui->DBGridEh1->value(row, QStringLiteral("ID")).toString();
    ui->BtnEditCK->setEnabled(true);
    ui->cButton_del->setEnabled(true);
}

bool TFrmCYDX::checkText(QString &text)
{
    // text is overwritten even when the check fails, so callers may use it only after true.
    // Trimming comes first: a text of blanks counts as empty, and outer blanks do not use up the
    // length.
    text = ui->edDX->toPlainText().trimmed();
    if (text.isEmpty()) {
        ui::showMessage(QStringLiteral("短信内容不能为空！"), QString(), this);
        return false;
    }
    if (!textlimit::fits(text, TextLength)) {
        ui::showMessage(QStringLiteral("短信内容不能超过%1个字！").arg(TextLength), QString(), this);
        return false;
    }
    return true;
}

void TFrmCYDX::cButton_inClick()
{
    QString text;
    if (!checkText(text))
        return;
    db::exec(QStringLiteral("INSERT INTO cydx (短信内容) VALUES (?)"), {text});
    // last_insert_rowid() gives the connection's latest insert, so it has to be read before
    // anything else is inserted.
    ui->DBGridEh1->refreshRow(QStringLiteral("ID"), db::scalar(QStringLiteral("SELECT last_insert_rowid()")));
    ui::showMessage(QStringLiteral("增加成功！"), QString(), this);
}

void TFrmCYDX::BtnEditCKClick()
{
    if (m_id.isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    QString text;
    if (!checkText(text))
        return;
    db::exec(QStringLiteral("UPDATE cydx SET 短信内容 = ? WHERE ID = ?"), {text, m_id.toLongLong()});
    ui->DBGridEh1->refreshRow(QStringLiteral("ID"), m_id.toLongLong());
    ui::showMessage(QStringLiteral("修改成功！"), QString(), this);
}

void TFrmCYDX::cButton_delClick()
{
    if (m_id.isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    // The selected rows, or the row last clicked.
    QVariantList ids;
    // Selected rows take precedence over m_id, which serves only when the selection is empty. With
    // rows 2 and 5 selected and row 7 in m_id, rows 2 and 5 go.
    for (int row : ui->DBGridEh1->selectedRowNumbers())
        ids << ui->DBGridEh1->value(row, QStringLiteral("ID"));
    if (ids.isEmpty())
        ids << m_id.toLongLong();
    if (!ui::ask(ListGrid::deleteQuestion(int(ids.size())), QString(), this))
        return;
    {
        // The deletes stand or fall together, and the block closes the transaction before the grid
        // rows are refreshed.
        db::Transaction t;
        for (const QVariant &id : std::as_const(ids))
            db::exec(QStringLiteral("DELETE FROM cydx WHERE ID = ?"), {id});
        t.commit();
    }
    for (const QVariant &id : std::as_const(ids))
        ui->DBGridEh1->refreshRow(QStringLiteral("ID"), id);
    // The deleted row's id is gone: "修改" must not write its text over another row.
    forgetRow();
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
}

void TFrmCYDX::sbxzClick()
{
    if (m_id.isEmpty()) {
        ui::showMessage(NoRow, QString(), this);
        return;
    }
    // The text comes from the table and not from the edit box, so changes typed but not saved are
    // not handed to the caller.
    m_picked = db::scalar(QStringLiteral("SELECT 短信内容 FROM cydx WHERE ID = ?"), {m_id.toLongLong()}).toString();
    accept();
}
