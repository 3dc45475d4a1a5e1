// The caption that names a field for the operator, read from the labels of its form: what a
// refused paste tells the operator when the field has no message of its own.
#include "widgets/textlimit.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

// The widget the operator sees as the field: a combo box or spin box for its own edit.
const QWidget *fieldOf(const QWidget *w)
{
    if (auto *combo = qobject_cast<const QComboBox *>(w->parentWidget()); combo && combo->lineEdit() == w)
        return combo;
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w->parentWidget()))
        return spin;
    return w;
}

// A label's text as a caption: without markup, mnemonics, a closing colon or asterisk, the
// blanks that align a Chinese caption ("  合  计"), a "（必填）" or "（最多200字）" note and a
// leading "请输入".
QString cleaned(QString text)
{
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    static const QRegularExpression mnemonicNote(QStringLiteral("[(（]&.[)）]"));
    static const QRegularExpression requiredNote(QStringLiteral("[(（]\\s*(必填|选填|可选|最多\\s*\\d+\\s*个?字)\\s*[)）]"));
    static const QRegularExpression blanksByWide(QStringLiteral("\\s+(?=[^\\x{0000}-\\x{00ff}])|(?<=[^\\x{0000}-\\x{00ff}])\\s+"));
    static const QRegularExpression marks(QStringLiteral("^[\\s*＊]+|[\\s:：*＊]+$"));
    static const QRegularExpression prompt(QStringLiteral("^(请输入|请选择|输入)(?=.)"));
    text.remove(mnemonicNote);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    text.remove(requiredNote);
    text.replace(QChar(0x3000), QLatin1Char(' '));
    text.remove(blanksByWide);
    text.remove(marks);
    text.remove(prompt);
    return text.simplified();
}

// The caption a widget gives when it is a label that names `field`: a label that is the buddy
// of another control names that one, not this field.
QString captionFrom(const QWidget *w, const QWidget *field)
{
    auto *label = qobject_cast<const QLabel *>(w);
    if (!label || (label->buddy() && label->buddy() != field))
        return QString();
    return cleaned(label->text());
}

// The items leading from `layout` down to `w`, innermost first: each layout with the index of
// the item that holds `w` or the layout around it.
struct Place {
    QLayout *layout;
    int index;
};
bool locate(QLayout *layout, const QWidget *w, QList<Place> &path)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w || (item->layout() && locate(item->layout(), w, path))) {
            path.append({layout, i});
            return true;
        }
    }
    return false;
}

// The caption of what a layout item holds when it stands left of the field: a label, or the
// last control of a layout in that place. `stop` is set when a control that is no caption
// stands there, so that the search goes no further left.
QString captionOfItem(QLayoutItem *item, const QWidget *field, bool &stop)
{
    if (QWidget *w = item->widget()) {
        if (w->isHidden())
            return QString(); // a control the window hides takes no place in the row
        stop = true;
        return captionFrom(w, field);
    }
    if (QLayout *inner = item->layout())
        for (int i = inner->count(); i-- > 0;)
            if (QLayoutItem *last = inner->itemAt(i); last->widget() || last->layout())
                return captionOfItem(last, field, stop);
    return QString(); // a spacer
}

// The caption beside item `index` within one layout: the label of its row in a form layout,
// else the nearest label left of it, else the nearest label above it (a form that puts its
// captions over its boxes).
QString captionInLayout(QLayout *layout, int index, const QWidget *field)
{
    // The first caption met walking from the field over `items`; a control met first ends
    // the walk.
    const auto walk = [field](const QList<QLayoutItem *> &items) {
        for (QLayoutItem *item : items) {
            bool stop = false;
            const QString caption = captionOfItem(item, field, stop);
            if (!caption.isEmpty() || stop)
                return caption;
        }
        return QString();
    };
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getItemPosition(index, &row, &role);
        if (role != QFormLayout::FieldRole)
            return QString();
        QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
        return label && label->widget() ? captionFrom(label->widget(), field) : QString();
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        QList<QLayoutItem *> left, above;
        for (int c = column - 1; c >= 0; --c)
            if (QLayoutItem *item = grid->itemAtPosition(row, c); item && !left.contains(item))
                left << item;
        for (int r = row - 1; r >= 0; --r)
            if (QLayoutItem *item = grid->itemAtPosition(r, column); item && !above.contains(item))
                above << item;
        if (const QString caption = walk(left); !caption.isEmpty())
            return caption;
        return walk(above);
    }
    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        // Left of it in a row, above it in a column.
        const bool forward = box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop;
        QList<QLayoutItem *> before;
        for (int i = index + (forward ? 1 : -1); i >= 0 && i < box->count(); i += forward ? 1 : -1)
            before << box->itemAt(i);
        return walk(before);
    }
    return QString();
}

}

QString textlimit::captionOf(const QWidget *box)
{
    if (!box)
        return QString();
    const QWidget *field = fieldOf(box);
    // The label whose buddy the field is.
    for (const QLabel *label : field->window()->findChildren<QLabel *>())
        if (label->buddy() == field || label->buddy() == box)
            if (const QString caption = cleaned(label->text()); !caption.isEmpty())
                return caption;
    // The label of its row in a form layout, else the nearest label left of it, in its own
    // layout and then in the layouts around that one.
    if (QWidget *parent = field->parentWidget(); parent && parent->layout()) {
        QList<Place> path;
        locate(parent->layout(), field, path);
        for (const Place &p : path)
            if (const QString caption = captionInLayout(p.layout, p.index, field); !caption.isEmpty())
                return caption;
    }
    for (const QWidget *w : {field, box})
        for (const QString &text : {w->accessibleName(), w->toolTip()})
            if (const QString caption = cleaned(text); !caption.isEmpty())
                return caption;
    return QString();
}
