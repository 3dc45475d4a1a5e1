// The generic workbook import: a template query names the target table's columns under the
// titles a workbook is expected to carry; the import finds the title row, matches the titles,
// checks the key columns, and appends one record per row with the conversions, defaults and
// duplicate rules of its kind (goods, members, partners, purchase lines), all rows and the
// import report in one transaction.
#pragma once
#include "platform/xlsx.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ExactAmount;

namespace excelimport {

// What the opener says about the target.
struct Settings {
    QString templateSql;
    bool goodsMode = false;  // spxx
    bool memberMode = false; // HYXX
    bool recordMode = false; // purchase lines of ypRk
    bool returnMode = false; // the lines are returns: quantity, total, paid and debt stored negative
    int partyType = 0;       // KhGHS.Peotype 1..3, 0 not a partner import
};

// One column of the template: its title (the alias) and the table's column.
struct Field {
    QString name;
    QString column;
};

struct Template {
    QString table;
    QList<Field> fields;
    QString query; // the template as this database runs it (one row)

    QStringList names() const;
    const Field *field(const QString &name) const;
};

// The template query "select top 1 a, b as 标题, … from table [where …]"; nothing when it
// cannot be read.
std::optional<Template> parseTemplate(const QString &sql);

// The titles a workbook must carry, separated by ",", "(*)" behind the required ones.
QString expectedTitles(const Template &t);

// The workbook as an import reads it: its first five rows, where the titles are looked for,
// read at once; the rows after them as the import goes, so that memory holds one row of them.
struct Workbook {
    static constexpr int TitleRows = 5;
    explicit Workbook(const QString &path) : reader(path) {}
    // Opens the workbook and reads its first rows; false when it cannot be read
    // (reader.error() names the file and says why).
    bool open();
    // Row `row` (from 0, rows asked for in ascending order from the first data row on);
    // false after the last row and when the reading fails (reader.failed()).
    bool row(int row, xlsx::Row &out);

    xlsx::SheetReader reader;
    xlsx::Sheet head;
};

// Titles matched to the worksheet's columns (0-based), in the order found.
struct Titles {
    QList<std::pair<QString, int>> pairs;
    int firstDataRow = -1; // 0-based; -1 when no title row was found in the first five rows
    int exactMatches = 0;
};
Titles findTitles(const xlsx::Sheet &sheet, const Template &t, bool memberMode);

// The message of the first key column the workbook lacks; empty when all are there.
QString missingColumn(const Titles &titles, const Template &t, const Settings &s);

// The word for a partner type: "客户", "供货商" or "往来单位".
QString partyWord(int partyType);

// The goods rules that the goods subsystem supplies (the goods editor's rules hold for
// imported goods as well).
struct GoodsRules {
    // Why goods with this key and internal code cannot be added (a code that belongs to
    // other goods, an internal code of other goods); empty when they can.
    using Conflict = std::function<QString(const QString &category, const QString &name, const QString &spec,
                                           const QString &code, const QString &internalCode)>;
    // Makes the check for one import (its statements prepared once).
    std::function<Conflict()> conflictCheck;
    // Adds the category under the tree's root unless it exists.
    std::function<void(const QString &category)> ensureCategory;
};
void setGoodsRules(GoodsRules rules);
GoodsRules &currentGoodsRules();

// One import of a read worksheet.
class Import {
public:
    // The workbook is read on from the first data row as the rows are imported.
    Import(const Settings &settings, const Template &t, Workbook &book, const Titles &titles, const QString &fileName);
    ~Import();

    // Called before each row (window messages, the gauge) with the rows done so far.
    std::function<void(int done)> beforeRow;
    // Called for each row skipped, with the message the operator is shown.
    std::function<void(const QString &message)> skippedRow;

    enum class Result {
        Completed, // rows and report committed together
        Stopped,   // an empty key: nothing kept, a failure report written
        Failed,    // the database refused: nothing kept, a failure report written
        Unreadable, // the workbook turned out damaged on the way: nothing kept, no report
    };
    Result run();

    int imported = 0;
    int skipped = 0;
    QString failureDetails;
    QString stopMessage; // the message of a stopped, failed or unreadable import
    qint64 reportId = -1;

private:
    struct Row;
    struct Prepared;
    bool readRow(int row, const xlsx::Row &cells, Row &values);
    QString existing(int row, Row &values);
    QString invalid(int row, Row &values);
    void complete(Row &values);
    // Whether the field is one of a return's figures stored negative (quantity, total, paid, debt).
    bool signedField(const QString &name) const;
    // The number of a field of the row (0 when none), a return's figures positive.
    ExactAmount cellAmount(const Row &values, const QString &name) const;
    // Why a number read from a cell of field `name` is refused (its box's own rule), or empty.
    QString numberRefusal(const QString &name, const ExactAmount &number, const Row &values) const;
    // Why a completed purchase line is refused (its paid and debt do not make its total), or empty.
    QString lineRefusal(const Row &values) const;
    void insert(const Row &values);
    void writeReport(const QString &summary, const QString &unknown, const QString &failures);

    Settings m_settings;
    const Template &m_template;
    Workbook &m_book;
    const Titles &m_titles;
    QString m_fileName;
    QString m_stopReport, m_stopDetail;
    std::unique_ptr<Prepared> m_sql;
};

}
