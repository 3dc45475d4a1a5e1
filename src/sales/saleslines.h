// Single sales and sales-return lines entered on the sales page for trade customers: the
// customers they name, a customer's debt, what the page's list shows for a period or a
// search, and the store of a line (with a new customer in the same transaction).
#pragma once
#include "goods/linelists.h"
#include "goods/stock.h"
#include "widgets/sqlcondition.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace saleslines {

// ---- customers ------------------------------------------------------------------------

// The registered customers (KhGHS rows of type "1"), in the order they were added.
QStringList customerNames();
// Every customer and every customer text used on a sales line, sorted, each once.
QStringList customersAndLineCustomers();
// Adds a customer row (name and type "1") unless one of that name exists; true when added.
// Call inside the transaction of the line that names the customer.
bool ensureCustomer(const QString &name);
// Whether the customer buys at member prices (KhGHS.ishy of a customer row).
bool buysAtMemberPrices(const QString &customer);

// The customer's debts over all its lines: in all, the sales debts (above 0) and the return
// offsets (below 0), each the exact sum of the stored debts.
struct CustomerDebt {
    double total = 0;
    double sales = 0;
    double offsets = 0;
};
CustomerDebt customerDebt(const QString &customer);
// The debt note of the page: "该客户累计欠款:" and the total, and with return offsets the two
// parts on their own lines; empty when the customer owes nothing.
QString debtNote(const CustomerDebt &debt);

// ---- goods --------------------------------------------------------------------------------

// A catalogue row found by code or internal code with its specs and the prices of one spec.
struct Goods {
    QString category, name, code;
    QStringList specs;
};
std::optional<Goods> goodsByCode(const QString &code);
std::optional<Goods> goodsByInnerCode(const QString &innerCode);
// The sale price and rate of one spec of a code (an empty value reads as none, and so does a
// rate of 0: no discount).
struct Price {
    std::optional<double> price;
    std::optional<double> rate;
};
std::optional<Price> priceOf(const QString &code, const QString &spec);

// ---- lines --------------------------------------------------------------------------------

// A line as stored: a return carries negative quantity and total, positive prices.
struct Line : stock::GoodsKey {
    double unitPrice = 0; // the discounted price
    double quantity = 0;
    double total = 0;
    double paid = 0;
    double debt = 0;
    double rate = 1;
    QString customer;
    QString shipper;
    QDate date;
    // The date as a stored line holds it, written in place of `date` when not empty: a line
    // rewritten with its date unchanged keeps it as it was stored.
    QString storedDate;
    QString note;
};

// The text the page refuses a checkout line with (one that carries a bill number).
QString checkoutLineRefusal();

// Adds the customer when new and appends the line as issued, in one transaction; the id.
qint64 addLine(const Line &line);
// Adds the customer when new and rewrites the line (its issue flag stays), in one
// transaction. AppError when the line is gone, belongs to a checkout bill, or would change
// from a sale to a return or back.
void updateLine(qint64 id, const Line &line);
// Deletes the lines in one transaction; AppError (nothing deleted) when one of them belongs
// to a checkout bill.
void deleteLines(const QList<qint64> &ids);
// Whether the line carries a bill number (a checkout line); false for a missing line.
bool isCheckoutLine(qint64 id);
// The stored quantity (signed) and goods of a line, for the stock check of an edit.
struct Stored {
    QString code, spec;
    double quantity = 0;
};
std::optional<Stored> storedLine(qint64 id);
// Whether a stored line is a return (its quantity below 0).
inline bool isReturn(const Stored &line) { return line.quantity < 0; }
// The text the page refuses an edit of a sales line in return mode with.
QString saleInReturnModeRefusal();

// ---- the list ------------------------------------------------------------------------------

// Sales only (Entries), sales and returns together (sale mode), returns only (return mode).
using ListKind = linelists::Kind;
// "销售出货记录", "销售出货和退货记录", "销售退货记录".
QString listKindWord(ListKind kind);
// The list's statement: the columns under the list's names, the lines of the kind that pass
// `filter`, newest first; its values are `filter`'s.
QString listStatement(ListKind kind, const SqlCondition &filter);

}
