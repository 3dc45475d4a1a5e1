#include "widgets/textlimit.h"

#include "widgets/uiservices.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QTimer>
#include <QValidator>

namespace {

constexpr const char *LimitProperty = "characterLimit";
constexpr int Unlimited = 32767; // QLineEdit's own "no limit"

// Where the character before `pos` begins (a pair counts as one character).
qsizetype characterBefore(const QString &text, qsizetype pos)
{
    if (pos >= 2 && text.at(pos - 1).isLowSurrogate() && text.at(pos - 2).isHighSurrogate())
        return pos - 2;
    return pos - 1;
}

// Where a change was made: the lengths of the beginning and of the end that the text before it
// and the text now have in common.
struct Change {
    qsizetype head = 0;
    qsizetype tail = 0;
};

Change changeBetween(const QString &before, const QString &now)
{
    const qsizetype shorter = qMin(now.size(), before.size());
    Change c;
    while (c.head < shorter && now.at(c.head) == before.at(c.head))
        ++c.head;
    while (c.tail < shorter - c.head && now.at(now.size() - 1 - c.tail) == before.at(before.size() - 1 - c.tail))
        ++c.tail;
    return c;
}

// How many characters a change put in: what differs between the text before it and the text
// now, after their common beginning and end.
int insertedCharacters(const QString &before, const QString &now)
{
    const Change c = changeBetween(before, now);
    return textlimit::characters(now.mid(c.head, now.size() - c.head - c.tail));
}

// Whether a change the operator made is refused by a limit: it puts something in and leaves
// the text beyond the limit. A text the program set beyond the limit (a stored value shown
// whole) may have characters taken out, nothing put in.
bool beyondLimit(const QString &before, const QString &now, int limit)
{
    return textlimit::characters(now) > limit && insertedCharacters(before, now) > 0;
}

// Tells a refusal once the change that was refused is over: a message box shown from inside
// the box's own change would take the focus while the change is half done. One refusal is
// told once, however often the box checks the same change.
class Refusal {
public:
    void set(std::function<QString()> message) { m_message = std::move(message); }
    bool isSet() const { return bool(m_message); }

    void tell(QWidget *box, const QObject *owner) const
    {
        if (m_telling || !m_message)
            return;
        m_telling = true;
        QTimer::singleShot(0, box, [box, self = QPointer<const QObject>(owner), this] {
            if (!self)
                return;
            m_telling = false;
            if (m_message)
                ui::showMessage(m_message(), QString(), box);
        });
    }

private:
    std::function<QString()> m_message;
    mutable bool m_telling = false;
};

// Keeps what the operator puts into a line edit within its limit in characters, and free of
// control characters. What the operator put in at one go beyond the limit (a paste, a drop,
// an input method's text) is refused whole and the refusal told; a single key typed at the
// limit is dropped. A text the program sets is taken whole (a stored value is shown as it is
// stored); beyond the limit the operator may take characters out of it, put nothing in. A
// validator the edit had before still has its say afterwards.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(int limit, QValidator *inner, QLineEdit *edit) : QValidator(edit), m_limit(limit), m_inner(inner), m_edit(edit)
    {
        m_before = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    }

    void setLimit(int limit) { m_limit = limit; }
    Refusal &refusal() { return m_refusal; }

    State validate(QString &input, int &pos) const override
    {
        // A text the program sets leaves the edit unmodified: it stands as it is.
        if (m_edit && m_edit->isModified()) {
            // A line holds no control characters: a pasted tab or separator is dropped where
            // it stands (the goods key joins its fields with one).
            const Change change = changeBetween(m_before, input);
            for (qsizetype i = input.size() - change.tail; i-- > change.head;)
                if (input.at(i).category() == QChar::Other_Control) {
                    input.remove(i, 1);
                    if (i < pos)
                        --pos;
                }
            if (beyondLimit(m_before, input, m_limit)) {
                if (insertedCharacters(m_before, input) > 1) {
                    // Pasted, dropped or committed in one go: the edit keeps what it had.
                    m_refusal.tell(m_edit.data(), this);
                    return Invalid;
                }
                // A key typed into a text beyond the limit: the edit keeps what it had.
                if (textlimit::characters(m_before) > m_limit)
                    return Invalid;
                // A key typed at the limit: what was just put in stands before the cursor.
                int excess = textlimit::characters(input) - m_limit;
                qsizetype from = qBound(qsizetype(0), qsizetype(pos), input.size());
                const qsizetype to = from;
                while (excess > 0 && from > 0) {
                    from = characterBefore(input, from);
                    --excess;
                }
                input.remove(from, to - from);
                pos = int(from);
            }
        }
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }

    void fixup(QString &input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    int m_limit;
    QPointer<QValidator> m_inner;
    QPointer<QLineEdit> m_edit;
    QString m_before; // the edit's text before the change being checked
    Refusal m_refusal;
};

CharacterLimit *characterLimitOf(QLineEdit *edit)
{
    return dynamic_cast<CharacterLimit *>(const_cast<QValidator *>(edit->validator()));
}

// Keeps what the operator puts into a memo within its limit in characters. A memo has no
// validator to ask before a change, so a change beyond the limit is taken back once it is
// made: what the operator put in at one go is refused whole and the refusal told, a key typed
// at the limit is taken back without a word. A text the program sets (setPlainText, which
// leaves nothing to undo) is taken whole; beyond the limit the operator may take characters
// out of it, put nothing in.
class MemoLimit : public QObject {
public:
    MemoLimit(QPlainTextEdit *memo, int limit) : QObject(memo), m_memo(memo), m_limit(limit)
    {
        m_refusal.set([memo, limit] { return textlimit::refusalFor(memo, limit); });
        m_before = memo->toPlainText();
        remember();
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { changed(); });
        connect(memo, &QPlainTextEdit::cursorPositionChanged, this, [this] { remember(); });
        connect(memo, &QPlainTextEdit::selectionChanged, this, [this] { remember(); });
    }

private:
    // Where the cursor and selection stand while the memo holds the text it was checked with,
    // for putting them back with that text.
    void remember()
    {
        if (m_busy || m_memo->toPlainText() != m_before)
            return;
        const QTextCursor c = m_memo->textCursor();
        m_anchor = c.anchor();
        m_position = c.position();
    }

    void changed()
    {
        if (m_busy)
            return;
        const QString now = m_memo->toPlainText();
        // A text the program sets, or the operator's change within the limit.
        if (!m_memo->document()->isUndoRedoEnabled() || !beyondLimit(m_before, now, m_limit)) {
            m_before = now;
            remember();
            return;
        }
        const QScopedValueRollback busy(m_busy, true);
        if (insertedCharacters(m_before, now) > 1)
            m_refusal.tell(m_memo, this);
        m_memo->setPlainText(m_before);
        QTextCursor c = m_memo->textCursor();
        c.setPosition(qBound(0, m_anchor, int(m_before.size())));
        c.setPosition(qBound(0, m_position, int(m_before.size())), QTextCursor::KeepAnchor);
        m_memo->setTextCursor(c);
    }

    QPlainTextEdit *m_memo;
    int m_limit;
    QString m_before; // the text last taken
    int m_anchor = 0;
    int m_position = 0;
    bool m_busy = false;
    Refusal m_refusal;
};

}

int textlimit::characters(const QString &text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

QString textlimit::leftCharacters(const QString &text, int limit)
{
    qsizetype i = 0;
    for (int n = 0; n < limit && i < text.size(); ++n)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return text.left(i);
}

void textlimit::limitLineEdit(QLineEdit *edit, int limit)
{
    if (!edit || limit <= 0)
        return;
    edit->setProperty(LimitProperty, limit);
    CharacterLimit *own = characterLimitOf(edit);
    if (own)
        own->setLimit(limit);
    else
        edit->setValidator(own = new CharacterLimit(limit, const_cast<QValidator *>(edit->validator()), edit));
    // A box the window gives no message of its own names its caption (read when it is told,
    // so that it follows a caption the window changes with its mode).
    if (!own->refusal().isSet())
        own->refusal().set([edit] { return refusalFor(edit, limitOf(edit)); });
    // The edit's own cut, which counts UTF-16 units and cuts a text the program sets too,
    // never applies.
    edit->setMaxLength(Unlimited);
}

int textlimit::limitOf(const QLineEdit *edit) { return edit ? edit->property(LimitProperty).toInt() : 0; }

void textlimit::limitLineEdits(QWidget *root)
{
    if (!root)
        return;
    QList<QLineEdit *> edits = root->findChildren<QLineEdit *>();
    if (auto *self = qobject_cast<QLineEdit *>(root))
        edits.prepend(self);
    for (QLineEdit *e : edits)
        if (limitOf(e) == 0 && e->maxLength() < Unlimited)
            limitLineEdit(e, e->maxLength());
}

void textlimit::limitMemo(QPlainTextEdit *memo, int limit)
{
    if (memo && limit > 0)
        new MemoLimit(memo, limit);
}

void textlimit::refuseLongPastes(QLineEdit *edit, std::function<QString()> message, int limit)
{
    if (!edit)
        return;
    if (limit <= 0)
        limit = limitOf(edit) > 0 ? limitOf(edit) : (edit->maxLength() < Unlimited ? edit->maxLength() : 0);
    if (limit <= 0)
        return;
    limitLineEdit(edit, limit);
    if (CharacterLimit *own = characterLimitOf(edit))
        own->refusal().set(std::move(message));
}

void textlimit::refuseLongPastes(QLineEdit *edit, const QString &message, int limit)
{
    refuseLongPastes(edit, std::function<QString()>([message] { return message; }), limit);
}

void textlimit::nameField(QLineEdit *edit, const QString &field)
{
    refuseLongPastes(edit, [edit, field] { return tooLong(field, limitOf(edit)); });
}

QString textlimit::tooLong(const QString &field, int limit)
{
    return field + QStringLiteral("不能超过") + QString::number(limit) + QStringLiteral("个字！");
}

QString textlimit::pasteTooLong(int limit)
{
    return QStringLiteral("粘贴的内容超过") + QString::number(limit) + QStringLiteral("个字，未粘贴！");
}

QString textlimit::refusalFor(const QWidget *field, int limit)
{
    const QString caption = captionOf(field);
    return caption.isEmpty() ? pasteTooLong(limit) : tooLong(caption, limit);
}
