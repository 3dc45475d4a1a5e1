/*
 * Lists held bills and lets the operator accept, cancel or delete. setBills keeps the fields and
 * rows in members, and fill rebuilds the grid from them, so the grid always follows m_rows.
 * Deleting changes only that list; an opener can read what remains through bills().
 */
#include "checkout/Ujiegua.h"
#include "ui_Ujiegua.h"

#include "widgets/guard.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <algorithm>

TFrmjiegua::TFrmjiegua(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmjiegua>())
{
    ui->setupUi(this);
    ui->DBGridEh1->installEventFilter(this);
    connect(ui->SBSure, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->But_findcancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->spSkinButton1, &QPushButton::clicked, this, guarded([this] { deleteClick(); }));
}

TFrmjiegua::~TFrmjiegua() = default;

void TFrmjiegua::setBills(const QStringList &fields, const QList<QVariantList> &rows)
{
    m_fields = fields;
    m_rows = rows;
    fill();
}

void TFrmjiegua::fill()
{
    ui->DBGridEh1->setRows(m_fields, m_rows);
    ui->DBGridEh1->setColumnHidden(0, true);
    // Read at each fill, and prepare fills again on show, so WideColumns may be set after
    // setBills.
    if (WideColumns)
        ui->DBGridEh1->fitColumns({{1, 80}, {2, 250}, {3, 80}, {4, 80}});
    else
        ui->DBGridEh1->setDefaultWidths({{1, 200}, {2, 550}, {3, 200}});
}

void TFrmjiegua::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    prepare();
}

void TFrmjiegua::prepare()
{
    fill();
    ui->DBGridEh1->setFocus();
}

bool TFrmjiegua::eventFilter(QObject *watched, QEvent *event)
{
    // The grid is the only object this filter is installed on, so watched needs no test. Handled
    // keys are consumed before the grid can act on them.
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_F4:
            guard::run([this] { deleteClick(); });
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmjiegua::deleteClick()
{
    if (!ui->DBGridEh1->hasRows())
        return;
    QList<int> rows = ui->DBGridEh1->selectedRowNumbers();
    // With fewer than two rows selected the current row is meant, or row 0 when there is no
    // current one.
    if (rows.size() < 2)
        rows = {ui->DBGridEh1->currentRow() < 0 ? 0 : ui->DBGridEh1->currentRow()};
    if (!ui::ask(ListGrid::deleteQuestion(int(rows.size())), QString(), this))
        return;
    // Highest row first: removing row 1 before row 3 would move row 3 to position 2, and the wrong
    // bill would go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        if (row >= 0 && row < m_rows.size())
            m_rows.removeAt(row);
    fill();
    ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
    ui->DBGridEh1->setFocus();
}
