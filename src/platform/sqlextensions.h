// What the program adds to its database connection: the Chinese collation the lists sort
// texts by, a sum that adds many amounts without drift and one that adds stored amounts
// exactly.
#pragma once
#include <QCollator>

class QSqlDatabase;

namespace db {

// `x COLLATE ZH`: texts in the order the shop's staff read them, Chinese by pinyin; the
// order of chineseCollator().
inline constexpr const char *ChineseCollation = "ZH";
const QCollator &chineseCollator();

// `ctotal(x)`: the sum a list's footer shows. Numbers count as they are, texts that are typed
// numbers (Numbers::parse) count as those, every other value counts 0; compensated, so that
// many amounts add up without drift. 0 for no rows. `ctotal(x, y, …)` adds up every value
// given of every row (several columns in one sum).
//
// `exactsum(x)`: the sum of stored amounts (debts, repayments) as their shown digits add up,
// every value taken through its 15 significant digits (ExactAmount) and a text that is a number
// as that number, so that 10.0000006 and 10.0000004 make 20.000001 and amounts that cancel
// make exactly 0, never a binary remnant a `<> 0` would keep. Any other value counts 0; 0 for no rows.
//
// Installs all three on an open connection; false when it is not an SQLite one.
bool installExtensions(const QSqlDatabase &connection);

// The compensated sum ctotal uses, for sums made in memory.
class CompensatedSum {
public:
    void add(double value)
    {
        const double t = m_total + value;
        m_carry += (m_total >= 0 ? m_total : -m_total) >= (value >= 0 ? value : -value) ? (m_total - t) + value
                                                                                           : (value - t) + m_total;
        m_total = t;
    }
    double result() const { return m_total + m_carry; }

private:
    double m_total = 0, m_carry = 0;
};

}
