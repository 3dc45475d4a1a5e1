/*
 * Shows the import reports stored in DRBG and lets the operator delete or print them. When the
 * program shows the dialog, FormShow reloads the list and passes the newest row to
 * DgDRBBCellClick, which a click on a row calls too. That method fills the memo and sets m_id;
 * printing looks its row up by m_id, and deleting falls back on it when no row is selected. After
 * a confirmed delete FormShow runs again.
 */
#include "core/UDRBG.h"
#include "ui_UDRBG.h"

#include "platform/database.h"
#include "platform/printfont.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QShowEvent>
#include <QTextDocument>

TFrmDRBG &TFrmDRBG::instance() { return instances::get<TFrmDRBG>(); }

// Both widgets are set on every call because the one dialog is reused and would keep the last
// caller's choice. FormShow fills the list even while it is hidden, since the memo is read from
// it.
int TFrmDRBG::open(bool withList)
{
    TFrmDRBG &w = instance();
    w.ui->Btdel->setVisible(withList);
    w.ui->DgDRBB->setVisible(withList);
    return ui::runModal(w);
}

TFrmDRBG::TFrmDRBG(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmDRBG>()), m_printer(QPrinter::HighResolution)
{
    ui->setupUi(this);
    connect(ui->DgDRBB, &ListGrid::rowClicked, this, guarded([this](int row) { DgDRBBCellClick(row); }));
    connect(ui->Btdel, &QPushButton::clicked, this, guarded([this] { BtdelClick(); }));
    connect(ui->btxfprint, &QPushButton::clicked, this, guarded([this] { btxfprintClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmDRBG::~TFrmDRBG() = default;

void TFrmDRBG::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; reloading then would lose the chosen report.
    if (!event->spontaneous())
        guarded([this] { FormShow(); })();
    QDialog::showEvent(event);
}

void TFrmDRBG::FormShow()
{
    ui->Memo1->clear();
    m_id = QVariant();
    ListGrid *grid = ui->DgDRBB;
    grid->load(QStringLiteral("SELECT ID, 导入日期, 导入报告, 未知详情, 失败详情 FROM DRBG ORDER BY 导入日期 DESC, ID DESC"));
    // These columns are hidden rather than left out of the query, because the memo, deleting and
    // printing read them from the grid.
    for (const char *hidden : {"ID", "未知详情", "失败详情"})
        grid->setColumnHidden(QString::fromUtf8(hidden), true);
    grid->setDefaultWidths({{1, 140}, {2, 420}});
    grid->applyDefaultWidths();
    if (grid->hasRows())
        grid->selectRow(0, false);
    DgDRBBCellClick(grid->hasRows() ? 0 : -1);
}

void TFrmDRBG::DgDRBBCellClick(int row)
{
    const ListGrid *grid = ui->DgDRBB;
    m_id = row >= 0 ? grid->value(row, QStringLiteral("ID")) : QVariant();
    const QString date = row >= 0 ? grid->value(row, QStringLiteral("导入日期")).toString() : QString();
    const QString summary = row >= 0 ? grid->value(row, QStringLiteral("导入报告")).toString() : QString();
    // A row with neither date nor summary shows an empty memo, yet m_id stays set, so the row can
    // still be deleted.
    if (date.isEmpty() && summary.isEmpty()) {
        ui->Memo1->clear();
        return;
    }
    const QString unknown = grid->value(row, QStringLiteral("未知详情")).toString();
    const QString failures = grid->value(row, QStringLiteral("失败详情")).toString();
    QStringList lines = {QStringLiteral("导入时间:") + date, summary, QString()};
    if (!unknown.isEmpty())
        lines << QStringLiteral("导入不成功原因:") + unknown;
    lines << QString();
    if (!failures.isEmpty())
        lines << QStringLiteral("失败记录原因:") + failures;
    ui->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFrmDRBG::BtdelClick()
{
    ListGrid *grid = ui->DgDRBB;
    if (!m_id.isValid() || !grid->hasRows()) {
        ui::showMessage(QStringLiteral("当前表记录为空。"), QString(), this);
        return;
    }
    // The selected rows, or the row last clicked when none is selected.
    QVariantList ids;
    for (int row : grid->selectedRowNumbers())
        ids << grid->value(row, QStringLiteral("ID"));
    if (ids.isEmpty())
        ids << m_id;
    if (!ui::ask(ListGrid::deleteQuestion(int(ids.size())), QString(), this))
        return;
    int deleted = 0;
    {
        // The deletes share one transaction, and the block ends it before the message box opens,
        // so it is not held while the operator reads.
        db::Transaction transaction;
        for (const QVariant &id : std::as_const(ids))
            deleted += db::exec(QStringLiteral("DELETE FROM DRBG WHERE ID = ?"), {id}).numRowsAffected();
        transaction.commit();
    }
    if (deleted > 0)
        ui::showMessage(QStringLiteral("删除记录成功！"), QString(), this);
    FormShow();
}

void TFrmDRBG::btxfprintClick()
{
    const ListGrid *grid = ui->DgDRBB;
    const int row = grid->rowOf(QStringLiteral("ID"), m_id);
    QStringList lines = {QStringLiteral("-----------导入报告------------------------"), ui->Memo1->toPlainText()};
    if (row >= 0) {
        lines << QStringLiteral("导入时间:") + grid->value(row, QStringLiteral("导入日期")).toString()
              << grid->value(row, QStringLiteral("导入报告")).toString();
        const QString unknown = grid->value(row, QStringLiteral("未知详情")).toString();
        const QString failures = grid->value(row, QStringLiteral("失败详情")).toString();
        // The failures are added here only when there is no unknown detail; the memo text put in
        // first carries both.
        if (!unknown.isEmpty())
            lines << QStringLiteral("导入不成功原因:") + unknown;
        else if (!failures.isEmpty())
            lines << QStringLiteral("失败记录原因:") + failures;
    }
    QFont font;
    font.setFamilies(printfont::families());
    font.setPointSize(10);
    if (!printText(lines.join(QLatin1Char('\n')), font))
        ui::showError(QStringLiteral("打印失败，请检查打印机！"), QString(), this);
}

bool TFrmDRBG::printText(const QString &text, const QFont &font)
{
    // Any failure of the printer is told: one that does not start the job (none there, a
    // file that cannot be written), a page refused, a job that ends in an error.
    QPainter painter;
    if (!m_printer.isValid() || !painter.begin(&m_printer))
        return false;
    QTextDocument document;
    document.setDefaultFont(font);
    // The layout has to measure with the printer's resolution, so that line breaks and pageCount()
    // agree with the page size in printer pixels set below.
    document.documentLayout()->setPaintDevice(&m_printer);
    document.setPlainText(text);
    const QRectF page = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
    document.setPageSize(page.size());
    for (int i = 0; i < document.pageCount(); ++i) {
        // begin() has already opened the first page, so 3 pages need 2 calls of newPage().
        if (i > 0 && !m_printer.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        // Each page shows the next slice of one long document: with a page height of 1000, the
        // third page (i = 2) shifts it up by 2000 and draws 2000 to 3000. Without save and restore
        // the shifts would add up.
        painter.translate(0, -i * page.height());
        document.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
        painter.restore();
    }
    return painter.end() && m_printer.printerState() != QPrinter::Error;
}
