// The receipts of a stored-value recharge, printed after the recharge was booked: a slip on
// a serial receipt printer, a slip through the system's printing, or the voucher HYCZDJ.chm
// through the report engine. Which of them, and how many, the print settings decide.
#pragma once
#include "checkout/receipt.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class QPrinter;
class QWidget;

namespace rechargeprint {

// What a recharge receipt shows: the member as stored after the booking, the amount of this
// recharge as the cashier typed it, and the cashier.
struct RechargeReceipt {
    QString card, name;
    QString balance; // the stored value after the recharge
    QString points;
    QString amount;
    QString cashier;
    QDateTime printedAt;
};

// The receipt of the member with this card (its row as stored now); AppError when there is
// no such member.
RechargeReceipt rechargeReceipt(const QString &card, const QString &amount, const QString &cashier);

// The layouts: serial pieces (one send each; the widths do not depend on the paper), and
// texts drawn at places 30 units a row apart.
QList<QByteArray> serialPieces(const RechargeReceipt &r, const receipts::ReceiptSettings &s);
QList<receipts::DrawnText> drawnTexts(const RechargeReceipt &r, const receipts::ReceiptSettings &s);

// One copy on a serial printer: port [Sys] topdj11 (default "COM1").
bool PrintRechargeReceiptCom(const RechargeReceipt &r, QWidget *parent = nullptr);
// One copy through the system's printing, on the print host's printer or the one given.
bool PrintRechargeReceiptDriver(const RechargeReceipt &r, QWidget *parent = nullptr);
bool PrintRechargeReceiptDriver(const RechargeReceipt &r, QPrinter &printer, QWidget *parent = nullptr);
// Those two show "打印失败，请检查打印机！" and return false when the printer fails.

// The voucher HYCZDJ.chm through the print host: the member row and the member's recharge
// records (newest first, so this recharge comes first), the shop's name, phone and address,
// the cashier and the amount. Printed at once with [Sys] topzjdy, else previewed. A missing
// template is named in a message and nothing prints (false).
bool PrintRechargeVoucher(const RechargeReceipt &r, QWidget *parent = nullptr);

// The receipts after a booked recharge: nothing unless [Sys] topdj5 is set; else [Sys]
// topdysl copies in the style of [Sys] topdyfs — the voucher for a style without "小票"
// or with "自定义", otherwise by the port [Sys] topdj11: the voucher for "LPT" (there is no
// parallel recharge slip), the serial slip for "COM", the driver slip for "驱动打印",
// nothing for any other port. Returns whether printing is switched on ([Sys] topdj5): only
// then does the cash drawer follow, one second later, when [Sys] topdj7 is set.
bool PrintRechargeReceipts(const QString &card, const QString &amount, const QString &cashier, QWidget *parent = nullptr);

}
