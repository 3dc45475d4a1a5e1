/*
 * Turns the stock on hand into opening purchase lines and empties the history tables. openingStock
 * works out the lines, writeBackup copies the database, and replaceHistory swaps the old rows for
 * the lines in one transaction. These are separate calls: the caller must take the lines and the
 * copy before replaceHistory, which does neither itself.
 */
#include "sales/newperiod.h"

#include "checkout/billedits.h"
#include "core/cardtotals.h"
#include "core/schema.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dbbackup.h"
#include "platform/dbcursor.h"
#include "platform/dbfile.h"
#include "platform/errors.h"
#include "platform/programfolder.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace newperiod {

std::vector<OpeningLine> openingStock()
{
    // The catalogue price of each goods item's first catalogue row.
    QHash<stock::GoodsKey, QVariant> prices;
    const QString key = schema::goodsKey(QStringLiteral("商品编码"), QStringLiteral("商品规格"), QStringLiteral("商品大类"), QStringLiteral("商品名称"));
    {
        // SQLite reads the bare columns from the row holding min(ID), so the price is that of the
        // lowest ID. Without min(ID) it could come from any row of the group.
        db::Cursor c(QStringLiteral("SELECT 商品大类, 商品名称, 商品规格, 商品编码, 采购单价, min(ID) FROM spxx GROUP BY ") + key);
        while (c.next())
            prices.insert(stock::GoodsKey{c.text(0), c.text(1), c.text(2), c.text(3)}, c.value(4));
    }
    std::vector<OpeningLine> lines;
    const QHash<stock::GoodsKey, stock::Movements> all = stock::movementsOfAll();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (!it.value().moved())
            continue; // goods only ever given are not carried
        // Rounded before the zero test, so a remainder such as 0.00002 becomes 0 and gets no line,
        // while -3 is kept.
        const double quantity = stock::roundQuantity(it.value().onHand(), 4);
        if (quantity == 0)
            continue;
        lines.push_back({it.key(), prices.value(it.key()), quantity});
    }
    // QHash has no fixed order; sorting makes the lines come out in the same order each time.
    std::sort(lines.begin(), lines.end(), [](const OpeningLine &a, const OpeningLine &b) {
        return std::tie(a.key.category, a.key.name, a.key.spec, a.key.code) < std::tie(b.key.category, b.key.name, b.key.spec, b.key.code);
    });
    return lines;
}

QString backupName(const QDateTime &moment) { return dbfile::periodCopyPath(moment); }

QString writeBackup()
{
    const QString target = backupName(Clock::now());
    QString error;
    // Throwing here lets a caller stop before anything is deleted; the technical reason goes only
    // to stderr.
    if (!dbbackup::backupTo(target, &error)) {
        std::fprintf(stderr, "backup before the new period failed: %s\n", qPrintable(error));
        throw AppError(QStringLiteral("数据备份失败，新建账套没有进行。"));
    }
    return target;
}

void replaceHistory(const std::vector<OpeningLine> &lines, const QDate &today, const std::function<void(int)> &progress)
{
    db::Transaction t;
    // Must precede the inserts, which go into the same table.
    db::exec(QStringLiteral("DELETE FROM ypRk"));
    QSqlQuery insert(db::connection());
    insert.prepare(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 入库单价, 合计, 已付金额, 欠款金额, "
                                  "入库日期, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, '新建账套')"));
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    int done = 0;
    for (const OpeningLine &l : lines) {
        const double price = l.price.isNull() ? 0 : l.price.toDouble();
        // The total fills both the amount and the paid column, with 0 owed: 4 at 12.5 gives 50 and
        // 50. A missing price counts as 0.
        const double total = l.quantity * price;
        const QVariantList values{l.key.category, l.key.name, l.key.spec, l.key.code, l.quantity, price, total, total, date};
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values[i]);
        if (!insert.exec())
            throw DbError(insert.lastError().text());
        ++done;
        if (progress)
            progress(done);
    }
    db::exec(QStringLiteral("DELETE FROM ypck"));
    cardtotals::deleteEveryBill();
    billedits::dropAll(); // no bill is left to put back
    db::exec(QStringLiteral("DELETE FROM hysdzpb"));
    t.commit();
}

}
