// Length limits of text fields counted in characters (code points), never in halves of one:
// an emoji or a rare Chinese character outside the basic plane counts once and is never cut
// in two, so a limit never leaves invalid text to be stored.
//
// A form states a line edit's limit as its maxLength. limitLineEdits() takes those limits over
// for every line edit of a window (combo boxes' edits included): the edit keeps the limit in
// characters and Qt's own cut, which counts UTF-16 units, no longer applies. Every window
// made through the instance registry gets this when it is made; windows and pages made
// otherwise call it after their form is set up.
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

// Limits a line edit to `limit` characters: longer typed, pasted or set text is cut after
// the last whole character that fits. Control characters (a pasted tab or separator) are
// dropped.
void limitLineEdit(QLineEdit *edit, int limit);
// The character limit of a line edit; 0 when it has none.
int limitOf(const QLineEdit *edit);
// Takes over the maxLength of every line edit under `root` (root included) as a character
// limit. Edits already taken over and edits without a limit are left as they are.
void limitLineEdits(QWidget *root);
// Keeps a memo within `limit` characters, never cutting one in two.
void limitMemo(QPlainTextEdit *memo, int limit);

// Refuses, rather than cuts, what the operator pastes, drops or commits in one go into a line
// edit beyond its limit in characters (`limit`, or 0 for the edit's own: its character limit,
// else the maxLength its form gives): the edit keeps the text it had and, once the paste is
// over, the operator is told `message()` (the field's own message, read when it is shown, so
// that it follows the window's mode). A single key typed at the limit is dropped without a
// word, as before, and a text the program sets is still cut.
void refuseLongPastes(QLineEdit *edit, std::function<QString()> message, int limit = 0);
// The same with a fixed message.
void refuseLongPastes(QLineEdit *edit, const QString &message, int limit = 0);
// The message of a text box that takes no more than `limit` characters: "供货商不能超过20个字！".
QString tooLong(const QString &field, int limit);

}
