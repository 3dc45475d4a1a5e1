/*
 * Narrows what is typed into a line edit to digits and a single stop. Input method commits and key
 * presses arrive as different events, but both are mapped to ASCII digits and stops first and then
 * checked the same way. Returning false leaves the event to the edit; returning true consumes it,
 * after inserting the mapped text where it is accepted.
 */
#include "goods/amountkeys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

bool isAmountText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}

// Whether inserting `typed` would leave the edit with more than one stop (the selection is
// replaced by what is typed).
bool secondStop(const QLineEdit *edit, const QString &typed)
{
    const qsizetype stops = typed.count(QLatin1Char('.'));
    if (stops == 0)
        return false;
    QString kept = edit->text();
    // With "1.5" in the edit and ".5" selected, a typed stop replaces the selection: "1" keeps no
    // stop, the count is 1 and it passes.
    if (edit->hasSelectedText())
        kept.remove(edit->selectionStart(), edit->selectedText().size());
    return stops + kept.count(QLatin1Char('.')) > 1;
}

QString stopsNormalised(QString text)
{
    text.replace(QChar(0x3002), QLatin1Char('.')); // 。
    text.replace(QChar(0xFF0E), QLatin1Char('.')); // ．
    text.replace(QChar(0x00A1), QLatin1Char('.')); // the first byte of a full-width stop
    for (QChar &c : text)
        if (c >= QChar(0xFF10) && c <= QChar(0xFF19)) // full-width digits
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    return text;
}

}

void AmountKeys::install(QLineEdit *edit)
{
    edit->installEventFilter(new AmountKeys(edit));
}

bool AmountKeys::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return false;
    if (event->type() == QEvent::InputMethod) {
        auto *im = static_cast<QInputMethodEvent *>(event);
        // An event without a commit string carries only composition text, which the edit itself
        // must display.
        if (im->commitString().isEmpty())
            return false;
        const QString text = stopsNormalised(im->commitString());
        // insert() writes even to a read-only edit, so that state is checked here. One
        // unacceptable character drops the whole commit.
        if (isAmountText(text) && !secondStop(edit, text) && !edit->isReadOnly())
            edit->insert(text);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false; // Backspace, Delete, Enter, arrows, function keys
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false; // copy, paste, select all
    const QString typed = stopsNormalised(text);
    if (!isAmountText(typed) || secondStop(edit, typed))
        return true;
    // The event still holds the full-width character, so the mapped one is inserted by hand and
    // the event consumed.
    if (typed != text) {
        if (!edit->isReadOnly())
            edit->insert(typed);
        return true;
    }
    return false;
}
