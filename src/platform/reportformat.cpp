// The template text format: reading, writing, and the lookups of bands and objects.
#include "platform/report.h"

#include "platform/printfont.h"

#include <QRegularExpression>
#include <QSet>

namespace report {

namespace {

// The words of the kind key, used for writing by bandKindName and for reading by bandKindFromName.
// They are part of the saved format, so renaming one makes existing templates fail to load.
const QList<QPair<BandKind, QString>> &bandNames()
{
    static const QList<QPair<BandKind, QString>> names = {
        {BandKind::Title, QStringLiteral("title")},
        {BandKind::PageHeader, QStringLiteral("pageheader")},
        {BandKind::Header, QStringLiteral("header")},
        {BandKind::GroupHeader, QStringLiteral("groupheader")},
        {BandKind::MasterData, QStringLiteral("masterdata")},
        {BandKind::DetailHeader, QStringLiteral("detailheader")},
        {BandKind::DetailData, QStringLiteral("detaildata")},
        {BandKind::DetailFooter, QStringLiteral("detailfooter")},
        {BandKind::GroupFooter, QStringLiteral("groupfooter")},
        {BandKind::Footer, QStringLiteral("footer")},
        {BandKind::Summary, QStringLiteral("summary")},
        {BandKind::PageFooter, QStringLiteral("pagefooter")},
    };
    return names;
}

// The section words for objects. They must stay lower case, because fromText lowers the word it
// reads and then compares it exactly.
const QList<QPair<ObjectKind, QString>> &objectNames()
{
    static const QList<QPair<ObjectKind, QString>> names = {
        {ObjectKind::Text, QStringLiteral("text")},
        {ObjectKind::Line, QStringLiteral("line")},
        {ObjectKind::Barcode, QStringLiteral("barcode")},
        {ObjectKind::Picture, QStringLiteral("picture")},
    };
    return names;
}

// Sizes in millimetres, width first, as upright sheets. Landscape is applied later by pageSizeMM.
const QList<QPair<QString, QSizeF>> &papers()
{
    static const QList<QPair<QString, QSizeF>> list = {
        {QStringLiteral("A4"), QSizeF(210, 297)},
        {QStringLiteral("A5"), QSizeF(148, 210)},
        {QStringLiteral("B5"), QSizeF(176, 250)},
        {QStringLiteral("Letter"), QSizeF(215.9, 279.4)},
    };
    return list;
}

QString num(double v) { return QString::number(v, 'g', 10); }

// Makes a value fit on one line and survive the trimming in fromText. A space, then a, a line
// break and b become \sa\nb. Only the outermost space at each end is replaced, because it then
// shields the spaces inside it from trimming.
QString escape(const QString &value)
{
    QString v = value;
    // The pair has to go first, otherwise a Windows line end would turn into two line breaks.
    v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    for (QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    // This follows the loop so that the backslash of \s is not doubled itself. A value of one
    // single space becomes \s here, and the test of the end then no longer applies.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    if (out.endsWith(QLatin1Char(' ')))
        out.replace(out.size() - 1, 1, QLatin1String("\\s"));
    return out;
}

// Undoes escape in one pass from left to right, taking both characters of a pair at once. That way
// an escaped backslash followed by n gives a backslash and an n, where separate replacements could
// see a line break. Unknown pairs and a lone backslash at the end are kept as typed.
QString unescape(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value.at(i + 1);
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('s')) {
                out += QLatin1Char(' ');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Any other word gives nothing, and the caller picks its own default: newpage and wrap fall back
// to false, repeat and showtext to true.
std::optional<bool> parseBool(const QString &v)
{
    const QString t = v.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// Spaces and commas both separate, so "10, 10 5,5" is four numbers. One bad number or a wrong
// count refuses the whole list, which lets callers index up to count - 1 without a check.
std::optional<QList<double>> parseNumbers(const QString &v, int count)
{
    const QStringList parts = v.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (parts.size() != count)
        return std::nullopt;
    QList<double> out;
    for (const QString &p : parts) {
        bool ok = false;
        const double d = p.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        out << d;
    }
    return out;
}

// Words may come in any order, and the last one for each direction wins. A missing direction keeps
// its default, so "right" means right and middle, and an empty value means left and middle. An
// unknown word refuses the whole value.
std::optional<Qt::Alignment> parseAlign(const QString &v)
{
    Qt::Alignment h = Qt::AlignLeft, vert = Qt::AlignVCenter;
    for (const QString &t : v.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (t == QLatin1String("left"))
            h = Qt::AlignLeft;
        else if (t == QLatin1String("center") || t == QLatin1String("centre"))
            h = Qt::AlignHCenter;
        else if (t == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (t == QLatin1String("justify"))
            h = Qt::AlignJustify;
        else if (t == QLatin1String("top"))
            vert = Qt::AlignTop;
        else if (t == QLatin1String("middle"))
            vert = Qt::AlignVCenter;
        else if (t == QLatin1String("bottom"))
            vert = Qt::AlignBottom;
        else
            return std::nullopt;
    }
    return h | vert;
}

// Both directions are written, even the defaults, in words that parseAlign reads. Left and middle
// are what remains when no other flag is set.
QString alignText(Qt::Alignment a)
{
    QString h = QStringLiteral("left");
    if (a & Qt::AlignHCenter)
        h = QStringLiteral("center");
    else if (a & Qt::AlignRight)
        h = QStringLiteral("right");
    else if (a & Qt::AlignJustify)
        h = QStringLiteral("justify");
    QString v = QStringLiteral("middle");
    if (a & Qt::AlignTop)
        v = QStringLiteral("top");
    else if (a & Qt::AlignBottom)
        v = QStringLiteral("bottom");
    return h + QLatin1Char(' ') + v;
}

// Sides add up, while "none" clears what came before it: "left none top" leaves only the top. An
// empty value gives no frame.
std::optional<int> parseFrame(const QString &v)
{
    int f = 0;
    for (const QString &t : v.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (t == QLatin1String("all"))
            f |= FrameAll;
        else if (t == QLatin1String("none"))
            f = 0;
        else if (t == QLatin1String("left"))
            f |= FrameLeft;
        else if (t == QLatin1String("top"))
            f |= FrameTop;
        else if (t == QLatin1String("right"))
            f |= FrameRight;
        else if (t == QLatin1String("bottom"))
            f |= FrameBottom;
        else
            return std::nullopt;
    }
    return f;
}

// The full frame gets its short word first. Other combinations list their sides, and no known side
// gives "none", so the value is never empty.
QString frameText(int f)
{
    if (f == FrameAll)
        return QStringLiteral("all");
    QStringList s;
    if (f & FrameLeft)
        s << QStringLiteral("left");
    if (f & FrameTop)
        s << QStringLiteral("top");
    if (f & FrameRight)
        s << QStringLiteral("right");
    if (f & FrameBottom)
        s << QStringLiteral("bottom");
    return s.isEmpty() ? QStringLiteral("none") : s.join(QLatin1Char(' '));
}

} // namespace

// ---------------------------------------------------------------- fonts and names

QFont FontSpec::toFont() const
{
    QFont f;
    // The order is the order of preference: the font's own family first, then the families of
    // printfont as fallbacks for when it is not installed or lacks a character.
    QStringList families;
    if (!family.trimmed().isEmpty())
        families << family.trimmed();
    families << printfont::families();
    f.setFamilies(families);
    // Qt accepts only point sizes above zero, so an unset or negative size prints as 10.
    f.setPointSizeF(size > 0 ? size : 10);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QString FontSpec::toText() const
{
    // The size has to lead, because fromText takes a number for the size only until the first word
    // of the family. The family goes last since it may hold spaces.
    QStringList parts{num(size)};
    if (bold)
        parts << QStringLiteral("bold");
    if (italic)
        parts << QStringLiteral("italic");
    if (underline)
        parts << QStringLiteral("underline");
    if (!family.isEmpty())
        parts << family;
    return parts.join(QLatin1Char(' '));
}

// Size and family come from base when the text leaves them out, but the styles do not: "12" on a
// bold base gives a font that is not bold. "9 bold Song 2" gives size 9, bold and the family "Song
// 2", as a number after a family word belongs to the name.
FontSpec FontSpec::fromText(const QString &text, const FontSpec &base)
{
    FontSpec f = base;
    f.bold = f.italic = f.underline = false;
    QStringList family;
    for (const QString &t : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double size = t.toDouble(&ok);
        if (ok && family.isEmpty())
            f.size = size;
        else if (t.compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0)
            f.bold = true;
        else if (t.compare(QLatin1String("italic"), Qt::CaseInsensitive) == 0)
            f.italic = true;
        else if (t.compare(QLatin1String("underline"), Qt::CaseInsensitive) == 0)
            f.underline = true;
        else
            family << t;
    }
    if (!family.isEmpty())
        f.family = family.join(QLatin1Char(' '));
    return f;
}

QString bandKindName(BandKind kind)
{
    for (const auto &p : bandNames())
        if (p.first == kind)
            return p.second;
    return QString();
}

// Spaces around the name and its case are ignored. Nothing is returned for an unknown name, which
// fromText reports as an error.
std::optional<BandKind> bandKindFromName(const QString &name)
{
    for (const auto &p : bandNames())
        if (p.second.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return p.first;
    return std::nullopt;
}

QString objectKindName(ObjectKind kind)
{
    for (const auto &p : objectNames())
        if (p.first == kind)
            return p.second;
    return QString();
}

// ---------------------------------------------------------------- template lookups

std::optional<QSizeF> Template::paperSize(const QString &paper)
{
    // Known names are tried first, then a size in millimetres such as "241 x 140" or "241*139.7".
    // Static lookup, so fromText can check a value before storing it.
    for (const auto &p : papers())
        if (p.first.compare(paper.trimmed(), Qt::CaseInsensitive) == 0)
            return p.second;
    static const QRegularExpression custom(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*[xX×*]\\s*(\\d+(?:\\.\\d+)?)\\s*$"));
    const auto m = custom.match(paper);
    if (!m.hasMatch())
        return std::nullopt;
    const QSizeF s(m.captured(1).toDouble(), m.captured(2).toDouble());
    // A side under 10 mm is refused like an unreadable size.
    if (s.width() < 10 || s.height() < 10)
        return std::nullopt;
    return s;
}

QSizeF Template::pageSizeMM() const
{
    // A paper name that paperSize does not know falls back to A4. Landscape swaps the sides of
    // custom sizes as well, so "241x140" in landscape is 140 wide and 241 high.
    QSizeF s = paperSize(paper).value_or(QSizeF(210, 297));
    if (orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

// Case is ignored, and the first match wins. The pointer leads into the list itself, so it must
// not be kept while bands are added or removed.
Band *Template::band(const QString &name)
{
    for (Band &b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Band *Template::band(const QString &name) const { return const_cast<Template *>(this)->band(name); }

// Works like the band lookup, with the same limit on how long the pointer may be kept.
ReportObject *Template::object(const QString &name)
{
    for (ReportObject &o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

const ReportObject *Template::object(const QString &name) const { return const_cast<Template *>(this)->object(name); }

// Keeps the order of the objects list. The pointers are into that list and last only as long as it
// is unchanged.
QList<const ReportObject *> Template::objectsOf(const QString &bandName) const
{
    QList<const ReportObject *> out;
    for (const ReportObject &o : objects)
        if (o.band.compare(bandName, Qt::CaseInsensitive) == 0)
            out << &o;
    return out;
}

// ---------------------------------------------------------------- writing

QString Template::toText() const
{
    // The order matters for reading back: the report section comes before the objects because
    // their fonts build on the report font. Objects are reached through their band, so one that
    // names no existing band is not written.
    QString out;
    auto line = [&](const QString &key, const QString &value) { out += key + QStringLiteral(" = ") + value + QLatin1Char('\n'); };
    // Comment lines go above the first section, the only place where fromText collects them. Blank
    // lines within the comment are dropped.
    for (const QString &c : comment.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += QStringLiteral("; ") + c + QLatin1Char('\n');
    out += QStringLiteral("[report]\n");
    line(QStringLiteral("paper"), paper);
    line(QStringLiteral("orientation"), orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    line(QStringLiteral("margins"), QStringList{num(margins.left()), num(margins.top()), num(margins.right()), num(margins.bottom())}.join(QLatin1Char(' ')));
    line(QStringLiteral("font"), font.toText());
    for (const Band &b : bands) {
        out += QStringLiteral("\n[band ") + b.name + QStringLiteral("]\n");
        line(QStringLiteral("kind"), bandKindName(b.kind));
        line(QStringLiteral("height"), num(b.height));
        if (!b.dataSet.isEmpty())
            line(QStringLiteral("dataset"), b.dataSet);
        // Keys that concern one kind of band are written for that kind only, and the optional ones
        // below only when they hold something.
        if (b.kind == BandKind::GroupHeader) {
            line(QStringLiteral("group"), b.groupField);
            line(QStringLiteral("newpage"), b.newPage ? QStringLiteral("1") : QStringLiteral("0"));
        }
        if (b.kind == BandKind::Header)
            line(QStringLiteral("repeat"), b.repeat ? QStringLiteral("1") : QStringLiteral("0"));
        if (!b.masterField.isEmpty())
            line(QStringLiteral("master"), b.masterField);
        if (!b.detailField.isEmpty())
            line(QStringLiteral("detail"), b.detailField);
        // A single column is left unsaid, and then the gap is not written either.
        if (b.columns > 1) {
            line(QStringLiteral("columns"), QString::number(b.columns));
            line(QStringLiteral("columngap"), num(b.columnGap));
        }
        for (const ReportObject *o : objectsOf(b.name)) {
            out += QLatin1Char('[') + objectKindName(o->kind) + QLatin1Char(' ') + o->name + QStringLiteral("]\n");
            line(QStringLiteral("band"), o->band);
            line(QStringLiteral("rect"), QStringList{num(o->rect.x()), num(o->rect.y()), num(o->rect.width()), num(o->rect.height())}.join(QLatin1Char(' ')));
            // Each kind writes only the keys it uses. Free text passes through escape, since a
            // line break in it would otherwise start a new line of the template.
            switch (o->kind) {
            case ObjectKind::Text:
                line(QStringLiteral("text"), escape(o->text));
                // Without this line the object has no font of its own. A font with an empty family
                // is written without one and takes the report font's family when read.
                if (o->font)
                    line(QStringLiteral("font"), o->font->toText());
                line(QStringLiteral("align"), alignText(o->align));
                if (o->wrap)
                    line(QStringLiteral("wrap"), QStringLiteral("1"));
                // For a text the line width is kept only together with a frame.
                if (o->frame) {
                    line(QStringLiteral("frame"), frameText(o->frame));
                    line(QStringLiteral("linewidth"), num(o->lineWidth));
                }
                if (!o->format.isEmpty())
                    line(QStringLiteral("format"), o->format);
                break;
            case ObjectKind::Line:
                line(QStringLiteral("linewidth"), num(o->lineWidth));
                break;
            case ObjectKind::Barcode:
                line(QStringLiteral("text"), escape(o->text));
                line(QStringLiteral("symbology"), o->symbology.isEmpty() ? QStringLiteral("auto") : o->symbology);
                line(QStringLiteral("showtext"), o->showText ? QStringLiteral("1") : QStringLiteral("0"));
                if (o->font)
                    line(QStringLiteral("font"), o->font->toText());
                break;
            case ObjectKind::Picture:
                // A picture keeps its file in the text field and only the key differs. The reader
                // accepts both keys for that field.
                line(QStringLiteral("file"), escape(o->text));
                break;
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- reading

std::optional<Template> Template::fromText(const QString &text, QString *error)
{
    // The text is read line by line, and section says where the next setting belongs: to the
    // report, to the last band or to the last object. The first error ends the reading with
    // nothing returned. Keys that a section does not know are skipped without an error. On success
    // the error string is left untouched.
    Template t;
    enum class Section { None, Report, Band, Object } section = Section::None;
    int lineNo = 0;
    QString why;
    // Bands and objects share this set, so a band and an object cannot have the same name. Names
    // are stored in lower case because the lookups ignore case.
    QSet<QString> names;
    // Returning its result lets each check report and leave in one statement. Lines count from 1,
    // as an editor shows them.
    auto fail = [&](const QString &reason) -> std::optional<Template> {
        if (error)
            *error = QStringLiteral("第") + QString::number(lineNo) + QStringLiteral("行：") + reason;
        return std::nullopt;
    };
    // The name may hold spaces: "[band Master Data 1]" gives the kind "band" and the name "Master
    // Data 1". The name is optional here because [report] has none; other sections are checked for
    // it below.
    static const QRegularExpression header(QStringLiteral("^\\[\\s*(\\w+)(?:\\s+(.+?))?\\s*\\]$"));

    // The mark is not white space, so trimming would leave it, and the first section or comment
    // line would not be recognised.
    QString body = text;
    if (body.startsWith(QChar(0xFEFF))) // a byte order mark left by an editor
        body.remove(0, 1);
    // Splitting at the line feed is enough for Windows files too, as trimming each line removes
    // the carriage return.
    const QStringList lines = body.split(QLatin1Char('\n'));
    QStringList comments;
    for (const QString &raw : lines) {
        ++lineNo;
        const QString s = raw.trimmed();
        // Only comments ahead of the first section are kept in the template; later ones are read
        // over. This test comes first, so a comment may contain brackets or an equals sign.
        if (s.startsWith(QLatin1Char(';')) || s.startsWith(QLatin1Char('#'))) {
            if (section == Section::None)
                comments << s.mid(1).trimmed();
            continue;
        }
        if (s.isEmpty())
            continue;
        // Section lines are told apart before the search for "=", so a name may contain that sign.
        // A setting such as "text = [PAGE#]" does not begin with a bracket and so is not taken for
        // a section.
        const auto h = header.match(s);
        if (h.hasMatch()) {
            const QString kind = h.captured(1).toLower();
            const QString name = h.captured(2).trimmed();
            // Handled ahead of the name checks, since it needs no name. It may appear again, and
            // its settings then replace the earlier ones.
            if (kind == QLatin1String("report")) {
                section = Section::Report;
                continue;
            }
            if (name.isEmpty())
                return fail(QStringLiteral("缺少名称：") + s);
            if (names.contains(name.toLower()))
                return fail(QStringLiteral("名称重复：") + name);
            names.insert(name.toLower());
            if (kind == QLatin1String("band")) {
                Band b;
                b.name = name;
                t.bands << b;
                section = Section::Band;
                continue;
            }
            bool known = false;
            for (const auto &p : objectNames())
                if (p.second == kind) {
                    ReportObject o;
                    o.name = name;
                    o.kind = p.first;
                    // A line object starts at 0.3 wide, and its own linewidth key replaces that.
                    if (o.kind == ObjectKind::Line)
                        o.lineWidth = 0.3;
                    t.objects << o;
                    known = true;
                }
            if (!known)
                return fail(QStringLiteral("未知的节：") + kind);
            section = Section::Object;
            continue;
        }
        // The first equals sign separates, so "text = a = b" has the value "a = b". Zero is
        // refused together with "not found", because the key would be empty.
        const int eq = int(s.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            return fail(QStringLiteral("应为“名称 = 值”：") + s);
        const QString key = s.left(eq).trimmed().toLower();
        const QString value = s.mid(eq + 1).trimmed();

        if (section == Section::None)
            return fail(QStringLiteral("设置前缺少节名"));
        if (section == Section::Report) {
            if (key == QLatin1String("paper")) {
                // Checked here so that a mistyped paper is reported instead of becoming A4 in
                // pageSizeMM. The text is stored as typed, not the size.
                if (!paperSize(value))
                    return fail(QStringLiteral("纸张有误：") + value);
                t.paper = value;
            } else if (key == QLatin1String("orientation")) {
                // Any word other than landscape means portrait.
                t.orientation = value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0 ? QPageLayout::Landscape
                                                                                                    : QPageLayout::Portrait;
            } else if (key == QLatin1String("margins")) {
                // The order is left, top, right, bottom, as toText writes it.
                const auto m = parseNumbers(value, 4);
                if (!m)
                    return fail(QStringLiteral("页边距应为四个数字"));
                t.margins = QMarginsF(m->at(0), m->at(1), m->at(2), m->at(3));
            } else if (key == QLatin1String("font")) {
                t.font = FontSpec::fromText(value, t.font);
            }
            continue;
        }
        if (section == Section::Band) {
            // The section is entered only after a band was appended, so the list is not empty and
            // its last entry is the band being read.
            Band &b = t.bands.last();
            if (key == QLatin1String("kind")) {
                const auto k = bandKindFromName(value);
                if (!k)
                    return fail(QStringLiteral("未知的区域类型：") + value);
                b.kind = *k;
            } else if (key == QLatin1String("height")) {
                // Zero is a valid height; text that is no number and negative values are not.
                bool ok = false;
                b.height = value.toDouble(&ok);
                if (!ok || b.height < 0)
                    return fail(QStringLiteral("高度有误：") + value);
            } else if (key == QLatin1String("dataset")) {
                b.dataSet = value;
            } else if (key == QLatin1String("group")) {
                b.groupField = value;
            } else if (key == QLatin1String("newpage")) {
                b.newPage = parseBool(value).value_or(false);
            } else if (key == QLatin1String("repeat")) {
                b.repeat = parseBool(value).value_or(true);
            } else if (key == QLatin1String("master")) {
                b.masterField = value;
            } else if (key == QLatin1String("detail")) {
                b.detailField = value;
            } else if (key == QLatin1String("columns")) {
                // The limits also absorb bad input: a word converts to 0 and becomes 1, and 50
                // becomes 20.
                b.columns = qBound(1, value.toInt(), 20);
            } else if (key == QLatin1String("columngap")) {
                b.columnGap = value.toDouble();
            }
            continue;
        }
        // Only the object section is left at this point, and its header has just appended the
        // entry that last() returns.
        ReportObject &o = t.objects.last();
        if (key == QLatin1String("band")) {
            o.band = value;
        } else if (key == QLatin1String("rect")) {
            const auto r = parseNumbers(value, 4);
            if (!r)
                return fail(QStringLiteral("位置应为四个数字：x y 宽 高"));
            o.rect = QRectF(r->at(0), r->at(1), r->at(2), r->at(3));
        } else if (key == QLatin1String("text") || key == QLatin1String("file")) {
            o.text = unescape(value);
        } else if (key == QLatin1String("font")) {
            // The base is the report font as read so far, so a report font further down does not
            // reach this object.
            o.font = FontSpec::fromText(value, t.font);
        } else if (key == QLatin1String("align")) {
            const auto a = parseAlign(value);
            if (!a)
                return fail(QStringLiteral("对齐方式有误：") + value);
            o.align = *a;
        } else if (key == QLatin1String("wrap")) {
            o.wrap = parseBool(value).value_or(false);
        } else if (key == QLatin1String("frame")) {
            const auto f = parseFrame(value);
            if (!f)
                return fail(QStringLiteral("边框有误：") + value);
            o.frame = *f;
        } else if (key == QLatin1String("linewidth")) {
            o.lineWidth = value.toDouble();
        } else if (key == QLatin1String("format")) {
            o.format = value;
        } else if (key == QLatin1String("symbology")) {
            o.symbology = value.toLower();
        } else if (key == QLatin1String("showtext")) {
            o.showText = parseBool(value).value_or(true);
        }
    }
    t.comment = comments.join(QLatin1Char('\n'));
    // This waits until the end because an object may stand above its band in the text. An object
    // without a band key fails as well, since no band has an empty name. The message names the
    // object instead of a line.
    for (const ReportObject &o : t.objects)
        if (!t.band(o.band)) {
            lineNo = 0;
            if (error)
                *error = QStringLiteral("对象 ") + o.name + QStringLiteral(" 所在的区域“") + o.band + QStringLiteral("”不存在");
            return std::nullopt;
        }
    return t;
}

}
