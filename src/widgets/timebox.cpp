/*
 * Keeps a masked line edit holding a time of day. The mask fixes the eight characters, and the
 * validator checks the three digit pairs, rewriting a units digit itself when a new tens digit
 * clashes with it. setTime() and time() share one format.
 */
#include "widgets/timebox.h"

#include <QValidator>

namespace {

const QString Format = QStringLiteral("HH:mm:ss");

// The text of the mask, blanks and colons in place, as a time of day.
class TimeOfDay : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        if (input.size() != 8)
            return Invalid;
        struct Field {
            int at;
            int most;
        };
        bool whole = true;
        for (const Field f : {Field{0, 23}, Field{3, 59}, Field{6, 59}}) {
            const QChar tens = input[f.at];
            const QChar units = input[f.at + 1];
            if (!tens.isDigit() || !units.isDigit()) {
                whole = false;
                // A tens digit is judged even while its units are blank: 3 fails in the hours,
                // since 23 / 10 is 2.
                if (tens.isDigit() && tens.digitValue() > f.most / 10)
                    return Invalid;
                continue;
            }
            if (tens.digitValue() * 10 + units.digitValue() <= f.most)
                continue;
            // Only the hours get past this test: 19 with 2 typed reads 29 at pos 1 and becomes 20,
            // while a minute's tens of 5 fits whatever units follow.
            if (tens.digitValue() > f.most / 10 || pos != f.at + 1)
                return Invalid;
            input[f.at + 1] = QLatin1Char('0'); // the tens just typed, over units that no longer fit
        }
        return whole ? Acceptable : Intermediate;
    }
};

} // namespace

TimeBox::TimeBox(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99:99:99"));
    setValidator(new TimeOfDay(this));
    setTime(QTime(0, 0));
}

QTime TimeBox::time() const { return QTime::fromString(text(), Format); }

void TimeBox::setTime(const QTime &time) { setText((time.isValid() ? time : QTime(0, 0)).toString(Format)); }
