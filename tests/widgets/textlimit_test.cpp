// Length limits that count characters: a character outside the basic plane (an emoji, a rare
// Chinese character) counts once and is never cut in two.
#include "support/fixture.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace {

const QString Emoji = QString::fromUcs4(U"\U0001F600");    // 😀, two UTF-16 units
const QString RareHan = QString::fromUcs4(U"\U00020000");  // 𠀀, two UTF-16 units

void typeText(QLineEdit *edit, const QString &text)
{
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &key);
}

bool whole(const QString &text) { return QStringView(text).isValidUtf16(); }

// A window of the registry whose form limits its code field to 4, as a .ui file does.
class LimitedWindow : public QDialog {
public:
    LimitedWindow()
    {
        code = new QLineEdit(this);
        code->setMaxLength(4);
        free = new QLineEdit(this);
    }
    QLineEdit *code;
    QLineEdit *free;
};

}

TEST(TextLimit, CountsAndCutsWholeCharacters)
{
    const struct {
        QString text;
        int characters;
        int limit;
        QString left;
    } cases[] = {
        {"abc", 3, 2, "ab"},
        {"a" + Emoji + "b", 3, 2, "a" + Emoji},
        {"a" + Emoji + "b", 3, 1, "a"}, // never half of the emoji
        {RareHan + RareHan, 2, 1, RareHan},
        {"会员" + Emoji, 3, 5, "会员" + Emoji},
        {QString(QChar(0xD800)) + "x", 2, 1, QString(QChar(0xD800))}, // a lone half counts once
    };
    for (const auto &c : cases) {
        EXPECT_EQ(textlimit::characters(c.text), c.characters) << c.text.toStdString();
        EXPECT_EQ(textlimit::leftCharacters(c.text, c.limit), c.left) << c.text.toStdString();
    }
}

TEST(TextLimit, ALineEditTakesAsManyCharactersAsItsLimitAndNeverHalfOfOne)
{
    QLineEdit edit;
    textlimit::limitLineEdit(&edit, 4);
    // Typed: every character outside the basic plane counts once, the fifth is dropped.
    for (const QString &typed : {QString("a"), Emoji, RareHan, QString("b"), Emoji})
        typeText(&edit, typed);
    EXPECT_EQ(edit.text(), "a" + Emoji + RareHan + "b");

    // What is typed or pasted in the middle loses its overflow, the text around it stays.
    edit.setText("ab");
    edit.setCursorPosition(1);
    QApplication::clipboard()->setText(Emoji + Emoji + Emoji);
    edit.paste();
    EXPECT_EQ(edit.text(), "a" + Emoji + Emoji + "b");
    EXPECT_EQ(edit.cursorPosition(), 5);

    // Control characters pasted with a text are dropped; the cursor stays after what was pasted.
    edit.setText("ab");
    edit.setCursorPosition(1);
    QApplication::clipboard()->setText(QString::fromUtf8("\x1f" "x\t"));
    edit.paste();
    EXPECT_EQ(edit.text(), "axb");
    EXPECT_EQ(edit.cursorPosition(), 2);

    // A text set from elsewhere loses its end, never half a character.
    edit.setText("abc" + Emoji + "d");
    EXPECT_EQ(edit.text(), "abc" + Emoji);
    edit.setText("abcd" + Emoji);
    EXPECT_EQ(edit.text(), "abcd");
    EXPECT_TRUE(whole(edit.text()));
}

TEST(TextLimit, AnEditsOwnValidatorStillHasItsSay)
{
    QLineEdit edit;
    edit.setValidator(new QRegularExpressionValidator(QRegularExpression("[1-9]*"), &edit));
    edit.setMaxLength(3);
    textlimit::limitLineEdits(&edit);
    EXPECT_EQ(textlimit::limitOf(&edit), 3);
    for (const char *typed : {"1", "x", "2", "3", "4"})
        typeText(&edit, typed);
    EXPECT_EQ(edit.text(), "123");
}

TEST(TextLimit, AMemoKeepsWholeCharacters)
{
    QPlainTextEdit memo;
    textlimit::limitMemo(&memo, 3);
    memo.setPlainText("a" + Emoji + RareHan + Emoji);
    EXPECT_EQ(memo.toPlainText(), "a" + Emoji + RareHan);
}

TEST_F(ProgramFolderTest, EveryWindowOfTheRegistryCountsItsFormsLimitsInCharacters)
{
    LimitedWindow &w = instances::get<LimitedWindow>();
    EXPECT_EQ(textlimit::limitOf(w.code), 4);
    EXPECT_EQ(textlimit::limitOf(w.free), 0); // no limit stays no limit
    for (int i = 0; i < 5; ++i)
        typeText(w.code, Emoji);
    EXPECT_EQ(w.code->text(), Emoji + Emoji + Emoji + Emoji);
    // A dialog made for one showing gets the same when it is shown.
    LimitedWindow once;
    ui->dialogs["LimitedOnce"] = [](QDialog &) { return 0; };
    once.setObjectName("LimitedOnce");
    ui::runModal(once);
    EXPECT_EQ(textlimit::limitOf(once.code), 4);
    instances::drop<LimitedWindow>();
}

TEST_F(ProgramFolderTest, APasteLongerThanARefusingBoxIsRefusedWithTheFieldsMessageNotCut)
{
    QLineEdit edit;
    QString mode = QStringLiteral("进货");
    edit.setMaxLength(10); // as its form gives it
    textlimit::refuseLongPastes(&edit, [&]() -> QString { return mode + QStringLiteral("单价输入有误,应为数字！"); });
    const auto paste = [&](const QString &text) {
        QApplication::clipboard()->setText(text);
        edit.paste();
        QCoreApplication::processEvents(); // the message follows the paste
    };

    // A bar code pasted into an empty box: nothing of it stays, the box's message is shown.
    paste(QStringLiteral("6901234567892"));
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(ui->messages(), QStringList{"进货单价输入有误,应为数字！"});
    EXPECT_EQ(ui->shown.last().caption, "提示");

    // Into a box holding a text, over a selection too: the text stays as it was. The message
    // is read when it is shown (the window's mode may have changed).
    ui->clear();
    edit.setText("12");
    mode = QStringLiteral("退货");
    edit.setCursorPosition(1);
    paste(QStringLiteral("345678901"));
    EXPECT_EQ(edit.text(), "12");
    edit.selectAll();
    paste(QStringLiteral("12345678901"));
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(ui->messages(), (QStringList{"退货单价输入有误,应为数字！", "退货单价输入有误,应为数字！"}));

    // What fits is taken; a key typed at the limit is dropped without a word; a text the
    // program sets is cut as before.
    ui->clear();
    edit.clear();
    paste(QStringLiteral("1234567890"));
    EXPECT_EQ(edit.text(), "1234567890");
    typeText(&edit, "1");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "1234567890");
    edit.setText(QStringLiteral("12345678901234"));
    EXPECT_EQ(edit.text(), "1234567890");
    EXPECT_TRUE(ui->messages().isEmpty());

    // A text box tells its limit.
    QLineEdit supplier;
    textlimit::refuseLongPastes(&supplier, textlimit::tooLong(QStringLiteral("供货商"), 20), 20);
    QApplication::clipboard()->setText(QString(30, QChar(u'供')));
    supplier.paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(supplier.text(), QString());
    EXPECT_EQ(ui->messages(), QStringList{"供货商不能超过20个字！"});
}
