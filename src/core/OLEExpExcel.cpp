/*
 * Turns a list or a grid into one xlsx sheet. Both exporters hand write() a function for their
 * heading and data rows; write() settles the file name, puts the title lines and page header above
 * them and the page footer below, and closes the file. These parts share the row cursor in Sheet,
 * so each starts where the one before it stopped. OpenExcel has to come first: until then
 * setVisible is ignored and both exporters return false.
 */
#include "core/OLEExpExcel.h"

#include "platform/clock.h"
#include "platform/numbers.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/xlsx.h"
#include "widgets/listgrid.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// Fields that are bookkeeping, not information for the reader.
bool skipped(const QString &field)
{
    static const QStringList names = {QStringLiteral("id"),     QStringLiteral("ID"),   QStringLiteral("是否出库"),
                                      QStringLiteral("peoHYid"), QStringLiteral("peoid"), QStringLiteral("PID"),
                                      QStringLiteral("peotype")};
    return names.contains(field); // exact, case and all
}

// Fields written as text, so that codes and numbers keep their leading zeros and digits.
bool textField(const QString &field)
{
    static const QStringList names = {QStringLiteral("商品编码"), QStringLiteral("商品大类"), QStringLiteral("商品名称"),
                                      QStringLiteral("商品规格"), QStringLiteral("会员卡号"), QStringLiteral("证件号码"),
                                      QStringLiteral("手机"),     QStringLiteral("联系电话"), QStringLiteral("备注"),
                                      QStringLiteral("赠品编码")};
    return names.contains(field);
}

QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Numbers::floatToText(v.toDouble());
    return v.toString();
}

TOLEExcel::Opener &opener()
{
    static TOLEExcel::Opener o;
    return o;
}

bool openWithDesktop(const QString &path)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true; // nothing to show it on
    return shell::openDocument(path) == shell::Result::Started;
}

QString safeFileName(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    text = textlimit::leftCharacters(text, 60);
    return text.isEmpty() ? QStringLiteral("导出") : text;
}

}

struct TOLEExcel::Sheet {
    xlsx::Writer &writer;
    const TOLEExcel &owner;
    int row = 0;

    xlsx::Style titleStyle() const { return owner.IgnoreFont ? xlsx::Style::Normal : xlsx::Style::Bold; }

    // The left, centre and right texts go side by side into columns A, C and E, starting in the
    // same row. The cursor then moves by the longest of the three plus one: 2 left lines and 1
    // centre line advance it by 3, an empty block by 1.
    void lines(const TPageColontitle &block)
    {
        const xlsx::Style style = owner.IgnoreFont || !block.Font.bold() ? xlsx::Style::Normal : xlsx::Style::Bold;
        const QStringList *parts[3] = {&block.LeftText, &block.CenterText, &block.RightText};
        const int columns[3] = {0, 2, 4};
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < parts[p]->size(); ++i)
                writer.writeText(row + i, columns[p], parts[p]->at(i), style);
        row += block.lineCount() + 1; // one empty row always follows
    }

    // With one title line and an empty page header, the title takes row 0 and the header leaves
    // row 1 blank, so the exporter's headings land in row 2.
    void start()
    {
        for (const QString &line : owner.Title)
            writer.writeText(row++, 1, line, titleStyle());
        lines(owner.PageHeader);
    }
};

TOLEExcel::TOLEExcel() = default;

// Forgetting the last file keeps setVisible(true) from opening the previous workbook before the
// new one is written.
void TOLEExcel::OpenExcel()
{
    m_opened = true;
    m_written.clear();
}

void TOLEExcel::setVisible(bool visible)
{
    if (!m_opened)
        return;
    m_visible = visible;
    if (visible && !m_written.isEmpty())
        show();
}

QString TOLEExcel::exportFolder() { return ProgramFolder::file(QStringLiteral("导出")); }

void TOLEExcel::setOpener(Opener o) { opener() = std::move(o); }

void TOLEExcel::show()
{
    const Opener &o = opener();
    const bool shown = o ? o(m_written) : openWithDesktop(m_written);
    if (!shown)
        ui::showMessage(QStringLiteral("Excel文件已保存为：%1\n没有找到可以打开它的程序。").arg(QDir::toNativeSeparators(m_written)));
}

// False comes only from a failed close. m_written is set after the close, so show() is not given a
// file whose writing failed; a workbook that no program could open still returns true.
bool TOLEExcel::write(const std::function<void(Sheet &)> &body)
{
    QString path = FileName;
    if (path.isEmpty()) {
        const QString folder = exportFolder();
        QDir().mkpath(folder);
        const QString base = safeFileName(Title.value(0).trimmed()) + QLatin1Char('_') +
                             Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        path = QDir(folder).filePath(base + QStringLiteral(".xlsx"));
        // Two exports of the same title within one second would share a name; the later one gets
        // _2, then _3, instead of overwriting. A FileName set by the caller skips this check and
        // the making of the folder.
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = QDir(folder).filePath(base + QStringLiteral("_%1.xlsx").arg(n));
    }
    xlsx::Writer writer(path, QStringLiteral("Sheet1"));
    Sheet sheet{writer, *this};
    sheet.start();
    body(sheet);
    sheet.lines(PageFooter);
    QString error;
    if (!writer.close(&error)) {
        ui::showMessage(QStringLiteral("导出Excel失败：") + error);
        return false;
    }
    m_written = path;
    if (m_visible)
        show();
    return true;
}

// A list with fields but no rows still gives a workbook with its headings; one without fields
// gives none.
bool TOLEExcel::ExportDataSource(const ListModel &rows)
{
    if (!m_opened || rows.fieldCount() == 0)
        return false;
    return write([&](Sheet &s) {
        struct Field {
            int column;
            bool text, date, yesNo;
        };
        QList<Field> fields;
        for (int c = 0; c < rows.fieldCount(); ++c) {
            const QString name = rows.fieldName(c);
            // Field keeps the column in the list, while its position in fields is the column in
            // the sheet, so skipped fields leave no gap: of ID, 商品名称, 备注 the list columns 1 and 2
            // go to sheet columns 0 and 1.
            if (!skipped(name))
                fields << Field{c, textField(name), name.contains(QStringLiteral("日期")), rows.isBoolean(c)};
        }
        for (int i = 0; i < fields.size(); ++i) {
            s.writer.writeText(s.row, i, rows.fieldName(fields.at(i).column), s.titleStyle());
            if (fields.at(i).date) // the whole column is text
                s.writer.setColumnWidth(i, 12, xlsx::Style::Text);
        }
        ++s.row;
        for (ListModel::Reader reader = rows.read(); reader.next(); ++s.row) {
            for (int i = 0; i < fields.size(); ++i) {
                const Field &f = fields.at(i);
                const QVariant v = reader.value(f.column);
                if (v.isNull() || !v.isValid())
                    continue;
                // A yes/no column is turned into words only where the value is a number or a bool;
                // a text in it falls through to the branches below.
                if (f.yesNo && (Numbers::isNumericValue(v) || v.typeId() == QMetaType::Bool))
                    s.writer.writeText(s.row, i, v.toBool() ? QStringLiteral("是") : QStringLiteral("否"),
                                       f.text || f.date ? xlsx::Style::Text : xlsx::Style::Normal);
                else if (f.text || f.date)
                    s.writer.writeText(s.row, i, textOf(v), xlsx::Style::Text);
                else if (Numbers::isNumericValue(v))
                    s.writer.writeNumber(s.row, i, v.toDouble());
                else
                    s.writer.writeText(s.row, i, textOf(v));
            }
        }
    });
}

// Unlike ExportDataSource, this drops no field by its name, writes a bool as 1 or 0 and does not
// force date columns to text.
bool TOLEExcel::ExportGrid(const ListGrid &grid)
{
    const ListModel &rows = *grid.listModel();
    if (!m_opened || rows.fieldCount() == 0)
        return false;
    return write([&](Sheet &s) {
        const QList<int> columns = grid.visibleColumns();
        QList<bool> text;
        for (int i = 0; i < columns.size(); ++i) {
            s.writer.writeText(s.row, i, rows.title(columns.at(i)), s.titleStyle());
            text << textField(rows.fieldName(columns.at(i)));
        }
        ++s.row;
        for (ListModel::Reader reader = rows.read(); reader.next(); ++s.row) {
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = reader.value(columns.at(i));
                if (v.isNull() || !v.isValid())
                    continue;
                if (text.at(i))
                    s.writer.writeText(s.row, i, textOf(v), xlsx::Style::Text);
                else if (Numbers::isNumericValue(v) || v.typeId() == QMetaType::Bool)
                    s.writer.writeNumber(s.row, i, v.toDouble());
                else
                    s.writer.writeText(s.row, i, textOf(v));
            }
        }
    });
}

// setVisible has to follow OpenExcel to take effect. Nothing is written at that point, so it just
// sets the flag, and write() opens the workbook once it is closed.
bool TOLEExcel::exportGrid(const ListGrid &grid, const QString &title)
{
    TOLEExcel excel;
    excel.OpenExcel();
    excel.setVisible(true);
    excel.Title = QStringList{title};
    return excel.ExportGrid(grid);
}

bool TOLEExcel::exportDataSource(const ListModel &rows, const QString &title)
{
    TOLEExcel excel;
    excel.OpenExcel();
    excel.setVisible(true);
    excel.Title = QStringList{title};
    return excel.ExportDataSource(rows);
}
