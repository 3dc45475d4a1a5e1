/*
 * Issues sales bill numbers by adding one to the day's largest stored number and refusing a result
 * already in use. Nothing is reserved: the number is only computed here, and storing it is left to
 * the caller.
 */
#include "checkout/salesrecords.h"

#include "core/billnumbers.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"

namespace {

// Whether a line or a header already carries the number, with any letter or none.
bool numberTaken(const QString &digits)
{
    // The underscore is LIKE's wildcard for exactly one character, so the digits match whatever
    // letter follows them.
    const QVariantList values{digits, QString(digits + QStringLiteral("_"))};
    return db::scalar(QStringLiteral("SELECT 1 FROM ypck WHERE 单据号 = ? OR 单据号 LIKE ? LIMIT 1"), values).isValid() ||
           db::scalar(QStringLiteral("SELECT 1 FROM ypckfb WHERE 单据号 = ? OR 单据号 LIKE ? LIMIT 1"), values).isValid();
}

}

QString salesrecords::numbersUsedUpText()
{
    return QStringLiteral("今天的销售单据号已经用完（每天最多10000张单据），请明天再开单！");
}

QString salesrecords::BillNumber()
{
    const QDate today = Clock::today();
    const QString prefix = today.toString(QStringLiteral("yyyyMMdd"));
    const QString last = billnumbers::largestOfDay(today, {QStringLiteral("ypck"), QStringLiteral("ypckfb")});

    const QChar letter = QChar(u'A' + Random::bounded(26));
    if (last.isEmpty())
        return prefix + QStringLiteral("0001") + letter;

    QString sequence = last;
    if (sequence.back().isLetter())
        sequence.chop(1);
    // A sequence of 0007 with letter K loses the K and becomes 0008. Date and sequence make twelve
    // digits, too many for a 32-bit integer.
    const QString next = QString::number(sequence.toLongLong() + 1);
    if (numberTaken(next))
        throw AppError(numbersUsedUpText());
    return next + letter;
}
