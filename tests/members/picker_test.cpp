/*
 * Runs the member search dialog through scripts that type, press keys and click in it, then checks
 * the listed cards and the card it hands back. Each test adds its members before the dialog opens
 * and works on the list while it is shown. The result has three forms: a card, an empty string for
 * OK with nothing listed, and no value when the dialog is cancelled.
 */
#include "members/UfindHY.h"
#include "membersfixture.h"
#include "ui_UfindHY.h"
#include "widgets/listgrid.h"

class PickerTest : public MembersTest {
protected:
    // The script is registered first, because it has to be waiting when pickMember shows the
    // dialog.
    std::optional<QString> pick(const std::function<void(TFrmfindhy &)> &script)
    {
        whenShown<TFrmfindhy>("TFrmfindhy", script);
        return TFrmfindhy::pickMember();
    }
    static QStringList cards(const TFrmfindhy &d)
    {
        QStringList out;
        for (int r = 0; r < d.form().DBGridEh5->rowCount(); ++r)
            out << d.form().DBGridEh5->value(r, "会员卡号").toString();
        return out;
    }
};

TEST_F(PickerTest, ASearchMatchesAnyPartOfTheMembersDataAndEnterPicksTheRowUnderTheCursor)
{
    addMember("A17", "王芳", "普通会员", "13911112222");
    addMember("B20", "李雷", "普通会员", "13600001111");
    const auto picked = pick([](TFrmfindhy &d) {
        EXPECT_EQ(cards(d), QStringList({"000", "001", "A17", "B20"}));
        type(d.form().EdHY, "1111");
        EXPECT_EQ(cards(d), QStringList({"A17", "B20"})); // mobile numbers of both hold it
        // Typing adds to the text, so the search is now 11112: 13911112222 contains it,
        // 13600001111 does not.
        type(d.form().EdHY, "2");
        EXPECT_EQ(cards(d), QStringList{"A17"});
        QTest::keyClick(d.form().EdHY, Qt::Key_F5); // all members again, the box keeps its text
        EXPECT_EQ(cards(d).size(), 4);
        EXPECT_EQ(d.form().EdHY->text(), "11112");
        d.form().EdHY->setText("李");
        QTest::keyClick(d.form().EdHY, Qt::Key_Return);
    });
    EXPECT_EQ(picked, "B20");
    EXPECT_EQ(TFrmfindhy::instance().form().EdHY->focusPolicy(), Qt::StrongFocus);
}

TEST_F(PickerTest, OnlyOkPicksAndTheCardPasswordsAreNeverListed)
{
    addMember("C1", "张三");
    EXPECT_FALSE(pick([](TFrmfindhy &d) {
        // column() gives -1 for a column the grid lacks, so the passwords are absent and not
        // merely hidden, unlike 备注.
        const ListGrid *grid = d.form().DBGridEh5;
        EXPECT_EQ(grid->column("会员密码"), -1);
        EXPECT_EQ(grid->column("确认密码"), -1);
        EXPECT_TRUE(grid->isColumnHidden(grid->column("备注")));
        EXPECT_FALSE(grid->isColumnHidden(grid->column("储值金额")));
        QTest::keyClick(d.form().DBGridEh5, Qt::Key_Escape);
    }));
    EXPECT_TRUE(TFrmfindhy::instance().PickedCard.isEmpty());

    // A search that lists nothing: OK hands the caller an empty card.
    EXPECT_EQ(pick([](TFrmfindhy &d) {
                  d.form().EdHY->setText("没有这个人");
                  d.form().Btnxzhy->click();
              }),
              QString());
    // Its wildcards are plain characters.
    EXPECT_EQ(pick([](TFrmfindhy &d) {
                  // As an SQL wildcard, % would list every member; taken literally it matches
                  // none.
                  d.form().EdHY->setText("%");
                  EXPECT_EQ(cards(d), QStringList());
                  d.form().EdHY->setText("张");
                  const ListGrid *grid = d.form().DBGridEh5;
                  // The cell is measured after the search, when the first row is the match.
                  const QPoint cell = grid->visualRect(grid->model()->index(0, 2)).center();
                  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
                  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
              }),
              "C1");
}
