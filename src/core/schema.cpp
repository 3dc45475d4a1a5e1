#include "core/schema.h"

#include "core/cardtotals.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <QRegularExpression>

namespace {

using schema::Column;
using schema::Table;

std::vector<Column> cols(std::initializer_list<std::pair<const char *, const char *>> list)
{
    std::vector<Column> out;
    for (const auto &[n, t] : list)
        out.push_back({QString::fromUtf8(n), QString::fromUtf8(t)});
    return out;
}

std::vector<Table> makeTables()
{
    const char *key = "counter PRIMARY KEY";
    std::vector<Table> t;
    t.push_back({"dxzc", cols({{"ID", key}, {"序列号", "varchar(200)"}, {"密码", "varchar(200)"}, {"签名", "varchar(200)"}})});
    t.push_back({"cydx", cols({{"ID", key}, {"短信内容", "varchar(255)"}})});
    t.push_back({"DRBG", cols({{"ID", key}, {"导入日期", "datetime"}, {"导入报告", "varchar(200)"}, {"未知详情", "memo"}, {"失败详情", "memo"}})});
    t.push_back({"cjyhpwd", cols({{"pwd", "varchar(20)"}, {"fkc", "bit"}})});
    t.push_back({"hkjl", cols({{"ID", key}, {"HKDH", "varchar(20)"}, {"PeoHYcode", "varchar(20)"}, {"djh", "varchar(100)"},
                               {"HKRQ", "datetime"}, {"HKJE", "FLOAT"}, {"HDLX", "varchar(20)"}, {"HKFS", "varchar(20)"},
                               {"JSR", "varchar(20)"}, {"spmc", "varchar(30)"}, {"spgg", "varchar(30)"}, {"spbm", "varchar(30)"},
                               {"rq", "datetime"}, {"bz", "varchar(50)"}})});
    t.push_back({"JCZL", cols({{"ID", key}, {"会员卡号", "varchar(50)"}, {"商品编码", "varchar(50)"}, {"添加日期", "datetime"},
                               {"金额", "FLOAT"}, {"次数", "varchar(50)"}, {"操作员", "varchar(50)"}, {"备注", "varchar(100)"}})});
    t.push_back({"JFZC", cols({{"ID", key}, {"会员卡号", "varchar(50)"}, {"操作时间", "varchar(50)"}, {"操作事件", "varchar(200)"},
                               {"操作后会员积分", "varchar(50)"}, {"操作员", "varchar(100)"}})});
    t.push_back({"tx", cols({{"ID", key}, {"PeoHYcode", "varchar(50)"}, {"TXLX", "varchar(100)"}, {"TXSJ", "varchar(100)"},
                             {"bz", "varchar(200)"}, {"week", "varchar(10)"}})});
    t.push_back({"hysdzpb", cols({{"ID", key}, {"PeoHYcode", "varchar(20)"}, {"spmc", "varchar(30)"}, {"spgg", "varchar(30)"},
                                  {"ZSSL", "FLOAT"}, {"zsrq", "datetime"}, {"DHJF", "FLOAT"}, {"spDL", "varchar(30)"},
                                  {"spbm", "varchar(30)"}, {"JBR", "varchar(20)"}, {"bz", "varchar(50)"}})});
    t.push_back({"ypckfb", cols({{"ID", key}, {"客户", "varchar(50)"}, {"单据号", "varchar(20)"}, {"日期", "datetime"},
                                 {"总金额", "FLOAT"}, {"已付金额", "FLOAT"}, {"欠款金额", "FLOAT"}, {"现金结帐", "FLOAT"},
                                 {"储值卡结帐", "FLOAT"}, {"银行卡结帐", "FLOAT"}, {"微信结帐", "FLOAT"}, {"支付宝结帐", "FLOAT"},
                                 {"商家扫码微信", "FLOAT"}, {"商家扫码支付宝", "FLOAT"}, {"消费积分", "FLOAT"}, {"金额积分", "FLOAT"},
                                 {"普通金额", "FLOAT"}, {"按件积分", "FLOAT"}, {"是否还款", "bit"}, {"出库人", "varchar(20)"},
                                 {"现金结帐1", "FLOAT"}, {"银行卡结帐1", "FLOAT"}, {"储值卡结帐1", "FLOAT"}, {"微信结帐1", "FLOAT"},
                                 {"支付宝结帐1", "FLOAT"}, {"商家扫码微信1", "FLOAT"}, {"商家扫码支付宝1", "FLOAT"},
                                 {"付款金额", "FLOAT"}, {"找零金额", "FLOAT"}, {"备注", "varchar(50)"}, {"fagth", "bit"},
                                 {"jsrjf", "FLOAT"}})});
    t.push_back({"hycz", cols({{"ID", key}, {"充值日期", "datetime"}, {"会员卡号", "varchar(40)"}, {"充值金额", "FLOAT"},
                               {"付款方式", "varchar(20)"}, {"经手人", "varchar(30)"}, {"备注", "varchar(50)"}})});
    t.push_back({"HYXX", cols({{"PeoHYId", key}, {"PeoHYcode", "varchar(30)"}, {"PeoHYname", "varchar(15)"},
                               {"PeoHYyhfs", "varchar(15)"}, {"PeoHYdj", "varchar(15)"}, {"PeoHYmm", "varchar(20)"},
                               {"PeoHYqrmm", "varchar(20)"}, {"PeoHYjf", "FLOAT"}, {"PeoHYczje", "FLOAT"}, {"PeoHYzt", "varchar(20)"},
                               {"PeoHYissx", "bit"}, {"PeoHYiscsrq", "bit"}, {"PeoHYcsrq", "datetime"}, {"PeoHYsxrq", "datetime"},
                               {"PeoHYISSJ", "bit"}, {"PeoHYJSR", "varchar(20)"}, {"PeoHYJRRQ", "datetime"}, {"PeoTel", "varchar(30)"},
                               {"PeoEmail", "varchar(20)"}, {"PeoQQ", "varchar(20)"}, {"PeoCompanyname", "varchar(40)"},
                               {"PeoAddr", "varchar(60)"}, {"Peomobil", "varchar(60)"}, {"Peofax", "varchar(60)"},
                               {"Peowww", "varchar(60)"}, {"Peopostcode", "varchar(60)"}, {"Peosex", "varchar(60)"},
                               {"Peojob", "varchar(60)"}, {"Peozjlx", "varchar(60)"}, {"Peozjhm", "varchar(60)"},
                               {"Peoywy", "varchar(60)"}, {"Peolastxfrq", "datetime"}, {"PeoDXTX", "bit"}, {"PeoMemo", "varchar(200)"}})});
    t.push_back({"hydjsz", cols({{"ID", key}, {"会员等级", "varchar(20)"}, {"积分下限", "float"}, {"积分上限", "float"}, {"折扣率", "float"}})});
    t.push_back({"JCXX", cols({{"ID", key}, {"会员卡号", "varchar(30)"}, {"商品大类", "varchar(30)"}, {"商品名称", "varchar(30)"},
                               {"商品规格", "varchar(30)"}, {"商品编码", "varchar(30)"}, {"已消费次数", "FLOAT"}, {"剩余次数", "FLOAT"},
                               {"总消费次数", "FLOAT"}, {"累计消费金额", "FLOAT"}, {"添加日期", "datetime"}, {"备注", "varchar(50)"}})});
    t.push_back({"zpxx", cols({{"ID", key}, {"赠品大类", "varchar(30)"}, {"赠品名称", "varchar(30)"}, {"赠品规格", "varchar(30)"},
                               {"赠品编码", "varchar(30)"}, {"赠品所需积分", "varchar(20)"}})});
    t.push_back({"KhGHS", cols({{"PeoId", key}, {"Peocode", "varchar(20)"}, {"PeoTel", "varchar(30)"}, {"PeoEmail", "varchar(20)"},
                                {"PeoQQ", "varchar(20)"}, {"PeoContPeoname", "varchar(10)"}, {"PeoCompanyname", "varchar(40)"},
                                {"PeoAddr", "varchar(60)"}, {"Peomobil", "varchar(60)"}, {"Peofax", "varchar(60)"},
                                {"Peowww", "varchar(60)"}, {"Peopostcode", "varchar(60)"}, {"Peosex", "varchar(60)"},
                                {"Peojob", "varchar(60)"}, {"Peoywy", "varchar(60)"}, {"PeoMemo", "varchar(200)"}, {"ishy", "bit"},
                                {"PeoDXTX", "bit"}, {"Peotype", "varchar(2)"}})});
    t.push_back({"spdlxx", cols({{"ID", key}, {"pid", "integer"}, {"商品大类", "varchar(30)"}})});
    t.push_back({"spxx", cols({{"ID", key}, {"pid", "varchar(50)"}, {"商品大类", "varchar(30)"}, {"商品名称", "varchar(30)"},
                               {"商品规格", "varchar(30)"}, {"商品编码", "varchar(30)"}, {"商品内部编码", "varchar(20)"},
                               {"采购单价", "FLOAT"}, {"销售单价", "FLOAT"}, {"会员单价", "FLOAT"}, {"每件积分", "FLOAT"},
                               {"赠品需分", "FLOAT"}, {"折扣率", "FLOAT"}, {"生产商", "varchar(20)"}, {"备注", "varchar(50)"}})});
    t.push_back({"userinfo", cols({{"userId", "varchar(20) PRIMARY KEY"}, {"userPass", "varchar(20)"}, {"userName", "varchar(20)"},
                                   {"rkright", "bit"}, {"ckright", "bit"}, {"kcright", "bit"}, {"splrright", "bit"},
                                   {"yhright", "bit"}, {"khglright", "bit"}, {"statright", "bit"}, {"SZright", "bit"},
                                   {"Noeditright", "bit"}, {"NoHKright", "bit"}, {"Nockqtyhright", "bit"}, {"Noysxsjgright", "bit"},
                                   {"ggyhright", "bit"}, {"ggrqright", "bit"}, {"Sjbfright", "bit"}, {"Sjhyright", "bit"},
                                   {"Spglright", "bit"}, {"DRexcelright", "bit"}, {"Dcexcelright", "bit"}, {"posxsright", "bit"},
                                   {"Zxsjright", "bit"}, {"cgdjright", "bit"}, {"hyszright", "bit"}})});
    t.push_back({"ypck", cols({{"ID", key}, {"商品大类", "varchar(30)"}, {"商品名称", "varchar(30)"}, {"商品规格", "varchar(30)"},
                               {"商品编码", "varchar(30)"}, {"商品单价", "FLOAT"}, {"出库单价", "FLOAT"}, {"出库数量", "FLOAT"},
                               {"合计", "double"}, {"客户", "varchar(20)"}, {"出库人", "varchar(20)"}, {"出库日期", "datetime"},
                               {"单据号", "varchar(20)"}, {"是否出库", "bit"}, {"折扣率", "FLOAT"}, {"折后单价", "FLOAT"},
                               {"会员单价", "FLOAT"}, {"会员合计", "FLOAT"}, {"按会员价格出货", "bit"}, {"欠款金额", "FLOAT"},
                               {"备注", "varchar(50)"}, {"fagth", "bit"}, {"已付金额", "FLOAT"}})});
    t.push_back({"hdmc", cols({{"ID", key}, {"活动类型", "varchar(20)"}, {"活动名称", "varchar(20)"}, {"备注", "varchar(50)"}})});
    t.push_back({"zjsz", cols({{"ID", key}, {"日期", "datetime"}, {"活动名称", "varchar(30)"}, {"往来单位", "varchar(30)"},
                               {"金额", "FLOAT"}, {"经手人", "varchar(30)"}, {"备注", "varchar(35)"}})});
    t.push_back({"ypRk", cols({{"ID", key}, {"商品大类", "varchar(30)"}, {"商品名称", "varchar(30)"}, {"商品规格", "varchar(30)"},
                               {"商品编码", "varchar(30)"}, {"入库单价", "FLOAT"}, {"入库数量", "FLOAT"}, {"合计", "double"},
                               {"已付金额", "FLOAT"}, {"欠款金额", "FLOAT"}, {"供货商", "varchar(20)"}, {"入库人", "varchar(20)"},
                               {"入库日期", "datetime"}, {"是否还款", "bit"}, {"备注", "varchar(50)"}, {"单据号", "varchar(20)"}})});
    t.push_back({"ypRktemp", cols({{"ID", key}, {"商品大类", "varchar(30)"}, {"商品名称", "varchar(30)"}, {"商品规格", "varchar(30)"},
                                   {"商品编码", "varchar(30)"}, {"入库单价", "FLOAT"}, {"入库数量", "FLOAT"}, {"合计", "double"},
                                   {"已付金额", "double"}, {"欠款金额", "double"}, {"供货商", "varchar(20)"}, {"入库人", "varchar(20)"},
                                   {"入库日期", "datetime"}, {"仓库", "varchar(20)"}, {"是否还款", "bit"}, {"备注", "varchar(50)"},
                                   {"单据号", "varchar(20)"}})});
    t.push_back({"jiedan", cols({{"ID", key}, {"单据号", "varchar(20)"}, {"商品名称", "varchar(20)"}, {"客户", "varchar(20)"}})});
    // The program's own journal of merchant-scan orders (the payment library's order journal):
    // kept across a new accounting period, and a restored older file simply gains it.
    t.push_back({"smzfdd", cols({{"ID", key}, {"订单号", "varchar(40)"}, {"收款方", "varchar(10)"}, {"金额分", "integer"},
                                 {"用途", "varchar(10)"}, {"会员卡号", "varchar(30)"}, {"单据号", "varchar(20)"},
                                 {"状态", "varchar(20)"}, {"对方状态", "varchar(40)"}, {"原订单号", "varchar(40)"},
                                 {"创建时间", "datetime"}, {"更新时间", "datetime"}, {"已提示", "bit"},
                                 {"已结束等待", "bit"}})});
    // The checkout's copies of bills whose edit is under way: the bill's lines as they were
    // when the edit began, stored with its first line change and dropped when it is saved or
    // left; a copy found at start puts its bill back. The line columns keep the types of ypck.
    t.push_back({"djxgkz", cols({{"ID", key}, {"单据号", "varchar(20)"}, {"开始时间", "datetime"}})});
    t.push_back({"djxgkzmx", cols({{"ID", key}, {"快照号", "integer"}, {"商品大类", "varchar(30)"}, {"商品名称", "varchar(30)"},
                                   {"商品规格", "varchar(30)"}, {"商品编码", "varchar(30)"}, {"单据号", "varchar(20)"},
                                   {"是否出库", "bit"}, {"出库单价", "FLOAT"}, {"折扣率", "FLOAT"}, {"折后单价", "FLOAT"},
                                   {"出库数量", "FLOAT"}, {"合计", "double"}, {"出库日期", "datetime"}, {"客户", "varchar(20)"},
                                   {"出库人", "varchar(20)"}, {"备注", "varchar(50)"}, {"fagth", "bit"}})});
    return t;
}

void createTable(const Table &t) { db::exec(schema::createStatement(t)); }

// Indexes that speed the lookups (goods by code, stock sums grouped by goods, the lines of a
// bill); they change no data. Created with a new file and on every upgrade.
struct Index {
    const char *name;
    const char *table;
    QStringList columns;
    const char *where = nullptr; // a partial index: only the rows that pass
    // A stock index: led by the goods key of these columns (code, spec, category, name), then
    // `columns`, then these columns themselves, so a grouped sum reads the index alone.
    QStringList goodsKey = {};
};
const QStringList LineKey{QStringLiteral("商品编码"), QStringLiteral("商品规格"), QStringLiteral("商品大类"), QStringLiteral("商品名称")};
const QStringList GiftKey{QStringLiteral("spbm"), QStringLiteral("spgg"), QStringLiteral("spDL"), QStringLiteral("spmc")};
const Index indexes[] = {
    {"ix_spxx_code", "spxx", {"商品编码", "商品规格"}},
    // Stock: the purchase, sales and gift records summed per goods item.
    {"ix_ypRk_stock", "ypRk", {"单据号", "入库数量"}, nullptr, LineKey},
    {"ix_ypck_stock", "ypck", {"是否出库", "出库数量"}, nullptr, LineKey},
    {"ix_hysdzpb_stock", "hysdzpb", {"ZSSL"}, nullptr, GiftKey},
    // Costs and profit: the purchase, sales and gift sums per goods item over all time, a
    // period and up to its end, narrowed by card and handler, read from the index alone.
    {"ix_ypRk_costs", "ypRk", {"入库日期", "入库数量", "合计"}, nullptr, LineKey},
    {"ix_ypck_costs", "ypck", {"是否出库", "出库日期", "出库数量", "合计", "客户", "出库人"}, "是否出库 <> 0", LineKey},
    {"ix_hysdzpb_costs", "hysdzpb", {"zsrq", "ZSSL", "PeoHYcode", "JBR"}, nullptr, GiftKey},
    // One card's or one handler's sales and gifts by date (the profit reports' detail rows).
    {"ix_ypck_customer", "ypck", {"客户", "出库日期"}, "是否出库 <> 0"},
    {"ix_ypck_handler", "ypck", {"出库人", "出库日期"}, "是否出库 <> 0"},
    {"ix_hysdzpb_card", "hysdzpb", {"PeoHYcode", "zsrq"}},
    {"ix_hysdzpb_handler", "hysdzpb", {"JBR", "zsrq"}},
    // The sales statistics: the issued lines' amounts summed per month or day of a date
    // range, and per operator or customer of a period, read from the index alone; the years
    // of the sales lines found by seeking it.
    {"ix_ypck_sales_date", "ypck", {"出库日期", "是否出库", "出库数量", "合计", "出库人", "客户"}},
    // Each operator's and each customer's sales over all time, summed in the index's order
    // from the index alone: it holds 是否出库 as well, as the engine reads an index alone only
    // when it holds every column the statement names, those of the index's own condition too.
    {"ix_ypck_staff_sums", "ypck", {"出库人", "合计", "是否出库"}, "是否出库 <> 0"},
    {"ix_ypck_customer_sums", "ypck", {"客户", "合计", "是否出库"}, "是否出库 <> 0"},
    // The income and expense journal by date (the business summary's sums).
    {"ix_zjsz_date", "zjsz", {"日期", "活动名称", "金额"}},
    {"ix_ypRk_supplier", "ypRk", {"供货商", "欠款金额"}}, // a supplier's debt, looked up as it is typed
    // The purchase list's count and footer sums, read from an index: over all lines or over
    // the purchases alone (入库数量 >= 0), and over a period.
    {"ix_ypRk_amounts", "ypRk", {"入库数量", "合计", "已付金额", "欠款金额"}},
    {"ix_ypRk_date", "ypRk", {"入库日期", "入库数量", "合计", "已付金额", "欠款金额"}},
    // The open lines by supplier: the debt statistics' sums per supplier read from the index
    // alone, and one supplier's open lines found through it.
    {"ix_ypRk_open", "ypRk", {"供货商", "入库日期", "合计", "已付金额", "欠款金额"}, "欠款金额 <> 0"},
    // The lines ticked for repayment, whose ticks are cleared when the repayment dialog closes.
    {"ix_ypRk_ticked", "ypRk", {"是否还款"}, "是否还款 <> 0"},
    {"ix_spxx_internal", "spxx", {"商品内部编码"}}, // goods found by internal code as it is typed
    {"ix_ypck_bill", "ypck", {"单据号"}},
    // A customer's debt on the sales page (its note and the slips' party debts), and the sales
    // page's count and footer sums over all lines or the sales alone (出库数量 >= 0).
    {"ix_ypck_customer_debt", "ypck", {"客户", "欠款金额", "是否出库"}},
    {"ix_ypck_amounts", "ypck", {"出库数量", "合计", "已付金额", "欠款金额"}},
    {"ix_ypRk_bill", "ypRk", {"单据号"}},         // a purchase bill's lines, and the day's largest bill number
    {"ix_ypRktemp_bill", "ypRktemp", {"单据号"}}, // the staged lines of a bill being entered
    {"ix_ypckfb_bill", "ypckfb", {"单据号"}}, // a bill's header, and the day's largest bill number
    {"ix_tx_time", "tx", {"TXSJ"}}, // the reminders due in a second
    {"ix_tx_week", "tx", {"week"}},
    // Cards: a member by card, and a card's bills, points journal, recharges and repayments
    // (every join with HYXX looks its member up through ix_HYXX_card; a card's lines and gifts
    // are found through ix_ypck_customer and ix_hysdzpb_card).
    {"ix_HYXX_card", "HYXX", {"PeoHYcode"}},
    {"ix_HYXX_level", "HYXX", {"PeoHYdj"}},
    {"ix_ypckfb_card", "ypckfb", {"客户"}}, // a card's bills newest first (by ID, which the index holds)
    {"ix_ypckfb_card_date", "ypckfb", {"客户", "日期"}}, // a card's bills of a day, month or year
    // A card's bill count and the bill list's footer sums, read from the index alone.
    {"ix_ypckfb_card_sums", "ypckfb", {"客户", "总金额", "欠款金额", "消费积分", "已付金额", "现金结帐", "储值卡结帐", "微信结帐", "支付宝结帐",
                                       "商家扫码微信", "商家扫码支付宝", "银行卡结帐"}},
    // The open bills: a member's debt, and whether any member owes anything.
    {"ix_ypckfb_open", "ypckfb", {"客户", "欠款金额"}, "欠款金额 <> 0"},
    {"ix_ypckfb_date", "ypckfb", {"日期"}}, // the income statements and the day's bills, newest first
    {"ix_JFZC_card", "JFZC", {"会员卡号"}},
    {"ix_hycz_card", "hycz", {"会员卡号"}},
    {"ix_hycz_date", "hycz", {"充值日期"}},
    {"ix_hkjl_card", "hkjl", {"PeoHYcode"}},
    {"ix_hkjl_date", "hkjl", {"HKRQ"}},
    // Scan orders by number, and the open or unrecorded ones of a purpose and card.
    {"ix_smzfdd_no", "smzfdd", {"订单号"}},
    {"ix_smzfdd_state", "smzfdd", {"状态", "用途", "会员卡号", "单据号"}},
    // The copy of a bill under edit, by bill number, and its lines.
    {"ix_djxgkz_bill", "djxgkz", {"单据号"}},
    {"ix_djxgkzmx_copy", "djxgkzmx", {"快照号"}},
};

// Indexes of earlier versions. The stock indexes on the four key columns one by one: grouping
// by four case-folded texts cost twice the time of grouping by the one key. The operators' and
// customers' sums without 是否出库, which the engine read along with a seek into the table.
const char *const retiredIndexes[] = {"ix_ypRk_goods", "ix_ypck_goods", "ix_hysdzpb_goods", "ix_ypck_sales_staff",
                                      "ix_ypck_sales_customer"};

void createMemberSearch();

void createIndexes()
{
    for (const char *name : retiredIndexes)
        db::exec(QStringLiteral("DROP INDEX IF EXISTS ") + db::quoteName(QString::fromUtf8(name)));
    for (const Index &ix : indexes) {
        QStringList terms;
        if (!ix.goodsKey.isEmpty()) {
            QStringList k;
            for (const QString &c : ix.goodsKey)
                k << db::quoteName(c);
            terms << schema::goodsKey(k[0], k[1], k[2], k[3]);
        }
        for (const QString &c : ix.columns)
            terms << db::quoteName(c);
        for (const QString &c : ix.goodsKey)
            terms << db::quoteName(c);
        QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                          .arg(db::quoteName(QString::fromUtf8(ix.name)), db::quoteName(QString::fromUtf8(ix.table)),
                               terms.join(QLatin1Char(',')));
        if (ix.where)
            sql += QStringLiteral(" WHERE ") + QString::fromUtf8(ix.where);
        db::exec(sql);
    }
    createMemberSearch();
    cardtotals::ensure(); // each card's bill count and sums, kept beside its bills
}

// The member search: every member's searched data in one text (the ten columns a member
// search looks into, joined by a separator no typed text holds) beside its stored value, kept
// by triggers on HYXX, and a trigram index over those texts kept by triggers on the table.
const char *const MemberSearchColumns[] = {"PeoHYname", "PeoHYcode", "PeoAddr", "Peosex", "Peojob",
                                            "Peowww", "PeoMemo", "PeoCompanyname", "PeoTel", "Peomobil"};

QString memberSearchText(const QString &row)
{
    QStringList parts;
    for (const char *c : MemberSearchColumns)
        parts << QStringLiteral("ifnull(%1.%2, '')").arg(row, QString::fromLatin1(c));
    return parts.join(QStringLiteral(" || char(31) || "));
}

void createMemberSearch()
{
    db::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS hyxx_find (id INTEGER PRIMARY KEY, txt TEXT NOT NULL, czje REAL)"));
    db::exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS hyxx_find_fts USING fts5(txt, content='hyxx_find', "
                            "content_rowid='id', tokenize='trigram')"));
    db::exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS hyxx_find_terms USING fts5vocab(hyxx_find_fts, 'row')"));
    QStringList searched;
    for (const char *c : MemberSearchColumns)
        searched << QString::fromLatin1(c);
    const QString statements[] = {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS hyxx_find_add AFTER INSERT ON HYXX BEGIN "
                       "INSERT INTO hyxx_find (id, txt, czje) VALUES (NEW.PeoHYId, %1, NEW.PeoHYczje); END")
            .arg(memberSearchText(QStringLiteral("NEW"))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS hyxx_find_drop AFTER DELETE ON HYXX BEGIN "
                       "DELETE FROM hyxx_find WHERE id = OLD.PeoHYId; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS hyxx_find_data AFTER UPDATE OF PeoHYId, %1 ON HYXX BEGIN "
                       "UPDATE hyxx_find SET id = NEW.PeoHYId, txt = %2 WHERE id = OLD.PeoHYId; END")
            .arg(searched.join(QStringLiteral(", ")), memberSearchText(QStringLiteral("NEW"))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS hyxx_find_stored AFTER UPDATE OF PeoHYczje ON HYXX BEGIN "
                       "UPDATE hyxx_find SET czje = NEW.PeoHYczje WHERE id = NEW.PeoHYId; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS hyxx_find_fts_add AFTER INSERT ON hyxx_find BEGIN "
                       "INSERT INTO hyxx_find_fts (rowid, txt) VALUES (NEW.id, NEW.txt); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS hyxx_find_fts_drop AFTER DELETE ON hyxx_find BEGIN "
                       "INSERT INTO hyxx_find_fts (hyxx_find_fts, rowid, txt) VALUES ('delete', OLD.id, OLD.txt); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS hyxx_find_fts_change AFTER UPDATE OF id, txt ON hyxx_find BEGIN "
                       "INSERT INTO hyxx_find_fts (hyxx_find_fts, rowid, txt) VALUES ('delete', OLD.id, OLD.txt); "
                       "INSERT INTO hyxx_find_fts (rowid, txt) VALUES (NEW.id, NEW.txt); END"),
    };
    for (const QString &sql : statements)
        db::exec(sql);
    // A file from before the search (or one whose texts disagree in number) gets them all.
    const qint64 members = db::scalar(QStringLiteral("SELECT count(*) FROM HYXX")).toLongLong();
    const qint64 texts = db::scalar(QStringLiteral("SELECT count(*) FROM hyxx_find")).toLongLong();
    if (members != texts) {
        db::exec(QStringLiteral("DELETE FROM hyxx_find"));
        db::exec(QStringLiteral("INSERT INTO hyxx_find (id, txt, czje) SELECT PeoHYId, %1, PeoHYczje FROM HYXX AS m")
                     .arg(memberSearchText(QStringLiteral("m"))));
        db::exec(QStringLiteral("INSERT INTO hyxx_find_fts (hyxx_find_fts) VALUES ('rebuild')"));
    }
}

bool isEmpty(const QString &table)
{
    return db::scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteName(table)).toInt() == 0;
}

void insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << db::quoteName(c);
        marks << QStringLiteral("?");
    }
    db::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(db::quoteName(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values);
}

void seedMembers()
{
    if (!isEmpty(QStringLiteral("HYXX")))
        return;
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    insert(QStringLiteral("HYXX"), {"PeoHYcode", "PeoHYname", "PeoHYdj", "PeoHYzt", "PeoHYJRRQ", "Peoywy"},
           {"000", "无卡客户", "无卡客户", "可用", now, "超级用户"});
    insert(QStringLiteral("HYXX"),
           {"PeoHYcode", "PeoHYname", "PeoHYdj", "PeoHYzt", "PeoHYJRRQ", "Peoywy", "Peosex", "Peomobil", "PeoHYjf",
            "PeoHYISSJ", "PeoHYczje", "PeoAddr"},
           {"001", "林小满", "普通会员", "可用", now, "超级用户", "男", "13800000001", 0, 1, 0, "幸福路8号"});
}

void seedTexts()
{
    if (!isEmpty(QStringLiteral("cydx")))
        return;
    insert(QStringLiteral("cydx"), {"短信内容"}, {"恭祝新老用户新春愉快，财源广进，万事如意!"});
    insert(QStringLiteral("cydx"), {"短信内容"}, {"欢度春节，全场商品享受8折优惠，部分商品买一送一，来店消费均有赠品相送！"});
}

void seedCategories()
{
    const int rows = db::scalar(QStringLiteral("SELECT count(*) FROM spdlxx")).toInt();
    if (rows > 1)
        return;
    if (rows == 0)
        insert(QStringLiteral("spdlxx"), {"pid", "商品大类"}, {0, "所有类别"});
    for (const char *name : {"酒", "饮料", "衣服"})
        insert(QStringLiteral("spdlxx"), {"pid", "商品大类"}, {1, QString::fromUtf8(name)});
}

void seedGoods()
{
    if (!isEmpty(QStringLiteral("spxx")))
        return;
    const QStringList columns{"pid", "商品大类", "商品名称", "商品规格", "商品编码", "商品内部编码",
                              "采购单价", "销售单价", "会员单价", "折扣率", "生产商", "备注"};
    insert("spxx", columns, {"2", "酒", "青山老窖", "500 透明", "6901263792834", "00001", 250, 380, 350, 0, "青山酒业", ""});
    insert("spxx", columns, {"3", "饮料", "清心绿茶", "500ML", "6908221421234", "00002", 1.8, 3, 2.8, 0, "清泉饮品", ""});
    insert("spxx", columns, {"4", "衣服", "运动上衣", "红色 中号", "6902132356572", "S7060", 85, 188, 160, 0, "远行服饰", ""});
    insert("spxx", columns, {"4", "衣服", "休闲运动裤", "白", "6802149891462", "00003", 158, 298, 268, 0, "远行服饰", ""});
}

void seedItems()
{
    if (!isEmpty(QStringLiteral("hdmc")))
        return;
    const std::pair<const char *, const char *> items[] = {
        {"经营收入", "经营鼓励资金"}, {"经营支出", "员工工资"}, {"经营支出", "房租"}, {"经营支出", "水电费"},
        {"经营支出", "税费"}, {"经营支出", "杂费"}, {"日常支出", "车辆交通"}, {"日常支出", "维修保养"},
        {"日常支出", "日常用品"}, {"日常支出", "医疗保健"}, {"日常收入", "奖金分红收入"}, {"银行存入", "银行存款"},
        {"银行支出", "银行取款"}};
    for (const auto &[kind, name] : items)
        insert(QStringLiteral("hdmc"), {"活动类型", "活动名称"}, {QString::fromUtf8(kind), QString::fromUtf8(name)});
}

void seedLevels()
{
    if (!isEmpty(QStringLiteral("hydjsz")))
        return;
    struct Level {
        const char *name;
        double low, high, rate;
    };
    const Level levels[] = {{"贵宾会员", 5001, 100000, 0.8}, {"高级会员", 1001, 5000, 0.85}, {"中级会员", 501, 1000, 0.9},
                            {"初级会员", 201, 500, 0.95},    {"普通会员", 0, 200, 1},        {"无卡客户", 0, 0, 1}};
    for (const Level &l : levels)
        insert(QStringLiteral("hydjsz"), {"会员等级", "积分下限", "积分上限", "折扣率"},
               {QString::fromUtf8(l.name), l.low, l.high, l.rate});
}

}

const std::vector<Table> &schema::tables()
{
    static const std::vector<Table> all = makeTables();
    return all;
}

const Table *schema::find(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString schema::columnDefinition(const Column &column)
{
    static const QRegularExpression varchar(QStringLiteral("^varchar\\((\\d+)\\)(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString type = column.type.trimmed();
    QString sql;
    if (type.compare(QLatin1String("counter PRIMARY KEY"), Qt::CaseInsensitive) == 0)
        sql = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    else if (const auto m = varchar.match(type); m.hasMatch())
        sql = QStringLiteral("VARCHAR(%1) COLLATE NOCASE%2").arg(m.captured(1), m.captured(2));
    else if (type.compare(QLatin1String("memo"), Qt::CaseInsensitive) == 0)
        sql = QStringLiteral("TEXT COLLATE NOCASE");
    else if (type.compare(QLatin1String("bit"), Qt::CaseInsensitive) == 0)
        sql = QStringLiteral("BOOLEAN");
    else if (type.compare(QLatin1String("datetime"), Qt::CaseInsensitive) == 0)
        sql = QStringLiteral("TEXT");
    else if (type.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
        sql = QStringLiteral("INTEGER");
    else // FLOAT, float, double: one 8-byte floating type
        sql = QStringLiteral("REAL");
    return db::quoteName(column.name) + QLatin1Char(' ') + sql;
}

QString schema::createStatement(const Table &table)
{
    QStringList defs;
    for (const Column &c : table.columns)
        defs << columnDefinition(c);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(db::quoteName(table.name), defs.join(QStringLiteral(", ")));
}

bool schema::CreateSchema()
{
    db::Transaction tx;
    const auto &all = tables();
    for (int i = 0; i < 12; ++i)
        createTable(all[i]);
    seedMembers();
    seedTexts();
    for (int i = 12; i < 17; ++i)
        createTable(all[i]);
    seedCategories();
    createTable(all[17]);
    seedGoods();
    for (int i = 18; i < int(all.size()); ++i)
        createTable(all[i]);
    seedItems();
    seedLevels();
    createIndexes();
    tx.commit();
    db::close();
    return true;
}

// The upgrade of an older file (schemaupgrade.cpp) seeds and indexes through these.
void schema::seedMembersWhenEmpty() { seedMembers(); }
void schema::seedTextsWhenEmpty() { seedTexts(); }
void schema::seedCategories() { ::seedCategories(); }
void schema::seedGoodsWhenEmpty() { seedGoods(); }
void schema::seedItemsWhenEmpty() { seedItems(); }
void schema::seedLevelsWhenEmpty() { seedLevels(); }
void schema::CreateIndexes() { createIndexes(); }

QStringList schema::indexNames()
{
    QStringList names;
    for (const Index &ix : indexes)
        names << QString::fromLatin1(ix.name);
    return names;
}

QString schema::goodsKey(const QString &code, const QString &spec, const QString &category, const QString &name)
{
    return QStringLiteral("lower(ifnull(%1,'')||x'1f'||ifnull(%2,'')||x'1f'||ifnull(%3,'')||x'1f'||ifnull(%4,''))")
        .arg(code, spec, category, name);
}

QString schema::goodsKeyPrefix(const QString &code, const QString &spec, const QString &category, const QString &name,
                               const QStringList &fields, QVariantList &values)
{
    // From the fields each followed by the separator, up to the same with the last separator
    // raised by one (a space): exactly the keys that begin with those fields.
    QStringList parts;
    for (qsizetype i = 0; i < fields.size(); ++i)
        parts << QStringLiteral("ifnull(?,'')");
    const QString stem = parts.join(QStringLiteral("||x'1f'||"));
    for (int bound = 0; bound < 2; ++bound)
        for (const QString &f : fields)
            values << f;
    return QStringLiteral("%1 >= lower(%2||x'1f') AND %1 < lower(%2||' ')").arg(goodsKey(code, spec, category, name), stem);
}
