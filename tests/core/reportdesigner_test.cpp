// The template editor: the fields of the report's data chosen from a list, the shop's words
// for what it shows, and the whole first page in view.
#include "core/reportdesigner.h"
#include "support/fixture.h"
#include "ui_reportdesigner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

namespace {

// A title reading a data set that is not bound, rows of goods, and a footer.
const char *const Template = R"([report]
paper = A5
orientation = landscape
margins = 10 10 10 10
font = 10

[band Title1]
kind = title
height = 10

[text Caption]
band = Title1
rect = 0 0 80 8
text = 电话：[RMDBDataSet2."PeoTel"]

[band MasterData1]
kind = masterdata
height = 7
dataset = RMDBDataSet1

[text Name]
band = MasterData1
rect = 0 0 40 7
text = [RMDBDataSet1."商品名称"]

[text Amount]
band = MasterData1
rect = 40 0 30 7
text = 金额

[band Footer1]
kind = footer
height = 7

[text Total]
band = Footer1
rect = 0 0 60 7
text = 合计：
)";

class TemplateDesignerTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        QFile f(file("TEST.chm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Template);
        f.close();
        ASSERT_TRUE(m_report.loadFromFile(file("TEST.chm")));
        m_report.bind("RMDBDataSet1", &m_rows);
    }

    static QStringList printed(const TemplateDesigner &d, const QString &object)
    {
        QStringList out;
        for (const report::PreparedItem *item : d.shownPages().itemsOf(object))
            out << item->text;
        return out;
    }

    report::DataSet m_rows{{"商品名称", "合计"}, {{"绿茶", 10.5}, {"白酒", 20}}};
    report::Report m_report;
};

}

TEST_F(TemplateDesignerTest, DataFieldsAreChosenFromTheFieldsTheReportsDataOffers)
{
    TemplateDesigner d(m_report, {});
    const Ui::TemplateDesigner &f = d.form();
    // The bound rows' columns, then what the template reads from data it was opened without.
    EXPECT_EQ(d.offeredFields(), (QList<report::FieldChoice>{
                                     {"RMDBDataSet1", "商品名称"}, {"RMDBDataSet1", "合计"}, {"RMDBDataSet2", "PeoTel"}}));
    for (const char *entry : {"（不用数据字段）", "数据集1：商品名称", "数据集1：合计", "数据集2：PeoTel", "页码", "总页数"})
        EXPECT_GE(f.cbField->findText(QString::fromUtf8(entry)), 0) << entry;

    // A text that prints one field shows that field in the list.
    ASSERT_TRUE(d.select("Name"));
    EXPECT_EQ(f.cbField->currentText(), "数据集1：商品名称");
    EXPECT_EQ(f.cbFieldUse->currentText(), "取值");

    // Choosing a field makes the object print it.
    ASSERT_TRUE(d.select("Amount"));
    EXPECT_EQ(f.cbField->currentIndex(), 0); // "金额" is no field
    const int amount = f.cbField->findText("数据集1：合计");
    f.cbField->setCurrentIndex(amount);
    emit f.cbField->activated(amount);
    EXPECT_EQ(f.edText->toPlainText(), "[RMDBDataSet1.\"合计\"]");
    d.refreshNow();
    EXPECT_EQ(printed(d, "Amount"), (QStringList{"10.5", "20"}));

    // Put into a text, as its total.
    ASSERT_TRUE(d.select("Total"));
    f.edText->moveCursor(QTextCursor::End);
    f.cbField->setCurrentIndex(amount);
    f.cbFieldUse->setCurrentIndex(f.cbFieldUse->findText("合计"));
    f.btnInsertField->click();
    EXPECT_EQ(f.edText->toPlainText(), "合计：[Sum(RMDBDataSet1.\"合计\")]");
    // The page number is one of the choices too.
    ASSERT_TRUE(d.select("Caption"));
    const int page = f.cbField->findText("页码");
    f.cbField->setCurrentIndex(page);
    emit f.cbField->activated(page);
    EXPECT_EQ(f.edText->toPlainText(), "[PAGE#]");
    d.refreshNow();
    EXPECT_EQ(printed(d, "Total"), QStringList{"合计：30.5"});
    EXPECT_EQ(printed(d, "Caption"), QStringList{"1"});

    ASSERT_TRUE(d.save());
    report::Report saved;
    ASSERT_TRUE(saved.loadFromFile(file("TEST.chm")));
    EXPECT_EQ(saved.text("Amount"), "[RMDBDataSet1.\"合计\"]");
    EXPECT_EQ(saved.text("Total"), "合计：[Sum(RMDBDataSet1.\"合计\")]");
}

TEST_F(TemplateDesignerTest, BandsObjectsAndChoicesSpeakTheShopsLanguage)
{
    TemplateDesigner d(m_report, {});
    const Ui::TemplateDesigner &f = d.form();
    const QRegularExpression latin("[A-Za-z]");
    QStringList english;
    for (const QLabel *l : d.findChildren<QLabel *>())
        if (l->text().contains(latin))
            english << l->objectName();
    for (const QAbstractButton *b : d.findChildren<QAbstractButton *>())
        if (b->text().contains(latin))
            english << b->objectName();
    for (const QGroupBox *g : d.findChildren<QGroupBox *>())
        if (g->title().contains(latin))
            english << g->objectName();
    for (QComboBox *c : {f.cbBandKind, f.cbFieldUse, f.cbAlign, f.cbZoom})
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).contains(latin))
                english << c->objectName() + ":" + c->itemText(i);
    for (const QTreeWidgetItem *band : {f.objectList->topLevelItem(0), f.objectList->topLevelItem(1)})
        for (int i = 0; i <= band->childCount(); ++i) {
            const QString kind = i == 0 ? band->text(1) : band->child(i - 1)->text(1);
            if (kind.contains(latin))
                english << kind;
        }
    EXPECT_EQ(english, QStringList());
    EXPECT_EQ(f.objectList->topLevelItem(1)->text(1), "区域：数据行");
    EXPECT_EQ(f.edX->suffix(), " 毫米");

    // A band's data is chosen by its caption.
    ASSERT_TRUE(d.select("MasterData1"));
    EXPECT_EQ(f.cbBandKind->currentText(), "数据行");
    EXPECT_EQ(f.cbDataSet->currentText(), "数据集1");
    EXPECT_FALSE(f.cbGroupField->isEnabled());
    // An object's frame and number format are chosen in words and kept as the engine reads them.
    ASSERT_TRUE(d.select("Amount"));
    f.cbFormat->setCurrentIndex(f.cbFormat->findText("两位小数（0.00）"));
    f.cbFrameBottom->setChecked(true);
    d.refreshNow();
    EXPECT_EQ(m_report.design().object("Amount")->format, "0.00");
    EXPECT_EQ(m_report.design().object("Amount")->frame, report::FrameBottom);
}

TEST_F(TemplateDesignerTest, ThePreviewShowsTheWholePage)
{
    TemplateDesigner d(m_report, {});
    d.resize(1100, 650);
    d.show();
    QApplication::processEvents();
    const QSize view = d.form().pageScroll->viewport()->size();
    const QSize page = d.form().pageView->pixmap().size();
    EXPECT_LE(page.width(), view.width());
    EXPECT_LE(page.height(), view.height());
    // As large as the view allows (A5 landscape: the width decides).
    EXPECT_GE(page.width(), view.width() * 8 / 10);
    // A closer look is there when asked for.
    d.form().cbZoom->setCurrentIndex(d.form().cbZoom->findText("200%"));
    EXPECT_GT(d.form().pageView->pixmap().width(), view.width());
}
