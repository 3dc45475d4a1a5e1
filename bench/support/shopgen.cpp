/*
 * Fills a new database with a seeded random trade history, or copies one generated earlier.
 * generate() settles the sizes from its arguments and the environment, then tries the cache; on a
 * miss a Generator writes the tables step by step, later steps drawing on the goods, cards,
 * suppliers and days gathered before them. Insert turns those draws into rows on the shared
 * connection. The draws share one random engine, so their order is part of the result. The
 * finished file is kept while its connection is closed, and the Shop is handed back with it open
 * again.
 */
#include "support/shopgen.h"

#include "core/schema.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "support/baresql.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <random>
#include <sqlite3.h>
#include <functional>
#include <stdexcept>

namespace shopgen {

namespace {

// One prepared INSERT on the shared connection's engine handle, bound by position.
class Insert {
public:
    // Two columns a and b give INSERT INTO "t" ("a","b") VALUES (?,?). The names go in unescaped,
    // so they must hold no double quote. When preparing fails SQLite leaves the statement null, so
    // there is nothing to finalize after the throw.
    Insert(sqlite3 *db, const char *table, std::initializer_list<const char *> columns)
    {
        QByteArray sql = QByteArray("INSERT INTO \"") + table + "\" (";
        QByteArray marks;
        for (const char *c : columns) {
            if (!marks.isEmpty()) {
                sql += ',';
                marks += ',';
            }
            sql += QByteArray("\"") + c + '"';
            marks += '?';
        }
        sql += ") VALUES (" + marks + ")";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        m_db = db;
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert &text(const QByteArray &v)
    {
        // SQLite numbers parameters from 1, hence the increment before the bind. SQLITE_TRANSIENT
        // makes it copy the bytes: text(const char *) passes a temporary that is gone before row()
        // steps the statement.
        sqlite3_bind_text(m_stmt, ++m_at, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &text(const char *v) { return text(QByteArray(v)); }
    Insert &real(double v)
    {
        sqlite3_bind_double(m_stmt, ++m_at, v);
        return *this;
    }
    Insert &integer(int v)
    {
        sqlite3_bind_int(m_stmt, ++m_at, v);
        return *this;
    }
    Insert &flag(bool v)
    {
        sqlite3_bind_int(m_stmt, ++m_at, v ? 1 : 0);
        return *this;
    }
    Insert &null()
    {
        sqlite3_bind_null(m_stmt, ++m_at);
        return *this;
    }
    // Each row must bind its columns again in the constructor's order. sqlite3_reset() keeps the
    // old bindings, so a bind left out shifts the later values and leaves the last column with the
    // previous row's value.
    void row()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(m_stmt);
        m_at = 0;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    int m_at = 0;
};

// A catalogue item in the UTF-8 form the inserts bind. A weighed item is bought and sold in
// fractional quantities, the others in whole pieces.
struct Goods {
    QByteArray category, name, spec, lowerSpec, code;
    int categoryIndex;
    double cost, price, memberPrice;
    bool weighed;
};

// Positions matter: catalogue() does not insert the first three, writes position + 2 as the pid of
// a goods row and treats 15 to 17 as sold by weight.
const char *const categories[] = {"酒", "饮料", "衣服", "零食", "日用品", "文具", "粮油", "调味品", "乳品", "冷冻食品",
                                  "洗护", "母婴", "家电", "五金", "茶叶", "水果", "蔬菜", "肉禽", "糕点", "烟酒礼盒"};
const char *const stems[] = {"清泉", "金穗", "红星", "远山", "白云", "青禾", "福满", "长乐", "优品", "鲜果", "晨光", "宏达"};
const char *const kinds[] = {"经典款", "特惠装", "家庭装", "精选", "原味", "礼盒", "新品", "加量装"};
const char *const specs[] = {"500ML", "1L", "250g", "500g", "1kg", "红色 中号", "白 L", "盒装", "袋装", "瓶",
                             "罐", "箱", "12支", "6*330ML", "Mini", "XL"};
// people() inserts no user for the first name, though the draws for operators include it.
const char *const staff[] = {"超级用户", "王店长", "李收银", "张收银", "赵理货"};
const char *const levels[] = {"普通会员", "初级会员", "中级会员", "高级会员", "贵宾会员"};
const char *const words[] = {"现金", "银行卡", "客户扫码微信", "客户扫码支付宝", "商家扫码微信", "商家扫码支付宝"};
const double levelRates[] = {1, 0.95, 0.9, 0.85, 0.8};

QByteArray u8(const QString &s) { return s.toUtf8(); }

class Generator {
public:
    Generator(const Sizes &s, quint32 seed) : sizes(s), rng(seed) {}

    // `closed` is called with the shop while its database is closed, before it is opened again.
    Shop run(const QString &folder, const std::function<void(const Shop &)> &closed);

private:
    double uniform() { return std::uniform_real_distribution<double>(0, 1)(rng); }
    // Gives 0 to n - 1, so n must be at least 1; callers check for an empty list or rely on one
    // entry being there.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(double p) { return uniform() < p; }
    // Popular goods are picked far more often than the rest, scattered over the catalogue.
    const Goods &pickGoods() { return goods[popularity[int(goods.size() * std::pow(uniform(), 2.0))]]; }
    // Maps 0..1 onto the period: with its 3,632 days, 0.5 gives index 1816. The upper bound keeps
    // a fraction of 1 on the last day; `days` must be filled first.
    QByteArray day(double fraction) const { return days[std::min(int(fraction * days.size()), int(days.size()) - 1)]; }

    void catalogue(sqlite3 *h);
    void people(sqlite3 *h);
    void purchases(sqlite3 *h);
    void sales(sqlite3 *h);
    void gifts(sqlite3 *h);
    void memberMoney(sqlite3 *h);

    Sizes sizes;
    std::mt19937 rng;
    QVector<Goods> goods;
    // A shuffled list of indexes into `goods`. pickGoods() squares its draw, so 0.5 over 10,000
    // goods lands on place 2,500: half of the picks fall on the first quarter of this list.
    QVector<int> popularity;
    QVector<QByteArray> days, cards, suppliers;
    Shop shop;
};

void Generator::catalogue(sqlite3 *h)
{
    Insert cat(h, "spdlxx", {"pid", "商品大类"});
    for (int i = 3; i < int(std::size(categories)); ++i) // the first three come with a new file
        cat.integer(1).text(categories[i]).row();

    Insert row(h, "spxx", {"pid", "商品大类", "商品名称", "商品规格", "商品编码", "商品内部编码", "采购单价", "销售单价",
                           "会员单价", "每件积分", "折扣率", "生产商", "备注"});
    goods.reserve(sizes.goods);
    for (int i = 0; i < sizes.goods; ++i) {
        Goods g;
        int c = below(int(std::size(categories)));
        g.spec = specs[below(int(std::size(specs)))];
        // Every tenth item is another spec of the item before it, under the same code.
        if (i % 10 == 9 && !goods.isEmpty() && goods.last().spec != g.spec) {
            // Item 9 takes category, name and code from item 8, and only the spec tells them
            // apart. When both drew the same spec it becomes a product of its own instead, so no
            // goods key occurs twice.
            c = goods.last().categoryIndex;
            g.name = goods.last().name;
            g.code = goods.last().code;
        } else {
            // The item's number at the end keeps the names apart, as stems and kinds give only 96
            // pairs.
            g.name = u8(QStringLiteral("%1%2%3")
                            .arg(QString::fromUtf8(stems[below(int(std::size(stems)))]),
                                 QString::fromUtf8(kinds[below(int(std::size(kinds)))]))
                            .arg(i + 1));
            // Always 13 digits for the sizes used here: item 0 gets 6910000000013, item 1 gets
            // 6910000007932.
            g.code = QByteArray("69") + QByteArray::number(10000000000LL + qint64(i) * 7919 + 13).right(11);
        }
        g.categoryIndex = c;
        g.category = categories[c];
        g.lowerSpec = g.spec.toLower();
        g.weighed = (c == 15 || c == 16 || c == 17);
        // The cube keeps most goods cheap: a draw of 0.5 costs 1 + 0.125 * 400 = 51.00, the top is
        // about 401. With the lowest markup that item sells at 63.75, rounded to 63.8, and at 60.6
        // to members.
        g.cost = std::round((1 + std::pow(uniform(), 3) * 400) * 100) / 100;
        g.price = std::round(g.cost * (1.25 + uniform() * 0.4) * 10) / 10;
        g.memberPrice = std::round(g.price * 0.95 * 10) / 10;
        row.text(QByteArray::number(c + 2)).text(g.category).text(g.name).text(g.spec).text(g.code)
            .text(QByteArray::number(i + 1).rightJustified(5, '0'))
            .real(g.cost).real(g.price).real(g.memberPrice).real(std::floor(g.price / 10)).real(chance(0.05) ? 1 : 0)
            .text(stems[c % int(std::size(stems))]).text("").row();
        // Both lists grow together, so an index means the same item in `goods` and in shop.goods.
        goods << g;
        shop.goods << stock::GoodsKey{QString::fromUtf8(g.category), QString::fromUtf8(g.name), QString::fromUtf8(g.spec),
                                      QString::fromUtf8(g.code)};
    }
    popularity.resize(goods.size());
    for (int i = 0; i < goods.size(); ++i)
        popularity[i] = i;
    // Without the shuffle the earliest items would be the popular ones. It uses the same engine,
    // so the seed fixes this order too.
    std::shuffle(popularity.begin(), popularity.end(), rng);

    Insert gift(h, "zpxx", {"赠品大类", "赠品名称", "赠品规格", "赠品编码", "赠品所需积分"});
    // Steps of seven spread the gifts over the catalogue: 10,000 goods give items 0, 7, 14 up to
    // 343. The points needed run from 50 to 500 in fifties.
    for (int i = 0; i < 50 && i < goods.size(); ++i) {
        const Goods &g = goods[i * 7 % goods.size()];
        gift.text(g.category).text(g.name).text(g.spec).text(g.code).text(QByteArray::number(50 + 50 * below(10))).row();
    }
}

void Generator::people(sqlite3 *h)
{
    Insert user(h, "userinfo", {"userId", "userPass", "userName", "rkright", "ckright", "kcright", "splrright", "yhright",
                                "khglright", "statright"});
    for (int i = 1; i < int(std::size(staff)); ++i)
        user.text(QByteArray("staff") + QByteArray::number(i)).text("").text(staff[i])
            .flag(true).flag(true).flag(true).flag(true).flag(true).flag(true).flag(true).row();

    Insert party(h, "KhGHS", {"Peocode", "PeoContPeoname", "PeoTel", "PeoAddr", "Peotype", "ishy", "PeoDXTX"});
    // Names such as 供货商001 are kept twice, as bytes for purchases() to bind and as strings for the
    // benchmarks.
    for (int i = 0; i < sizes.suppliers; ++i) {
        const QByteArray name = u8(QStringLiteral("供货商%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        suppliers << name;
        shop.suppliers << QString::fromUtf8(name);
        party.text(name).text("联系人").text(QByteArray("0571-8") + QByteArray::number(1000000 + i)).text("工业园")
            .text("2").flag(false).flag(false).row();
    }
    // These hundred are there whatever the sizes, and sales() bills none of them: its customers
    // are member cards or 000.
    for (int i = 0; i < 100; ++i)
        party.text(u8(QStringLiteral("客户%1").arg(i + 1))).text("").text("").text("").text("1").flag(false).flag(true).row();

    Insert member(h, "HYXX", {"PeoHYcode", "PeoHYname", "PeoHYdj", "PeoHYzt", "PeoHYjf", "PeoHYczje", "PeoHYJRRQ",
                              "Peoywy", "PeoHYISSJ", "Peomobil", "Peosex", "PeoHYiscsrq", "PeoHYcsrq", "PeoHYissx",
                              "PeoDXTX", "PeoHYmm", "PeoAddr", "PeoTel", "PeoCompanyname"});
    for (int i = 0; i < sizes.members; ++i) {
        const QByteArray card = QByteArray::number(100000 + i);
        cards << card;
        shop.memberCards << QString::fromUtf8(card);
        // Squaring favours the low levels: 0.5 gives int(1.25) = 1, and about 45% of the members
        // stay at level 0. The cap keeps a draw that rounds up to 1 inside the array.
        const int level = std::min(int(std::pow(uniform(), 2) * 5), 4);
        // Birthdays run from 1960 to January 2001.
        const QDate birthday = QDate(1960, 1, 1).addDays(below(15000));
        member.text(card).text(u8(QStringLiteral("会员%1").arg(i + 1))).text(levels[level]).text("可用")
            .real(below(6000)).real(std::round(uniform() * 2000)).text(day(uniform() * 0.9) + " 10:00:00")
            .text(staff[below(int(std::size(staff)))]).flag(true).text(QByteArray("139") + QByteArray::number(10000000 + i))
            .text(chance(0.5) ? "男" : "女").flag(true).text(u8(birthday.toString(QStringLiteral("yyyy-MM-dd"))))
            .flag(false).flag(true).text("")
            .text(u8(QStringLiteral("%1路%2号").arg(QString::fromUtf8(stems[below(int(std::size(stems)))])).arg(1 + below(300))))
            .text(chance(0.3) ? QByteArray("0571-8") + QByteArray::number(1000000 + below(9000000)) : QByteArray())
            .text(chance(0.2) ? u8(QStringLiteral("%1商贸").arg(QString::fromUtf8(stems[below(int(std::size(stems)))]))) : QByteArray())
            .row();
    }
    // The same card as cards[0], which sales() favours; value(0) gives an empty string when there
    // are no members.
    shop.busyCard = shop.memberCards.value(0);
}

void Generator::purchases(sqlite3 *h)
{
    Insert row(h, "ypRk", {"商品大类", "商品名称", "商品规格", "商品编码", "入库单价", "入库数量", "合计", "已付金额",
                           "欠款金额", "供货商", "入库人", "入库日期", "是否还款", "备注", "单据号"});
    QByteArray bill;
    int billLeft = 0, billSeq = 0;
    QByteArray billDay;
    for (int i = 0; i < sizes.purchaseLines; ++i) {
        // Lines are written in date order, since the date follows from the line's place among all
        // lines.
        const QByteArray date = day(double(i) / sizes.purchaseLines);
        const Goods &g = pickGoods();
        // Some lines come in batch bills, the others one at a time without a number.
        if (billLeft == 0 && chance(0.06)) {
            // Numbers restart each day: the second bill begun on 2017-01-01 is CG20170101002. A
            // bill holds 2 to 9 lines, and one begun at the end of a day keeps its number while
            // its later lines carry the next date.
            billSeq = (date == billDay) ? billSeq + 1 : 1;
            billDay = date;
            bill = "CG" + QByteArray(date).replace("-", "") + QByteArray::number(billSeq).rightJustified(3, '0');
            billLeft = 2 + below(8);
        }
        // Taken before the count goes down, so that the last line of a bill still gets its number.
        const bool inBill = billLeft > 0;
        if (inBill)
            --billLeft;
        const bool isReturn = chance(0.04);
        // Weighed goods come in 5 to 65 with two decimals, others in 5 to 44 pieces. A return
        // sends back about a fifth and at least one: 44 becomes -9, 5 becomes -1.
        double qty = g.weighed ? std::round((5 + uniform() * 60) * 100) / 100 : 5 + below(40);
        if (isReturn)
            qty = -std::max(1.0, std::round(qty / 5));
        const double total = std::round(qty * g.cost * 100) / 100;
        // Returns are always settled in full. Elsewhere a fifth of the lines are paid in part; the
        // rest copy `total`, so the exact comparison for the repaid flag below holds.
        const double paid = (!isReturn && chance(0.2)) ? std::round(total * uniform() * 100) / 100 : total;
        row.text(g.category).text(g.name).text(g.spec).text(g.code).real(g.cost).real(qty).real(total).real(paid)
            .real(total - paid).text(suppliers[below(int(suppliers.size()))]).text(staff[below(int(std::size(staff)))])
            .text(date).flag(total == paid).text("");
        if (inBill)
            row.text(bill);
        else
            row.null();
        row.row();
    }
}

void Generator::sales(sqlite3 *h)
{
    Insert line(h, "ypck", {"商品大类", "商品名称", "商品规格", "商品编码", "商品单价", "出库单价", "出库数量", "合计", "客户",
                            "出库人", "出库日期", "单据号", "是否出库", "折扣率", "折后单价", "会员单价", "会员合计",
                            "按会员价格出货", "欠款金额", "备注", "fagth"});
    Insert head(h, "ypckfb", {"客户", "单据号", "日期", "总金额", "已付金额", "欠款金额", "现金结帐", "储值卡结帐", "银行卡结帐",
                              "微信结帐", "支付宝结帐", "现金结帐1", "储值卡结帐1", "银行卡结帐1", "微信结帐1", "支付宝结帐1",
                              "消费积分", "金额积分", "是否还款", "出库人", "付款金额", "找零金额", "fagth"});
    // The member with about 2,000 bills: a share of the members' bills.
    const double busyShare = 2000.0 / std::max(1.0, sizes.salesLines / 3.5 * 0.6);
    QByteArray lastDay;
    int seq = 0;
    int written = 0;
    // Counts lines, not bills, and the last bill is cut short to fit, so exactly sizes.salesLines
    // lines are written.
    while (written < sizes.salesLines) {
        const double at = double(written) / sizes.salesLines;
        const QByteArray date = day(at);
        // Restarts at 1 each day; with the date in front and a random letter behind, the first
        // bill of 2017-01-01 is 201701010001 and a letter.
        seq = (date == lastDay) ? seq + 1 : 1;
        lastDay = date;
        // Opening hours 08:00 to 21:00, bills in the order of their numbers.
        const double dayPart = at * days.size() - std::floor(at * days.size());
        // The fraction left after the whole days becomes the time: 0.5 gives 28,800 + 23,400 =
        // 52,200 seconds, 14:30:00. It grows with `written`, which keeps the times of a day in
        // bill order.
        const int second = 8 * 3600 + int(dayPart * 13 * 3600);
        const QByteArray time = date + ' ' + QByteArray::number(second / 3600).rightJustified(2, '0') + ':'
            + QByteArray::number(second / 60 % 60).rightJustified(2, '0') + ':'
            + QByteArray::number(second % 60).rightJustified(2, '0');
        const QByteArray bill = QByteArray(date).replace("-", "") + QByteArray::number(seq).rightJustified(4, '0')
            + char('A' + below(26));
        const bool walkIn = chance(0.4);
        // Drawn afresh for each bill, so the discount is not tied to the level people() stored for
        // the card.
        const int level = walkIn ? 0 : below(5);
        // A million lines make about 171,000 member bills, so busyShare is near 0.012. Under about
        // 11,700 lines it passes 1 and every member bill goes to cards[0]. There must be at least
        // one member card here.
        const QByteArray customer = walkIn ? QByteArray("000") : chance(busyShare) ? cards[0] : cards[below(int(cards.size()))];
        const bool isReturn = chance(0.02);
        const bool open = chance(0.003) || at > 0.99995; // left open, never settled
        const char *operatorName = staff[below(int(std::size(staff)))];
        const int lines = std::min(1 + below(6), sizes.salesLines - written);
        double billTotal = 0;
        for (int i = 0; i < lines; ++i) {
            const Goods &g = pickGoods();
            // Weighed goods sell 0.2 to 3.2 with three decimals, others 1 to 5 pieces; the cube
            // makes about 58% of those a single piece.
            double qty = g.weighed ? std::round((0.2 + uniform() * 3) * 1000) / 1000 : 1 + int(std::pow(uniform(), 3) * 5);
            if (isReturn)
                qty = -qty;
            const double rate = levelRates[level];
            // Price, line total and bill are rounded in this order, so the bill is the sum of the
            // stored line totals: 63.8 at rate 0.9 is 57.42, two pieces are 114.84.
            const double net = std::round(g.price * rate * 100) / 100;
            const double total = std::round(net * qty * 100) / 100;
            billTotal += total;
            // Specs typed at the counter do not always keep the catalogue's case.
            line.text(g.category).text(g.name).text(chance(0.03) ? g.lowerSpec : g.spec).text(g.code).real(g.price)
                .real(net).real(qty).real(total).text(customer).text(operatorName).text(time).text(bill).flag(!open)
                .real(rate).real(net).real(g.memberPrice).real(std::round(g.memberPrice * qty * 100) / 100).flag(false)
                .real(0).text("").flag(isReturn).row();
        }
        // Open bills count as well, though they leave the loop next without a row in ypckfb; only
        // their lines exist, with 是否出库 false.
        written += lines;
        if (open)
            continue;
        // The number is a position among the five payment columns of `head`, so it depends on
        // their order: 0 is 现金结帐, 3 is 微信结帐.
        const int method = below(5);
        const double points = walkIn ? 0 : std::floor(billTotal);
        // A few bills are paid in part, their rest owed.
        const double paid = (!isReturn && chance(0.03)) ? std::round(billTotal * uniform() * 100) / 100 : billTotal;
        // One row bound over several statements, as Insert remembers its position: six values
        // here, ten in the loop, seven at the end make the 23 columns.
        head.text(customer).text(bill).text(time).real(billTotal).real(paid).real(billTotal - paid);
        for (int pass = 0; pass < 2; ++pass) // as settled, then the split kept at the time of sale
            for (int m = 0; m < 5; ++m)
                head.real(m == method ? paid : 0);
        head.real(points).real(points).flag(paid == billTotal).text(operatorName).real(paid).real(0).flag(isReturn).row();
    }
}

void Generator::gifts(sqlite3 *h)
{
    Insert row(h, "hysdzpb", {"PeoHYcode", "spmc", "spgg", "ZSSL", "zsrq", "DHJF", "spDL", "spbm", "JBR", "bz"});
    for (int i = 0; i < sizes.gifts; ++i) {
        // Picked from the whole catalogue, not just from the gifts listed in zpxx. The points are
        // per piece, 50 to 300: two pieces at 150 take 300.
        const Goods &g = pickGoods();
        const double qty = 1 + below(3);
        row.text(cards.isEmpty() ? QByteArray("001") : cards[below(int(cards.size()))]).text(g.name).text(g.spec).real(qty)
            .text(day(double(i) / sizes.gifts)).real(qty * (50 + 50 * below(6))).text(g.category).text(g.code)
            .text(staff[below(int(std::size(staff)))]).text("").row();
    }
}

void Generator::memberMoney(sqlite3 *h)
{
    // below() cannot draw from an empty list of cards.
    if (cards.isEmpty())
        return;
    Insert journal(h, "JFZC", {"会员卡号", "操作时间", "操作事件", "操作后会员积分", "操作员"});
    for (int i = 0; i < sizes.journal; ++i) {
        // The balance written is the gain plus up to 4,999, so it is never less than the gain. It
        // is drawn for each row and not carried on from the card's row before.
        const int points = 1 + below(300);
        journal.text(cards[below(int(cards.size()))]).text(day(double(i) / sizes.journal) + " 12:00:00")
            .text(u8(QStringLiteral("消费增加积分%1").arg(points))).text(QByteArray::number(points + below(5000)))
            .text(staff[below(int(std::size(staff)))]).row();
    }
    Insert recharge(h, "hycz", {"充值日期", "会员卡号", "充值金额", "付款方式", "经手人", "备注"});
    for (int i = 0; i < sizes.recharges; ++i)
        recharge.text(day(double(i) / sizes.recharges) + " 15:00:00").text(cards[below(int(cards.size()))])
            .real(50 * (1 + below(20))).text(words[below(int(std::size(words)))]).text(staff[below(int(std::size(staff)))])
            .text(chance(0.1) ? "活动充值" : "").row();
    Insert repayment(h, "hkjl", {"HKDH", "PeoHYcode", "djh", "HKRQ", "HKJE", "HDLX", "HKFS", "JSR", "bz"});
    for (int i = 0; i < sizes.repayments; ++i) {
        // The number is the date and i % 1000, so numbers repeat within a day only above 1,000
        // repayments a day; 30,000 over the period are about eight.
        const QByteArray date = day(double(i) / sizes.repayments);
        repayment.text(QByteArray(date).replace("-", "") + QByteArray::number(i % 1000).rightJustified(3, '0'))
            .text(cards[below(int(cards.size()))]).text("").text(date + " 16:00:00").real(10 * (1 + below(30)))
            .text("收销售余款").text(words[below(int(std::size(words)))]).text(staff[below(int(std::size(staff)))]).text("").row();
    }
}

Shop Generator::run(const QString &folder, const std::function<void(const Shop &)> &closed)
{
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(folder);
    // Set before the path is asked for, because the database lies in the program folder.
    ProgramFolder::setPath(folder);
    shop.folder = folder;
    shop.databasePath = dbfile::databasePath();
    if (!dbfile::EnsureDatabaseFile())
        throw std::runtime_error("the shop's database file cannot be made");
    dbfile::RestoreDatabaseHeader(shop.databasePath);
    if (!db::open(shop.databasePath))
        throw std::runtime_error("the shop's database file cannot be opened");
    schema::CreateSchema();

    // Ten years of trade up to the day before the benchmarks' shop day.
    for (QDate d(2017, 1, 1); d < QDate(2026, 12, 12); d = d.addDays(1))
        days << u8(d.toString(QStringLiteral("yyyy-MM-dd")));

    // One transaction for all rows: on its own, each INSERT would be committed separately, which
    // is very slow for over a million of them.
    db::Transaction tx;
    sqlite3 *h = baresql::engineHandle();
    // The order is needed: catalogue() fills the goods that purchases, sales and gifts pick from,
    // and people() the suppliers and cards the later steps draw.
    catalogue(h);
    people(h);
    purchases(h);
    sales(h);
    gifts(h);
    memberMoney(h);
    tx.commit();
    // Closed and opened again, as a shop's file is found at the program's start: the log of
    // the one long write is folded into the file and gone.
    db::close();
    // Called while nothing has the file open, so that keep() can copy it whole. The timer is still
    // running, so the time of that copy is part of shop.seconds.
    closed(shop);
    if (!db::open(shop.databasePath))
        throw std::runtime_error("the shop's database file cannot be opened again");
    shop.seconds = timer.elapsed() / 1000.0;
    return shop;
}

}

namespace {

// Raise when what the generator writes changes, so that shops kept by SHOPGEN_CACHE are made anew.
constexpr int GeneratorVersion = 1;

// The tables, indexes and triggers a new file gets, as one text: a kept shop made by another
// version of them is not used.
QByteArray schemaSignature(const QString &folder)
{
    // The scratch folder is deleted when this returns, so the database is closed before. The
    // program folder still points at it then, and fromCache() or run() sets it again.
    const QTemporaryDir scratch(QDir(folder).filePath(QStringLiteral("signature-XXXXXX")));
    ProgramFolder::setPath(scratch.path());
    if (!scratch.isValid() || !dbfile::EnsureDatabaseFile(nullptr, [] { schema::CreateSchema(); }))
        throw std::runtime_error("a scratch database cannot be made");
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    if (!db::open(dbfile::databasePath()))
        throw std::runtime_error("a scratch database cannot be opened");
    // The sorted subquery makes the text independent of the order of creation. Automatic indexes
    // have no sql, and without ifnull() the NULL would drop them from the text.
    const QByteArray signature =
        db::scalar(QStringLiteral("SELECT group_concat(type || name || ifnull(sql, ''), ';') FROM "
                                  "(SELECT * FROM sqlite_master ORDER BY type, name)"))
            .toString()
            .toUtf8();
    db::close();
    return signature;
}

QString cacheKey(const Sizes &s, quint32 seed, const QString &folder)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    QByteArray numbers;
    QDataStream out(&numbers, QIODevice::WriteOnly);
    out << GeneratorVersion << seed;
    // The sizes as generate() adjusted them, so a scaled shop gets a key of its own. A new field
    // in Sizes has to be added here too, or shops that differ in it would share a key.
    for (int n : {s.goods, s.purchaseLines, s.salesLines, s.gifts, s.members, s.suppliers, s.journal, s.recharges, s.repayments})
        out << n;
    h.addData(numbers);
    h.addData(schemaSignature(folder));
    return QString::fromLatin1(h.result().toHex().left(20));
}

// Holds the parts of Shop that are not the database or its place. readLists() must read the same
// fields in the same order.
void writeLists(QDataStream &out, const Shop &shop)
{
    out << qint32(shop.goods.size());
    for (const stock::GoodsKey &g : shop.goods)
        out << g.category << g.name << g.spec << g.code;
    out << shop.memberCards << shop.busyCard << shop.suppliers;
}

void readLists(QDataStream &in, Shop &shop)
{
    qint32 goods = 0;
    in >> goods;
    for (qint32 i = 0; i < goods; ++i) {
        stock::GoodsKey g;
        in >> g.category >> g.name >> g.spec >> g.code;
        shop.goods << g;
    }
    in >> shop.memberCards >> shop.busyCard >> shop.suppliers;
}

// The shop kept under `key` copied into `folder`; false when none is kept.
bool fromCache(const QString &cache, const QString &key, const QString &folder, Shop &shop)
{
    const QDir dir(cache);
    QFile lists(dir.filePath(key + QStringLiteral(".lists")));
    const QString kept = dir.filePath(key + QStringLiteral(".db"));
    // Both files are needed. keep() writes the lists last, so a run broken off before that counts
    // as no shop kept.
    if (!QFile::exists(kept) || !lists.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(folder);
    ProgramFolder::setPath(folder);
    shop.folder = folder;
    shop.databasePath = dbfile::databasePath();
    QDataStream in(&lists);
    readLists(in, shop);
    // A cut-off list shows only in the stream's status, checked once after reading. QFile::copy()
    // does not overwrite, so the folder must hold no database yet.
    if (in.status() != QDataStream::Ok || !QFile::copy(kept, shop.databasePath))
        throw std::runtime_error("the kept shop cannot be read");
    if (!db::open(shop.databasePath))
        throw std::runtime_error("the kept shop's database cannot be opened");
    return true;
}

// Keeps the generated shop (its database closed) under `key`.
void keep(const QString &cache, const QString &key, const Shop &shop)
{
    QDir().mkpath(cache);
    const QDir dir(cache);
    // Copied under another name and then renamed, so a copy broken off halfway is not taken for a
    // kept shop. A leftover part is removed first because QFile::copy() refuses an existing
    // target.
    const QString part = dir.filePath(key + QStringLiteral(".db.part"));
    QFile::remove(part);
    if (!QFile::copy(shop.databasePath, part) || !QFile::rename(part, dir.filePath(key + QStringLiteral(".db"))))
        throw std::runtime_error("the shop cannot be kept");
    // QSaveFile puts the file in place only on commit(), so half-written lists are not found
    // later.
    QSaveFile lists(dir.filePath(key + QStringLiteral(".lists")));
    if (!lists.open(QIODevice::WriteOnly))
        throw std::runtime_error("the shop's lists cannot be kept");
    QDataStream out(&lists);
    writeLists(out, shop);
    if (!lists.commit())
        throw std::runtime_error("the shop's lists cannot be kept");
}

}

Shop generate(const QString &folder, Sizes sizes, quint32 seed)
{
    // The negative defaults are worked out before the sizes are multiplied or scaled, so the
    // adjustments apply to real counts: 50,000 members give 200,000 journal rows, and with
    // SHOPGEN_TIMES=4 800,000.
    if (sizes.journal < 0)
        sizes.journal = sizes.members * 4;
    if (sizes.recharges < 0)
        sizes.recharges = sizes.members * 2;
    if (sizes.repayments < 0)
        sizes.repayments = sizes.members * 6 / 10;
    // SHOPGEN_TIMES=4: the shop four times over, for the growth figures.
    if (const int times = qEnvironmentVariableIntValue("SHOPGEN_TIMES"); times > 1)
        sizes = sizes.times(times);
    // Text that is no number reads as 0 and leaves the sizes alone. A scale of 0.1 turns 10,000
    // goods into 1,000, and no count falls below 1, which the draws from cards and suppliers need.
    const double scale = qEnvironmentVariableIsSet("SHOPGEN_SCALE") ? qEnvironmentVariable("SHOPGEN_SCALE").toDouble() : 1.0;
    if (scale > 0 && scale != 1.0) {
        for (int *n : {&sizes.goods, &sizes.purchaseLines, &sizes.salesLines, &sizes.gifts, &sizes.members, &sizes.suppliers,
                       &sizes.journal, &sizes.recharges, &sizes.repayments})
            *n = std::max(1, int(*n * scale));
    }
    // SHOPGEN_CACHE=<folder>: a shop generated once is kept there and copied from there the
    // next time the same sizes, seed and tables are asked for.
    const QString cache = qEnvironmentVariable("SHOPGEN_CACHE");
    QString key;
    Shop shop;
    if (!cache.isEmpty()) {
        // Must exist before cacheKey(), which makes its scratch database inside it.
        QDir().mkpath(cache);
        key = cacheKey(sizes, seed, cache);
        QElapsedTimer timer;
        timer.start();
        if (fromCache(cache, key, folder, shop)) {
            shop.seconds = timer.elapsed() / 1000.0;
            shop.fromCache = true;
        }
    }
    // An empty key means no cache was named, and the shop is then generated without being kept.
    if (!shop.fromCache) {
        shop = Generator(sizes, seed).run(folder, [&](const Shop &made) {
            if (!key.isEmpty())
                keep(cache, key, made);
        });
    }
    // Set last, because run() returns a new Shop that replaces this one and the kept lists do not
    // hold the flag.
    shop.scaled = scale > 0 && scale != 1.0;
    return shop;
}

}
