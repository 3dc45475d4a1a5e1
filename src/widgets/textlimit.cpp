#include "widgets/textlimit.h"

#include "widgets/uiservices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QTimer>
#include <QValidator>

#include <optional>

namespace {

constexpr const char *LimitProperty = "characterLimit";
constexpr int Unlimited = 32767; // QLineEdit's own "no limit"

// Whether a change from `before` to `now` put anything in. A text left as it was, or one with
// characters taken out of one place, puts nothing in.
bool putsIn(const QString &before, const QString &now)
{
    if (now.size() >= before.size())
        return now != before;
    qsizetype head = 0;
    while (head < now.size() && now.at(head) == before.at(head))
        ++head;
    return QStringView(now).sliced(head) != QStringView(before).last(now.size() - head);
}

// What a line takes of a text put in at one go: a line holds no control characters, so a
// pasted tab or line break is left out (the goods key joins its fields with one).
QString lineText(QString text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

// Tells a refusal once the paste or drop that was refused is over: a message box shown while
// the box still handles it would take the focus in the middle of it. A refusal repeated before
// its message shows is told once.
class Refusal {
public:
    void tell(QObject *owner, QWidget *box, std::function<QString()> message)
    {
        if (m_telling)
            return;
        m_telling = true;
        QTimer::singleShot(0, owner, [this, box, message = std::move(message)] {
            m_telling = false;
            ui::showMessage(message(), QString(), box);
        });
    }

private:
    bool m_telling = false;
};

// The rule of a line edit: what the operator types stays within its limit in characters, and
// a refused paste is told with the box's message. A key typed beyond the limit is not taken,
// as a box with a maximum length takes none; a text the program sets is taken whole (a stored
// value is shown as it is stored), and beyond the limit the operator may take characters out
// of it, put none in. A validator the edit had before still has its say afterwards. What the
// operator puts in at one go is judged before the edit takes it (PasteWatch below).
class CharacterLimit : public QValidator {
public:
    CharacterLimit(int limit, QValidator *inner, QLineEdit *edit) : QValidator(edit), m_limit(limit), m_inner(inner), m_edit(edit)
    {
        m_before = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    }

    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = limit; }
    QValidator *inner() const { return m_inner; }
    void setMessage(std::function<QString()> message) { m_message = std::move(message); }
    void setField(const QString &field) { m_field = field; }

    // Tells why what the operator put in was refused: the box's own message, else one that
    // names its field (read when it is told, so that it follows a caption the window changes
    // with its mode).
    void refuse(bool tooLong)
    {
        m_refusal.tell(this, m_edit, [this, tooLong] {
            if (m_message)
                return m_message();
            const QString field = m_field.isEmpty() ? textlimit::captionOf(m_edit) : m_field;
            if (tooLong)
                return field.isEmpty() ? textlimit::pasteTooLong(m_limit) : textlimit::tooLong(field, m_limit);
            return field.isEmpty() ? QStringLiteral("粘贴的内容不符合要求，未粘贴！") : field + QStringLiteral("输入有误！");
        });
    }

    State validate(QString &input, int &pos) const override
    {
        // A text the program sets leaves the edit unmodified: it stands as it is.
        if (m_limit > 0 && m_edit && m_edit->isModified() && textlimit::characters(input) > m_limit && putsIn(m_before, input))
            return Invalid;
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }

    void fixup(QString &input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    int m_limit; // 0: none
    QPointer<QValidator> m_inner;
    QPointer<QLineEdit> m_edit;
    QString m_before; // the edit's text before the change being checked
    std::function<QString()> m_message;
    QString m_field;
    Refusal m_refusal;
};

CharacterLimit *characterLimitOf(const QLineEdit *edit)
{
    return edit ? dynamic_cast<CharacterLimit *>(const_cast<QValidator *>(edit->validator())) : nullptr;
}

// The rule of a memo. A memo has no validator to ask before a change, so a key typed beyond
// the limit is taken back once it is made, without a word. A text the program sets
// (setPlainText, which leaves nothing to undo) is taken whole; beyond the limit the operator
// may take characters out of it, put none in. What the operator puts in at one go is judged
// before the memo takes it (PasteWatch below).
class MemoLimit : public QObject {
public:
    MemoLimit(QPlainTextEdit *memo, int limit) : QObject(memo), m_memo(memo), m_limit(limit)
    {
        m_before = memo->toPlainText();
        remember();
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { changed(); });
        connect(memo, &QPlainTextEdit::cursorPositionChanged, this, [this] { remember(); });
        connect(memo, &QPlainTextEdit::selectionChanged, this, [this] { remember(); });
    }

    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = limit; }
    void refuse()
    {
        m_refusal.tell(this, m_memo, [memo = m_memo, limit = m_limit] { return textlimit::refusalFor(memo, limit); });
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
        if (!m_memo->document()->isUndoRedoEnabled() || textlimit::characters(now) <= m_limit || !putsIn(m_before, now)) {
            m_before = now;
            remember();
            return;
        }
        const QScopedValueRollback busy(m_busy, true);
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

MemoLimit *memoLimitOf(const QPlainTextEdit *memo)
{
    for (QObject *child : memo->children())
        if (auto *rule = dynamic_cast<MemoLimit *>(child))
            return rule;
    return nullptr;
}

// Takes the drop indicator out of a box whose drop was refused or made for it.
void leaveDrag(QWidget *box)
{
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(box, &leave);
}

// Shows a box's own context menu, its paste going through `paste`.
void showMenu(QMenu *menu, const std::function<bool(const QAction *)> &isPaste, const QPoint &at, const std::function<void()> &paste)
{
    if (!menu)
        return;
    for (QAction *action : menu->actions())
        if (isPaste(action)) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, menu, paste);
        }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

QString clipboardText(QClipboard::Mode mode) { return QGuiApplication::clipboard()->text(mode); }

// ---- line edits -------------------------------------------------------------------------

enum class Verdict { Take, TooLong, NotTaken };

// What a line edit makes of `inserted` put in place of its text from `from` to `to`.
Verdict judge(const QLineEdit *edit, const CharacterLimit *rule, const QString &inserted, int from, int to)
{
    if (inserted.isEmpty())
        return Verdict::Take; // takes characters out, puts none in
    QString after = edit->text();
    after.replace(from, to - from, inserted);
    if (rule->limit() > 0 && textlimit::characters(after) > rule->limit())
        return Verdict::TooLong;
    int pos = from + int(inserted.size());
    if (QValidator *inner = rule->inner(); inner && inner->validate(after, pos) == QValidator::Invalid)
        return Verdict::NotTaken;
    return Verdict::Take;
}

// The part of a line edit's text that what is put in replaces: the selection, else none at
// the cursor.
std::pair<int, int> replaced(const QLineEdit *edit)
{
    if (edit->hasSelectedText())
        return {edit->selectionStart(), edit->selectionEnd()};
    return {edit->cursorPosition(), edit->cursorPosition()};
}

// Judges a paste into a line edit: what it puts in, or none when it is refused (and told).
std::optional<QString> linePaste(QLineEdit *edit, CharacterLimit *rule, QClipboard::Mode mode)
{
    const QString text = lineText(clipboardText(mode));
    const auto [from, to] = replaced(edit);
    if (const Verdict v = judge(edit, rule, text, from, to); v != Verdict::Take) {
        rule->refuse(v == Verdict::TooLong);
        return std::nullopt;
    }
    return text;
}

// A paste by a key or the middle button: refused, or made as the edit makes it (the window's
// key filters see the key as before), or made here when the clipboard holds characters a line
// leaves out. True when the event is done with.
bool pasteByEvent(QLineEdit *edit, CharacterLimit *rule, QClipboard::Mode mode)
{
    const std::optional<QString> text = linePaste(edit, rule, mode);
    if (!text)
        return true;
    if (*text == clipboardText(mode))
        return false;
    edit->insert(*text);
    return true;
}

bool commitIntoLine(QLineEdit *edit, CharacterLimit *rule, QInputMethodEvent *commit)
{
    if (commit->commitString().isEmpty())
        return false; // text still being composed
    const QString text = lineText(commit->commitString());
    auto [from, to] = replaced(edit);
    if (!edit->hasSelectedText() && commit->replacementLength() > 0) {
        const int size = int(edit->text().size());
        from = qBound(0, from + commit->replacementStart(), size);
        to = qBound(from, from + commit->replacementLength(), size);
    }
    if (const Verdict v = judge(edit, rule, text, from, to); v != Verdict::Take) {
        // One character is a key: beyond the limit it is not taken, without a word.
        if (textlimit::characters(text) > 1)
            rule->refuse(v == Verdict::TooLong);
        commit->setCommitString(QString());
    } else if (text != commit->commitString()) {
        commit->setCommitString(text, commit->replacementStart(), commit->replacementLength());
    }
    return false;
}

bool dropIntoLine(QLineEdit *edit, CharacterLimit *rule, QDropEvent *drop)
{
    const QMimeData *data = drop->mimeData();
    if (!data || !data->hasText())
        return false;
    // A drop goes in where it falls, replacing nothing; text moved within the edit is judged
    // as a copy, so that the edit never holds more than its limit on the way.
    const bool own = drop->source() == edit;
    const QString text = own ? data->text() : lineText(data->text());
    const int at = edit->cursorPositionAt(drop->position().toPoint());
    if (const Verdict v = judge(edit, rule, text, at, at); v != Verdict::Take) {
        rule->refuse(v == Verdict::TooLong);
        drop->ignore();
        leaveDrag(edit);
        return true;
    }
    if (own || text == data->text())
        return false;
    edit->setCursorPosition(at);
    edit->insert(text);
    drop->acceptProposedAction();
    leaveDrag(edit);
    return true;
}

bool lineEvent(QLineEdit *edit, CharacterLimit *rule, QWidget *receiver, QEvent *event)
{
    if (edit->isReadOnly())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && pasteByEvent(edit, rule, QClipboard::Clipboard);
    case QEvent::InputMethod:
        return commitIntoLine(edit, rule, static_cast<QInputMethodEvent *>(event));
    case QEvent::ContextMenu: {
        if (receiver != edit || edit->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        const QString pasteText = QLineEdit::tr("&Paste");
        showMenu(edit->createStandardContextMenu(), [&](const QAction *a) { return a->text().section(QLatin1Char('\t'), 0, 0) == pasteText; },
                 static_cast<QContextMenuEvent *>(event)->globalPos(),
                 [box = QPointer<QLineEdit>(edit)] {
                     CharacterLimit *own = characterLimitOf(box);
                     if (!own || box->isReadOnly())
                         return;
                     if (const std::optional<QString> text = linePaste(box, own, QClipboard::Clipboard))
                         box->insert(*text);
                 });
        return true;
    }
    case QEvent::Drop:
        return receiver == edit && dropIntoLine(edit, rule, static_cast<QDropEvent *>(event));
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection where the mouse put the cursor.
        if (receiver != edit || static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection())
            return false;
        edit->deselect();
        return pasteByEvent(edit, rule, QClipboard::Selection);
    default:
        return false;
    }
}

// ---- memos ------------------------------------------------------------------------------

int selectedCharacters(const QPlainTextEdit *memo) { return textlimit::characters(memo->textCursor().selectedText()); }

// Whether a memo takes `inserted` in place of `removed` of its characters. A memo makes one
// line break of a carriage return and line feed.
bool memoTakes(const QPlainTextEdit *memo, const MemoLimit *rule, QString inserted, int removed)
{
    inserted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return inserted.isEmpty() || textlimit::characters(memo->toPlainText()) - removed + textlimit::characters(inserted) <= rule->limit();
}

// Judges a paste into a memo; a refusal is told.
bool memoPaste(QPlainTextEdit *memo, MemoLimit *rule)
{
    if (memoTakes(memo, rule, clipboardText(QClipboard::Clipboard), selectedCharacters(memo)))
        return true;
    rule->refuse();
    return false;
}

bool memoEvent(QPlainTextEdit *memo, MemoLimit *rule, QWidget *receiver, QEvent *event)
{
    if (memo->isReadOnly())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // A paste the memo takes is made by the memo, as ever.
        return receiver == memo && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && !memoPaste(memo, rule);
    case QEvent::InputMethod: {
        auto *commit = static_cast<QInputMethodEvent *>(event);
        const int removed = memo->textCursor().hasSelection() ? selectedCharacters(memo) : commit->replacementLength();
        if (commit->commitString().isEmpty() || memoTakes(memo, rule, commit->commitString(), removed))
            return false;
        if (textlimit::characters(commit->commitString()) > 1)
            rule->refuse();
        commit->setCommitString(QString());
        return false;
    }
    case QEvent::ContextMenu: {
        if (memo->contextMenuPolicy() != Qt::DefaultContextMenu || receiver->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        auto *request = static_cast<QContextMenuEvent *>(event);
        showMenu(memo->createStandardContextMenu(request->pos()),
                 [](const QAction *a) { return a->objectName() == QLatin1String("edit-paste"); }, request->globalPos(),
                 [box = QPointer<QPlainTextEdit>(memo)] {
                     MemoLimit *own = box ? memoLimitOf(box) : nullptr;
                     if (own && !box->isReadOnly() && memoPaste(box, own))
                         box->paste();
                 });
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (receiver != memo->viewport() || !drop->mimeData() || !drop->mimeData()->hasText())
            return false;
        // Text moved within the memo leaves its place before it goes in.
        const bool moved = (drop->source() == memo->viewport() || drop->source() == memo) && drop->dropAction() == Qt::MoveAction;
        if (memoTakes(memo, rule, drop->mimeData()->text(), moved ? selectedCharacters(memo) : 0))
            return false;
        rule->refuse();
        drop->ignore();
        leaveDrag(receiver);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection where it is clicked.
        if (receiver != memo->viewport() || static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection() || memoTakes(memo, rule, clipboardText(QClipboard::Selection), 0))
            return false;
        rule->refuse();
        return true;
    default:
        return false;
    }
}

// Judges, for every limited box of the program, what the operator puts in at one go (a paste
// from the keyboard, the context menu or the middle button, a drop, an input method's text)
// before the box takes it, so that a paste is told from a key by what the operator did, never
// guessed from the text it leaves. Watching from the application, it sees these before any
// filter of a window (which still sees a paste that is taken), and an editable combo box's
// keys, which the box hands to its edit itself.
class PasteWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::InputMethod && type != QEvent::ContextMenu && type != QEvent::Drop &&
             type != QEvent::MouseButtonRelease) ||
            !receiver->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(receiver);
        auto *edit = qobject_cast<QLineEdit *>(widget);
        if (!edit && (type == QEvent::KeyPress || type == QEvent::InputMethod))
            if (auto *combo = qobject_cast<QComboBox *>(widget))
                edit = combo->lineEdit();
        if (edit) {
            CharacterLimit *rule = characterLimitOf(edit);
            return rule && lineEvent(edit, rule, widget, event);
        }
        // A memo takes the keys itself, the mouse and drops on its viewport.
        auto *memo = qobject_cast<QPlainTextEdit *>(widget);
        if (!memo)
            if (auto *owner = qobject_cast<QPlainTextEdit *>(widget->parentWidget()); owner && owner->viewport() == widget)
                memo = owner;
        if (!memo)
            return false;
        MemoLimit *rule = memoLimitOf(memo);
        return rule && memoEvent(memo, rule, widget, event);
    }
};

void watchPastes()
{
    static QPointer<PasteWatch> watch;
    if (watch || !QCoreApplication::instance())
        return;
    watch = new PasteWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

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
    if (CharacterLimit *own = characterLimitOf(edit))
        own->setLimit(limit);
    else
        edit->setValidator(new CharacterLimit(limit, const_cast<QValidator *>(edit->validator()), edit));
    // The edit's own cut, which counts UTF-16 units and cuts a text the program sets too,
    // never applies.
    edit->setMaxLength(Unlimited);
    watchPastes();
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
    if (!memo || limit <= 0)
        return;
    if (MemoLimit *own = memoLimitOf(memo))
        own->setLimit(limit);
    else
        new MemoLimit(memo, limit);
    watchPastes();
}

void textlimit::refusePastes(QLineEdit *edit, std::function<QString()> message)
{
    if (!edit)
        return;
    CharacterLimit *own = characterLimitOf(edit);
    if (!own)
        edit->setValidator(own = new CharacterLimit(limitOf(edit), const_cast<QValidator *>(edit->validator()), edit));
    own->setMessage(std::move(message));
    watchPastes();
}

void textlimit::refusePastes(QLineEdit *edit, const QString &message)
{
    refusePastes(edit, std::function<QString()>([message] { return message; }));
}

void textlimit::refuseLongPastes(QLineEdit *edit, std::function<QString()> message, int limit)
{
    if (!edit)
        return;
    if (limit <= 0)
        limit = limitOf(edit) > 0 ? limitOf(edit) : (edit->maxLength() < Unlimited ? edit->maxLength() : 0);
    limitLineEdit(edit, limit);
    refusePastes(edit, std::move(message));
}

void textlimit::refuseLongPastes(QLineEdit *edit, const QString &message, int limit)
{
    refuseLongPastes(edit, std::function<QString()>([message] { return message; }), limit);
}

void textlimit::nameField(QLineEdit *edit, const QString &field)
{
    if (!edit)
        return;
    refuseLongPastes(edit, std::function<QString()>());
    if (CharacterLimit *own = characterLimitOf(edit))
        own->setField(field);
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
