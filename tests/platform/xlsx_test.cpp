#include "platform/xlsx.h"
#include "support/fixture.h"

using XlsxTest = ProgramFolderTest;

TEST_F(XlsxTest, WrittenCellsReadBackWithTheirKind)
{
    const QString path = file("out.xlsx");
    {
        xlsx::Writer w(path, QStringLiteral("商品"));
        w.mergeTitle(0, 0, 2, QStringLiteral("商品信息"));
        w.setColumnWidth(0, 16, xlsx::Style::Text);
        w.writeText(1, 0, QStringLiteral("商品编码"), xlsx::Style::Bold);
        w.writeText(1, 1, QStringLiteral("销售单价"), xlsx::Style::Bold);
        w.writeText(2, 0, QStringLiteral("000123"), xlsx::Style::Text);
        w.writeNumber(2, 1, 3.5);
        w.writeText(2, 2, QStringLiteral("是"));
        QString error;
        ASSERT_TRUE(w.close(&error)) << error.toStdString();
    }
    const auto sheet = xlsx::readFirstSheet(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->name, QStringLiteral("商品"));
    EXPECT_EQ(sheet->text(0, 0), QStringLiteral("商品信息"));
    EXPECT_EQ(sheet->text(2, 0), QStringLiteral("000123"));
    EXPECT_TRUE(sheet->rows[2][0].isText);
    EXPECT_EQ(sheet->text(2, 1), QStringLiteral("3.5"));
    EXPECT_FALSE(sheet->rows[2][1].isText);
    EXPECT_EQ(sheet->text(2, 2), QStringLiteral("是"));
}

TEST_F(XlsxTest, FailuresAreToldNotIgnored)
{
    xlsx::Writer w(file("no/such/folder/out.xlsx"));
    w.writeText(0, 0, QStringLiteral("x"));
    QString error;
    EXPECT_FALSE(w.close(&error));
    EXPECT_FALSE(error.isEmpty());

    QString readError;
    EXPECT_FALSE(xlsx::readFirstSheet(file("missing.xlsx"), &readError));
    EXPECT_FALSE(readError.isEmpty());
}
