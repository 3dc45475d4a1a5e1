// The rules of sending one text to many mobile numbers: the phone list and the list of
// numbers ticked twice, the length check, the batches of 200 with their pause and log
// lines, and the message each gateway code is shown with.
#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace massms {

// The message of a gateway code ("成功!" for 1).
QString resultText(int code);

// The numbers of a typed list: full-width commas and blanks count as ",", empty numbers
// (", ," or a trailing ",") are dropped.
QStringList splitNumbers(const QString &text);

// The length of a text in the gateway's GBK encoding (a Chinese character counts two).
int gbkLength(const QString &text);
// Content and signature together may take this many GBK bytes.
constexpr int MaxBytes = 998;
// The message as sent: the signature in 【 】 before the content.
QString messageText(const QString &signature, const QString &content);

// The phone list and the duplicate list, matched by whole numbers through sets.
class PhoneLists {
public:
    // Takes the lists as the window's memos hold them.
    void setTexts(const QString &phones, const QString &duplicates);
    // The numbers joined by ", ", ten to a line: a memo wraps such lines quickly, where one
    // line of 50,000 numbers takes it many seconds.
    QString phonesText() const;
    QString duplicatesText() const { return m_duplicates.join(QLatin1Char(',')); }
    const QStringList &phones() const { return m_phones; }
    const QStringList &duplicates() const { return m_duplicates; }
    void clear();

    // Whether a mobile counts: exactly 11 characters once trimmed.
    static bool isMobile(const QString &mobile) { return mobile.trimmed().size() == 11; }
    // A ticked row's number: into the phone list, or into the duplicate list when the phone
    // list holds it already. Numbers that do not count are skipped; false then.
    bool collect(const QString &mobile);
    void reserve(qsizetype numbers);
    // An unticked row's number: out of the duplicate list when it is there, else out of the
    // phone list (one occurrence).
    void release(const QString &mobile);

private:
    static void removeOne(QStringList &list, QHash<QString, int> &counts, const QString &n);
    QStringList m_phones, m_duplicates;
    QHash<QString, int> m_phoneCount, m_duplicateCount;
};

// One batch as it was sent.
struct Batch {
    QStringList numbers;
    int code = 0;
};

// What a send needs besides the numbers.
struct Send {
    QString serial;
    QString message;        // messageText()
    QDateTime scheduledAt;  // invalid: at once
};

constexpr int BatchSize = 200;

// Sends `numbers` in batches of BatchSize, pausing one second (through the clock) after
// each; `sent` is told each batch as it comes back (a log line). Returns the code of the
// first batch that failed, or 1 when every batch went through. Gateway errors are thrown
// to the caller; the batches sent before stay sent.
int sendInBatches(const QStringList &numbers, const Send &send, const std::function<void(const Batch &)> &sent);

// The log line of a batch.
QString logLine(const Batch &batch, const QDateTime &scheduledAt, const QString &scheduledTimeText, const QTime &now);

// The 14-digit send time of a scheduled message.
QString sendTimeText(const QDateTime &at);

}
