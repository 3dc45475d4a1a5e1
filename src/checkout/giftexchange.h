// Gift exchanges (table hysdzpb): a member takes gifts for points. An exchange takes its cost
// (quantity × the gift's points per piece) from the member's points, journals the change in
// JFZC and lowers the stock of the gift's goods by its quantity. Changing or deleting an
// exchange moves the member's points by the difference. Each operation runs in one
// transaction and acts on the member the exchange belongs to. The walk-in card "000" holds
// no points: it takes only gifts that cost none, and its points never move.
#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace giftexchange {

// What the operator chose: the gift by its goods key, how many, when, who handed it out.
struct Exchange {
    QString code;     // spbm, the gift's 赠品编码
    QString category; // spDL
    QString name;     // spmc
    QString spec;     // spgg
    double quantity = 0;
    QDate date;
    QString handler;  // JBR, also the journal's operator
    QString note;     // bz
};

// A stored exchange.
struct Record {
    qint64 id = 0;
    QString card;
    Exchange exchange;
    double cost = 0; // DHJF
};

// The refusals, as the operator reads them.
QString notEnoughPointsText(); // "该会员积分不够兑换所选赠品！"
QString noMemberText();        // "未找到该会员资料！"
QString notAGiftText();        // the gift code and spec are not a registered gift
QString wrongQuantityText();   // a quantity of 0 or below, or above 99,999

// The result of an exchange or a change: the member's points after it and the row's id.
struct Booked {
    qint64 id = 0;
    double pointsAfter = 0;
};

// A new exchange for the member of `card`. AppError with one of the texts above, nothing
// written, when the gift is not registered (or its points are below 0), the quantity is not
// above 0 or beyond 99,999, the card has no member row, or the cost exceeds the member's
// points (a cost equal to them is taken; the walk-in card takes only gifts that cost none).
Booked add(const QString &card, const Exchange &exchange);

// Changes the exchange `id` for its own member: the points given back for the old cost and
// taken for the new one, checked as a new exchange is (the old cost counts as available).
// AppError as for add, and noMemberText() when the exchange no longer exists.
Booked change(qint64 id, const Exchange &exchange);

// Deletes the exchanges in the order given and gives each one's cost back to its own member
// (a member that no longer exists gets nothing; the row goes all the same); `operatorName`
// is the journal's operator. The number of rows deleted.
int remove(const QList<qint64> &ids, const QString &operatorName);

std::optional<Record> record(qint64 id);

// The member's points as stored; none when the card has no member row.
std::optional<double> pointsOf(const QString &card);

}
