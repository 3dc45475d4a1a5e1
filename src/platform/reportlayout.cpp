// Laying a report out into pages: bands in their order, master rows with their groups and
// detail rows, page breaks with page headers and footers, and the texts evaluated row by row.
#include "platform/report.h"

#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/reportexpr.h"

#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace report {

// ---------------------------------------------------------------- Report

bool Report::loadFromFile(const QString &path, QString *error)
{
    // The template, file name and filled texts are replaced only after the whole text has parsed,
    // so a failed load leaves the report as it was.
    QFile f(path);
    if (!f.exists()) {
        if (error)
            *error = QStringLiteral("文件不存在");
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // UTF-8 as the program writes it; a file saved by another editor in GBK is read as GBK.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QStringDecoder("GBK").decode(bytes);
    QString why;
    auto t = Template::fromText(text, &why);
    if (!t) {
        if (error)
            *error = why;
        return false;
    }
    m_template = *t;
    m_fileName = QFileInfo(path).absoluteFilePath();
    m_loaded = true;
    // Filled texts are keyed by object name, so those of the previous template would otherwise
    // appear in objects of the same name in the new one.
    m_filled.clear();
    return true;
}

// An empty path means the file last loaded. Saving under another path leaves m_fileName alone, so
// a later save with an empty path still goes to the loaded file.
bool Report::saveToFile(const QString &path, QString *error) const
{
    const QString target = path.isEmpty() ? m_fileName : path;
    if (target.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有文件名");
        return false;
    }
    // Written beside the old file and put in its place only when complete, so a failed save
    // (a full disk, a read-only folder) leaves the template as it was.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = m_template.toText().toUtf8();
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Bound data sets stay, so a template loaded next finds them under the same names.
void Report::clear()
{
    m_template = Template();
    m_fileName.clear();
    m_loaded = false;
    m_filled.clear();
}

// Unlike a load, this keeps the file name and the filled texts.
void Report::setDesign(const Template &t)
{
    m_template = t;
    m_loaded = true;
}

bool Report::hasObject(const QString &name) const { return m_template.object(name) != nullptr; }

// Returns the raw text, with its expressions not evaluated. A text given by setText wins over the
// template's own, even when it is empty.
QString Report::text(const QString &name) const
{
    const ReportObject *o = m_template.object(name);
    if (!o)
        return QString();
    const auto it = m_filled.constFind(name.toLower());
    return it != m_filled.constEnd() ? it.value() : o->text;
}

// The text is kept beside the template, so saving does not write it. Layout parses it like a
// template text, so expressions in it are evaluated too.
bool Report::setText(const QString &name, const QString &text)
{
    const ReportObject *o = m_template.object(name);
    if (!o || o->kind != ObjectKind::Text)
        return false;
    m_filled.insert(name.toLower(), text);
    return true;
}

void Report::resetTexts() { m_filled.clear(); }

void Report::resetText(const QString &name) { m_filled.remove(name.toLower()); }

// Names differing only in case are one binding: a second bind replaces the pointer, while
// m_dataNames keeps the first spelling and its position.
void Report::bind(const QString &name, DataSet *dataSet)
{
    if (!m_data.contains(name.toLower()))
        m_dataNames << name;
    m_data.insert(name.toLower(), dataSet);
}

DataSet *Report::dataSet(const QString &name) const { return m_data.value(name.trimmed().toLower(), nullptr); }

// ---------------------------------------------------------------- layout

namespace {
// Stands for the page count in evaluated texts until layout ends, since the count is unknown while
// rows are still being placed.
const QString kTotalPagesMark = QStringLiteral("\x01TOTALPAGES\x01");
}

// One pass over the template for one PreparedReport. Bands are written at m_y on the last page,
// and the expression evaluator calls back through Context for fields, variables and aggregates,
// which read the current row of each data set. The row must therefore be set before a band is
// emitted. The maps hold pointers into the template's bands and objects, so those lists must not
// change during run().
class Layout : public Context {
public:
    Layout(Report &report, int maxPages) : m_r(report), m_t(report.design()), m_maxPages(maxPages)
    {
        m_out.pageSize = m_t.pageSizeMM();
        m_out.fonts << m_t.font.toFont();
        // m_fontSpecs and m_out.fonts grow in step, and index 0 is the template's font, which
        // fontIndex() returns for objects without their own.
        m_fontSpecs << m_t.font;
        // The first band of a kind wins; a second one of the same kind is never printed.
        for (const Band &b : m_t.bands)
            if (!m_bands.contains(int(b.kind)))
                m_bands.insert(int(b.kind), &b);
        for (const Band &b : m_t.bands) {
            QList<Placed> objects;
            for (const ReportObject &o : m_t.objects)
                if (o.band.compare(b.name, Qt::CaseInsensitive) == 0)
                    objects.append(Placed{&o, o.name.toLower()});
            m_objects.insert(&b, objects);
        }
    }

    PreparedReport run()
    {
        const Band *master = band(BandKind::MasterData);
        DataSet *masterData = master ? boundSet(master->dataSet) : nullptr;
        // The first page's header and the title are emitted before the row loop, so they need a
        // row to read.
        if (masterData)
            masterData->setCurrent(0);

        newPage();
        place(band(BandKind::Title));
        if (master)
            runMaster(*master, masterData);
        place(band(BandKind::Footer));
        place(band(BandKind::Summary));
        // newPage() closes the pages before it, but nothing follows the last page, so its footer
        // is drawn here.
        finishPage();

        // The last page footer must already be emitted, or a mark in it would be left unreplaced.
        const QString total = QString::number(m_out.pages.size());
        for (PreparedPage &p : m_out.pages)
            for (PreparedItem &item : p.items)
                if (item.text.contains(kTotalPagesMark))
                    item.text.replace(kTotalPagesMark, total);
        return std::move(m_out);
    }

    // Context
    QVariant field(const QString &dataSet, const QString &name) override
    {
        // Every row asks for the same few fields: each one's data set and column are found once.
        auto it = m_fields.constFind(qMakePair(dataSet, name));
        if (it == m_fields.constEnd()) {
            const DataSet *d = m_r.dataSet(dataSet);
            // An unknown data set is remembered as null and an unknown column as -1, so failed
            // lookups are not repeated either.
            it = m_fields.insert(qMakePair(dataSet, name), qMakePair(d, d ? d->columnIndex(name) : -1));
        }
        const DataSet *d = it.value().first;
        return d ? d->value(d->current(), it.value().second) : QVariant();
    }

    // Names are compared in upper case exactly as listed; an unknown one gives an invalid value.
    QVariant variable(const QString &name) override
    {
        // A page is appended when it begins, so the size is the current page's number, starting at
        // 1. A page footer is drawn before the next page is appended and still gets its own
        // number.
        if (name == QLatin1String("PAGE#") || name == QLatin1String("PAGE"))
            return m_out.pages.size();
        if (name == QLatin1String("TOTALPAGES#") || name == QLatin1String("TOTALPAGES"))
            return kTotalPagesMark;
        if (name == QLatin1String("LINE#") || name == QLatin1String("LINE"))
            return m_line;
        if (name == QLatin1String("DATE"))
            return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        if (name == QLatin1String("TIME"))
            return Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
        if (name == QLatin1String("NOW"))
            return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return {};
    }

    // Walks the rows of one band's data set, evaluating the argument on each. The band is the
    // named one, else the first master or detail band whose data set the argument mentions, else
    // the master band.
    QVariant aggregate(const QString &fn, const Expr &arg, const QString &bandName) override
    {
        const Band *b = nullptr;
        if (!bandName.isEmpty())
            b = m_t.band(bandName);
        if (!b) {
            const QStringList sets = dataSetsOf(arg);
            for (const Band &candidate : m_t.bands)
                if ((candidate.kind == BandKind::MasterData || candidate.kind == BandKind::DetailData) &&
                    sets.contains(candidate.dataSet.toLower())) {
                    b = &candidate;
                    break;
                }
        }
        if (!b)
            b = band(BandKind::MasterData);
        DataSet *d = b ? boundSet(b->dataSet) : nullptr;
        if (!d)
            return fn == QLatin1String("count") ? QVariant(0) : QVariant(0.0);
        // The scope follows the band: a detail band covers the rows matched to the latest master
        // row, a group footer covers its group, and anything else covers the whole data set.
        const QList<int> rows = b->kind == BandKind::DetailData ? m_detailRows
                                                                : (m_inGroupFooter ? m_groupRows : allRows(*d));
        // Evaluating moves the current row, so it is put back afterwards; otherwise the remaining
        // texts of the band would read the last row summed.
        const int saved = d->current();
        double sum = 0, best = 0;
        int n = 0;
        for (int row : rows) {
            d->setCurrent(row);
            double v = 0;
            if (!toNumber(evaluate(arg, *this), &v))
                continue;
            // The first number is taken whatever its value, so the initial 0 cannot win: min of 5
            // and 7 is 5.
            if (n == 0 || (fn == QLatin1String("min") ? v < best : v > best))
                best = v;
            sum += v;
            ++n;
        }
        d->setCurrent(saved);
        // Rows without a number count here but not in the average. For 10, a non-number and 20,
        // count is 3, sum is 30 and avg is 30 / 2 = 15.
        if (fn == QLatin1String("count"))
            return int(rows.size());
        if (fn == QLatin1String("avg"))
            return n ? sum / n : 0.0;
        if (fn == QLatin1String("min") || fn == QLatin1String("max"))
            return best;
        return sum;
    }

private:
    const Band *band(BandKind kind) const { return m_bands.value(int(kind), nullptr); }

    // Gives null for a blank name, an unknown set or one not bound, so callers need a single
    // check.
    DataSet *boundSet(const QString &name) const
    {
        if (name.trimmed().isEmpty())
            return nullptr;
        DataSet *d = m_r.dataSet(name);
        return d && d->isBound() ? d : nullptr;
    }

    static QList<int> allRows(const DataSet &d)
    {
        QList<int> rows;
        rows.reserve(d.rowCount());
        for (int i = 0; i < d.rowCount(); ++i)
            rows << i;
        return rows;
    }

    // Strictly greater, so the last wanted page gets filled. With a limit of 2, layout goes on
    // until page 3 is opened, and prepare() then drops that page. A limit of 0 means none.
    bool stopped() const { return m_maxPages > 0 && m_out.pages.size() > m_maxPages; }

    double contentTop() const { return m_t.margins.top(); }
    // The footer's height is reserved on each page: height 297, bottom margin 10 and footer 8
    // leave room down to 279.
    double contentBottom() const
    {
        const Band *footer = band(BandKind::PageFooter);
        return m_out.pageSize.height() - m_t.margins.bottom() - (footer ? footer->height : 0);
    }

    void newPage()
    {
        // The old page's footer comes first, while that page is still the last in the list. It
        // reads the row current at the break, which is the row that did not fit.
        finishPage();
        m_out.pages.append(PreparedPage());
        m_pageOpen = true;
        m_y = contentTop();
        if (m_r.onBeginPage) {
            m_r.onBeginPage();
            m_fields.clear(); // the owner may have bound other data
        }
        const Band *ph = band(BandKind::PageHeader);
        if (ph)
            emitBand(*ph, m_t.margins.left());
        if (repeatsHeader())
            emitBand(*m_header, m_t.margins.left());
    }

    void finishPage()
    {
        // The first newPage() has no page to close, and emitBand() needs one in the list.
        if (!m_pageOpen)
            return;
        m_pageOpen = false;
        if (const Band *pf = band(BandKind::PageFooter)) {
            // The footer has a fixed place at the bottom, whatever m_y has reached.
            const double saved = m_y;
            m_y = m_out.pageSize.height() - m_t.margins.bottom() - pf->height;
            emitBand(*pf, m_t.margins.left());
            m_y = saved;
        }
    }

    // Room for a band of this height, on a new page when the page is full.
    void ensureRoom(double height)
    {
        // The second test keeps a band taller than the page from leaving a page with nothing but
        // headers: if only the headers stand above it, it is placed where it is and runs over. The
        // small tolerance absorbs rounding from adding up heights.
        if (m_y + height > contentBottom() + 1e-6 && m_y > contentTop() + 1e-6 + headerHeight())
            newPage();
    }

    // The column titles head each page of master rows, except a page that a group opens
    // (the group's own header comes first and the titles follow it).
    bool repeatsHeader() const { return m_inMaster && m_header && m_header->repeat && !m_groupStarting; }

    double headerHeight() const
    {
        double h = 0;
        if (const Band *ph = band(BandKind::PageHeader))
            h += ph->height;
        if (repeatsHeader())
            h += m_header->height;
        return h;
    }

    void place(const Band *b)
    {
        if (!b || stopped())
            return;
        ensureRoom(b->height);
        emitBand(*b, m_t.margins.left());
    }

    // Prints the master rows with their groups, columns and details. Without a usable data set the
    // band is printed once; with a bound but empty one, not at all.
    void runMaster(const Band &master, DataSet *data)
    {
        m_header = band(BandKind::Header);
        const Band *groupHeader = band(BandKind::GroupHeader);
        const Band *groupFooter = band(BandKind::GroupFooter);
        if (groupHeader && groupHeader->groupField.isEmpty())
            groupHeader = nullptr;
        // With groups, the titles are placed after each group header instead. An empty data set
        // has no groups, so its titles are placed here.
        if (!groupHeader || !data || data->rowCount() == 0)
            place(m_header);
        // Set only after the titles are placed: if placing them opens a new page, newPage() would
        // otherwise print them as well.
        m_inMaster = true;

        const int rows = data ? data->rowCount() : 1;
        const int columns = qMax(1, master.columns);
        const double pageWidth = m_out.pageSize.width() - m_t.margins.left() - m_t.margins.right();
        // With 190 of width, 2 columns and a gap of 10, each column is (190 - 10) / 2 = 90 wide
        // and the second starts 100 to the right.
        const double columnWidth = (pageWidth - master.columnGap * (columns - 1)) / columns;
        int column = 0;
        QVariant groupValue;
        for (int i = 0; i < rows && !stopped(); ++i) {
            if (data)
                data->setCurrent(i);
            m_line = i + 1;
            if (groupHeader && data) {
                const QVariant v = data->currentValue(groupHeader->groupField);
                // A group is a run of neighbouring rows with the same value, so rows must arrive
                // sorted by the field: A, A, B, A makes three groups.
                if (i == 0 || !sameValue(v, groupValue)) {
                    if (i > 0) {
                        // A partly filled line of columns must be closed first, or the group
                        // footer would be drawn over it.
                        closeColumns(&column, master);
                        endGroup(groupFooter, data, i - 1);
                        // endGroup() may have moved back to the closed group's last row; the new
                        // header needs the first row of its own group.
                        data->setCurrent(i);
                    }
                    // Set after the old group's footer, so a page opened for that footer still
                    // repeats the titles.
                    m_groupStarting = true;
                    if (i > 0 && groupHeader->newPage)
                        newPage();
                    groupValue = v;
                    // Cleared only now, because the old group's footer needed these rows for its
                    // aggregates.
                    m_groupRows.clear();
                    place(groupHeader);
                    place(m_header);
                    m_groupStarting = false;
                }
                m_groupRows << i;
                m_line = int(m_groupRows.size()); // numbered within the group
            }
            // Rows side by side share one height, so room is checked only when a line of columns
            // starts.
            if (column == 0)
                ensureRoom(master.height);
            emitBand(master, m_t.margins.left() + column * (columnWidth + master.columnGap), false);
            if (++column >= columns) {
                column = 0;
                m_y += master.height;
            }
            // Details are placed below their master row and move m_y, so they are printed only
            // with a single column.
            if (columns == 1)
                runDetail(master, data);
        }
        closeColumns(&column, master);
        // The loop closes a group when the next one starts, which leaves the last group to be
        // closed here.
        if (groupHeader && data && rows > 0)
            endGroup(groupFooter, data, rows - 1);
        m_inMaster = false;
    }

    // m_y moves only when a line is full. With 5 rows in 3 columns, the second line holds 2 and
    // its height is added here.
    void closeColumns(int *column, const Band &master)
    {
        if (*column > 0) {
            *column = 0;
            m_y += master.height;
        }
    }

    void endGroup(const Band *footer, DataSet *data, int lastRow)
    {
        if (!footer)
            return;
        // The current row is already the next group's first, so the footer would otherwise show
        // that group's fields.
        data->setCurrent(lastRow);
        m_inGroupFooter = true;
        place(footer);
        m_inGroupFooter = false;
    }

    // Finds the detail rows of the current master row by scanning the whole detail set, then
    // prints header, rows and footer. Nothing is printed when no row matches.
    void runDetail(const Band &master, DataSet *masterData)
    {
        const Band *detail = band(BandKind::DetailData);
        if (!detail)
            return;
        DataSet *d = boundSet(detail->dataSet);
        if (!d)
            return;
        m_detailRows.clear();
        // Without a master field or master data, all detail rows are printed under each master
        // row.
        const bool linked = !detail->masterField.isEmpty() && masterData;
        const QVariant key = linked ? masterData->currentValue(detail->masterField) : QVariant();
        // An empty detail field means the column has the same name in both sets.
        const QString detailField = detail->detailField.isEmpty() ? detail->masterField : detail->detailField;
        for (int r = 0; r < d->rowCount(); ++r)
            if (!linked || sameValue(d->value(r, detailField), key))
                m_detailRows << r;
        if (m_detailRows.isEmpty())
            return;
        // LINE counts detail rows from here, and the master's number is restored for the bands
        // that follow, such as the group footer.
        const int savedLine = m_line;
        // The detail header is placed before the loop and reads the first matching row.
        d->setCurrent(m_detailRows.first());
        place(band(BandKind::DetailHeader));
        for (int i = 0; i < m_detailRows.size() && !stopped(); ++i) {
            d->setCurrent(m_detailRows.at(i));
            m_line = i + 1;
            place(detail);
        }
        place(band(BandKind::DetailFooter));
        m_line = savedLine;
        Q_UNUSED(master);
    }

    int fontIndex(const std::optional<FontSpec> &spec)
    {
        if (!spec)
            return 0;
        const int i = int(m_fontSpecs.indexOf(*spec));
        if (i >= 0)
            return i;
        m_fontSpecs << *spec;
        m_out.fonts << spec->toFont();
        return int(m_out.fonts.size() - 1);
    }

    // The reference points into the hash, and an insert may move it, so nothing called while the
    // parts are being evaluated may call parsed().
    const QList<TextPart> &parsed(const QString &text)
    {
        auto it = m_parsed.find(text);
        if (it == m_parsed.end())
            it = m_parsed.insert(text, parseText(text));
        return it.value();
    }

    std::shared_ptr<const QImage> picture(const QString &file)
    {
        auto it = m_pictures.find(file);
        if (it != m_pictures.end())
            return it.value();
        QString path = file;
        if (QFileInfo(path).isRelative()) {
            // Relative names start from the template's folder, or from the program folder when the
            // report has no file.
            const QString base = m_r.fileName().isEmpty() ? ProgramFolder::path() : QFileInfo(m_r.fileName()).absolutePath();
            path = base + QLatin1Char('/') + file;
        }
        QImage img(path);
        auto p = img.isNull() ? nullptr : std::make_shared<const QImage>(img);
        // A picture that failed to load is stored as null, so the file is not tried again for each
        // row.
        m_pictures.insert(file, p);
        return p;
    }

    // Puts one band's objects at the current position (and moves on unless told not to).
    void emitBand(const Band &b, double x0, bool advance = true)
    {
        if (m_r.onBeginBand) {
            // The owner may set texts or bind data here for the band about to be drawn, so the
            // field cache is dropped and filled texts are looked up afterwards.
            m_r.onBeginBand(b);
            m_fields.clear();
        }
        PreparedPage &page = m_out.pages.last();
        for (const Placed &placed : m_objects.value(&b)) {
            const ReportObject &o = *placed.object;
            PreparedItem item;
            item.kind = o.kind;
            item.object = o.name;
            // Object positions are relative to the band's top left corner.
            item.rect = o.rect.translated(x0, m_y);
            switch (o.kind) {
            case ObjectKind::Text: {
                const auto filled = m_r.m_filled.constFind(placed.lowerName);
                item.text = evaluateText(parsed(filled != m_r.m_filled.constEnd() ? filled.value() : o.text), *this, o.format,
                                         &item.number);
                // A carriage return breaks a text into lines as a line feed does (a painter
                // would show it as a blank).
                if (item.text.contains(QLatin1Char('\r')))
                    item.text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
                item.font = fontIndex(o.font);
                item.flags = int(o.align) | (o.wrap ? int(Qt::TextWordWrap) : 0);
                item.frame = o.frame;
                item.lineWidth = o.lineWidth;
                // Skips the append below, so an empty text leaves no item unless its frame has to
                // be drawn.
                if (item.text.isEmpty() && !item.frame)
                    continue;
                break;
            }
            case ObjectKind::Line:
                item.lineWidth = o.lineWidth;
                break;
            case ObjectKind::Barcode: {
                const QString data = evaluateText(parsed(o.text), *this, QString()).trimmed();
                item.barcode = data.isEmpty() ? nullptr : encodeBarcode(o.symbology, data);
                item.text = o.showText ? data : QString();
                item.font = fontIndex(o.font);
                // Data that could not be encoded still prints as text if the object shows its
                // text.
                if (!item.barcode && item.text.isEmpty())
                    continue;
                item.flags = Qt::AlignHCenter | Qt::AlignBottom;
                break;
            }
            case ObjectKind::Picture:
                item.picture = picture(o.text);
                if (!item.picture)
                    continue;
                break;
            }
            page.items.append(std::move(item));
        }
        // Master rows pass false, because several may stand on one line; runMaster() and
        // closeColumns() add the height.
        if (advance)
            m_y += b.height;
    }

    struct Placed {
        const ReportObject *object;
        // The key into m_filled, lowered once here rather than for each printed row.
        QString lowerName;
    };

    Report &m_r;
    const Template &m_t;
    QHash<const Band *, QList<Placed>> m_objects; // each band's objects in drawing order
    int m_maxPages;
    PreparedReport m_out;
    QList<FontSpec> m_fontSpecs;
    QHash<int, const Band *> m_bands;
    QHash<QString, QList<TextPart>> m_parsed;
    QHash<QPair<QString, QString>, QPair<const DataSet *, int>> m_fields; // (data set, field) as written
    QHash<QString, std::shared_ptr<const QImage>> m_pictures;
    const Band *m_header = nullptr;
    bool m_pageOpen = false;
    bool m_inMaster = false;
    // Makes aggregate() use m_groupRows instead of the whole data set.
    bool m_inGroupFooter = false;
    bool m_groupStarting = false;
    // Master rows of the open group so far; complete by the time its footer is placed.
    QList<int> m_groupRows;
    QList<int> m_detailRows;
    // Top of the next band, measured from the top of the page.
    double m_y = 0;
    int m_line = 0;
};

// Each call lays out afresh with the current data and filled texts. Without a loaded template the
// result has no pages.
PreparedReport Report::prepare(int maxPages)
{
    if (!m_loaded)
        return PreparedReport();
    Layout layout(*this, maxPages);
    PreparedReport out = layout.run();
    // Removes the extra page that layout opened to find out that the last wanted one was full.
    if (maxPages > 0)
        while (out.pages.size() > maxPages)
            out.pages.removeLast();
    return out;
}

}
