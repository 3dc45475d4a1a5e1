// Length limits of text fields counted in characters (code points), never in halves of one:
// an emoji or a rare Chinese character outside the basic plane counts once and is never cut
// in two, so a limit never leaves invalid text to be stored.
//
// A form states a line edit's limit as its maxLength. limitLineEdits() takes those limits over
// for every line edit of a window (combo boxes' edits included): the edit keeps the limit in
// characters and Qt's own cut, which counts UTF-16 units, no longer applies. Every window
// made through the instance registry gets this when it is made; windows and pages made
// otherwise call it after their form is set up.
//
// The rule of a limited box (line edit or memo):
// - What the operator puts in at one go (a paste by the keyboard, the context menu or the
//   middle button, a drop, an input method's text of several characters) is judged before the
//   box takes it, by what it would leave in the box: beyond the limit it is refused whole,
//   whatever it shares with the text already there, and so is a paste into a line edit that
//   the edit's validator does not take. The box keeps its text and, once the paste is over,
//   the operator is told why, once: the box's own message where the window gives one
//   (refuseLongPastes, refusePastes), else one naming its field ("<caption>不能超过N个字！").
// - A key typed beyond the limit is not taken, without a word, as a box with a maximum
//   length takes none (a scanner types key by key).
// - The limit is the operator's: a text the program sets (a stored value) is shown whole,
//   never cut; the operator may take characters out of such a text beyond the limit, put
//   nothing in.
#pragma once
#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace textlimit {

// The number of characters (code points) of a text; a lone half of a pair counts as one.
int characters(const QString &text);
// The first `limit` characters of a text, never ending in half a character.
QString leftCharacters(const QString &text, int limit);
// Whether a text has no more than `limit` characters.
inline bool fits(const QString &text, int limit) { return characters(text) <= limit; }

// Limits what the operator puts into a line edit to `limit` characters, by the rule above.
// Control characters in what the operator pastes or drops (a tab, a line break) are left out.
void limitLineEdit(QLineEdit *edit, int limit);
// The character limit of a line edit; 0 when it has none.
int limitOf(const QLineEdit *edit);
// Takes over the maxLength of every line edit under `root` (root included) as a character
// limit. Edits already taken over and edits without a limit are left as they are.
void limitLineEdits(QWidget *root);
// Keeps what the operator puts into a memo within `limit` characters, by the rule above; a
// refusal names the memo's caption.
void limitMemo(QPlainTextEdit *memo, int limit);

// Gives a line edit its own message for every paste, drop or input method's text it refuses,
// beyond its limit or not taken by its validator, in place of the one of its caption (a box
// without a limit whose validator takes only some texts gets it too). `message()` is read
// when it is shown, so that it follows the window's mode.
void refusePastes(QLineEdit *edit, std::function<QString()> message);
// The same with a fixed message.
void refusePastes(QLineEdit *edit, const QString &message);
// Limits a line edit (`limit`, or 0 for the edit's own: its character limit, else the
// maxLength its form gives) and gives it its own refusal message (refusePastes).
void refuseLongPastes(QLineEdit *edit, std::function<QString()> message, int limit = 0);
// The same with a fixed message.
void refuseLongPastes(QLineEdit *edit, const QString &message, int limit = 0);
// Names the field of a line edit whose caption does not (a caption that reads as one sentence
// with the box): a refused paste tells tooLong(field, its limit).
void nameField(QLineEdit *edit, const QString &field);
// The message of a text box that takes no more than `limit` characters: "供货商不能超过20个字！".
QString tooLong(const QString &field, int limit);
// The message of a refused paste into a box whose caption cannot be found.
QString pasteTooLong(int limit);
// The caption that names a field (a line edit, a combo box's edit or a memo) for the
// operator: the label whose buddy it is, else the label of its row in a form layout, else the
// nearest label left of it in its layouts (or above it, in a form that puts its captions over
// its boxes), else its accessible name or tool tip. Marks of a caption ("：", "&", "（必填）",
// a leading "请输入", the blanks that align it) are left out; empty when none is found.
QString captionOf(const QWidget *field);
// The message a box limited to `limit` characters gives when a paste is refused and it has no
// message of its own: tooLong() with its caption, pasteTooLong() when it has none.
QString refusalFor(const QWidget *field, int limit);

}
