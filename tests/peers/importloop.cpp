// Imports one purchase workbook (200 lines of 1.5 at 10.000001) into the program folder given, over and
// over until it is killed, each import as the import window runs it. Writes "ready" once the
// workbook is made and the database is open, and "saved" after each import.
#include "core/excelimport.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "platform/xlsx.h"
#include "shopstart.h"

#include <QCoreApplication>
#include <QDir>


int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ProgramFolder::setPath(QString::fromLocal8Bit(argv[1]));
    const QString path = QDir(ProgramFolder::path()).filePath(QStringLiteral("lines.xlsx"));
    {
        xlsx::Writer w(path);
        const QStringList titles = {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                                    QStringLiteral("商品编码"), QStringLiteral("进货数量"), QStringLiteral("进货单价")};
        for (int c = 0; c < titles.size(); ++c)
            w.writeText(0, c, titles[c]);
        for (int r = 1; r <= 200; ++r) {
            w.writeText(r, 0, QStringLiteral("酒"));
            w.writeText(r, 1, QStringLiteral("青山老窖"));
            w.writeText(r, 2, QStringLiteral("500 透明"));
            w.writeText(r, 3, QStringLiteral("6901263792834"));
            w.writeNumber(r, 4, 1.5);
            w.writeNumber(r, 5, 10.000001);
        }
        if (!w.close())
            return 3;
    }
    const excelimport::Settings settings{
        QStringLiteral("select top 1   id,商品大类,商品名称,商品规格,商品编码,  入库日期 as 进货日期,入库数量 as 进货数量,入库单价 as 进货单价, "
                       "合计, 已付金额,欠款金额,供货商,入库人 as 进货人,备注 from yprk where 入库数量>=0"),
        false, false, true, false, 0};
    const auto t = excelimport::parseTemplate(settings.templateSql);
    if (!t)
        return 4;
    if (!db::open(dbfile::databasePath()))
        return 1;
    shopstart::ready();
    for (;;) {
        excelimport::Workbook book(path);
        if (!book.open())
            return 4;
        const excelimport::Titles titles = excelimport::findTitles(book.head, *t, false);
        excelimport::Import import(settings, *t, book, titles, path);
        if (import.run() != excelimport::Import::Result::Completed)
            return 5;
        shopstart::saved();
    }
}
