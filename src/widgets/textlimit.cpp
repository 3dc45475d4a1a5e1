#include "widgets/textlimit.h"

#include "widgets/uiservices.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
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

// Keeps a line edit's text within its limit in characters, and free of control characters. What was just typed or pasted
// (the characters before the cursor) is dropped first, as the edit's own limit would drop
// it; a text set from elsewhere loses its end. A validator the edit had before still has
// its say afterwards. With a refusal set, what the operator put in at one go beyond the limit
// (a paste, a drop, an input method's text) is refused whole and the refusal's message shown.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(int limit, QValidator *inner, QLineEdit *edit) : QValidator(edit), m_limit(limit), m_inner(inner), m_edit(edit)
    {
        m_before = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    }

    void setLimit(int limit) { m_limit = limit; }
    void setRefusal(std::function<QString()> message) { m_refusal = std::move(message); }

    State validate(QString &input, int &pos) const override
    {
        // A line holds no control characters: a pasted tab or separator is dropped where it
        // stands (the goods key joins its fields with one).
        for (qsizetype i = input.size(); i-- > 0;)
            if (input.at(i).category() == QChar::Other_Control) {
                input.remove(i, 1);
                if (i < pos)
                    --pos;
            }
        int excess = textlimit::characters(input) - m_limit;
        if (excess > 0 && m_refusal && m_edit && m_edit->isModified() && insertedCharacters(input) > 1) {
            // Pasted, dropped or committed in one go by the operator (a text the program
            // sets leaves the edit unmodified): the edit keeps what it had.
            tell();
            return Invalid;
        }
        if (excess > 0) {
            qsizetype from = qBound(qsizetype(0), qsizetype(pos), input.size());
            qsizetype to = from;
            while (excess > 0 && from > 0) {
                from = characterBefore(input, from);
                --excess;
            }
            input.remove(from, to - from);
            pos = int(from);
            if (excess > 0) {
                input = textlimit::leftCharacters(input, m_limit);
                pos = qMin(pos, int(input.size()));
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
    // How many characters the change put in: what differs between the text before it and
    // the text now, after their common beginning and end.
    int insertedCharacters(const QString &now) const
    {
        const qsizetype shorter = qMin(now.size(), m_before.size());
        qsizetype head = 0;
        while (head < shorter && now.at(head) == m_before.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && now.at(now.size() - 1 - tail) == m_before.at(m_before.size() - 1 - tail))
            ++tail;
        return textlimit::characters(now.mid(head, now.size() - head - tail));
    }

    // The message waits until the edit has put its text back: a message box shown from
    // inside the edit's own change would take the focus while the change is half done.
    void tell() const
    {
        if (m_telling)
            return;
        m_telling = true;
        QTimer::singleShot(0, m_edit.data(), [edit = m_edit.data(), self = QPointer<const CharacterLimit>(this)] {
            if (!self)
                return;
            self->m_telling = false;
            if (self->m_refusal)
                ui::showMessage(self->m_refusal(), QString(), edit);
        });
    }

    int m_limit;
    QPointer<QValidator> m_inner;
    QPointer<QLineEdit> m_edit;
    QString m_before; // the edit's text before the change being checked
    std::function<QString()> m_refusal;
    mutable bool m_telling = false;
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
    if (auto *own = dynamic_cast<CharacterLimit *>(const_cast<QValidator *>(edit->validator())))
        own->setLimit(limit);
    else
        edit->setValidator(new CharacterLimit(limit, const_cast<QValidator *>(edit->validator()), edit));
    // Room for every character to be a pair, so that the edit's own cut never applies.
    edit->setMaxLength(qMin(Unlimited, 2 * limit));
    if (characters(edit->text()) > limit)
        edit->setText(leftCharacters(edit->text(), limit));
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
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
        const QString text = memo->toPlainText();
        if (characters(text) <= limit)
            return;
        const QSignalBlocker block(memo);
        memo->setPlainText(leftCharacters(text, limit));
        memo->moveCursor(QTextCursor::End);
    });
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
    if (auto *own = dynamic_cast<CharacterLimit *>(const_cast<QValidator *>(edit->validator())))
        own->setRefusal(std::move(message));
}

void textlimit::refuseLongPastes(QLineEdit *edit, const QString &message, int limit)
{
    refuseLongPastes(edit, std::function<QString()>([message] { return message; }), limit);
}

QString textlimit::tooLong(const QString &field, int limit)
{
    return field + QStringLiteral("不能超过") + QString::number(limit) + QStringLiteral("个字！");
}
