// Length limits that count characters: a character outside the basic plane (an emoji, a rare
// Chinese character) counts once and is never cut in two.
#include "support/fixture.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString Emoji = QString::fromUcs4(U"\U0001F600");    // 😀, two UTF-16 units
const QString RareHan = QString::fromUcs4(U"\U00020000");  // 𠀀, two UTF-16 units

void typeText(QLineEdit *edit, const QString &text)
{
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &key);
}

bool whole(const QString &text) { return QStringView(text).isValidUtf16(); }

// Commits a text as an input method does once the operator picks it.
void commitText(QWidget *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// A small form whose boxes are named in each way a form names them: a label whose buddy the
// box is (standing above it, not beside it), the label of a form layout's row, a label left
// of the box and none at all.
class CaptionedForm : public QWidget {
public:
    CaptionedForm()
    {
        auto *column = new QVBoxLayout(this);
        auto *nameLabel = new QLabel(QStringLiteral("会员&姓名："), this);
        column->addWidget(nameLabel);
        name = new QLineEdit(this);
        name->setMaxLength(6);
        nameLabel->setBuddy(name);
        column->addWidget(name);

        auto *form = new QFormLayout;
        supplier = new QComboBox(this);
        supplier->setEditable(true);
        supplier->lineEdit()->setMaxLength(5);
        form->addRow(QStringLiteral("供货商（必填）:"), supplier);
        memo = new QPlainTextEdit(this);
        form->addRow(QStringLiteral("备注："), memo);
        column->addLayout(form);

        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("  合  计"), this));
        row->addStretch();
        total = new QLineEdit(this);
        total->setMaxLength(11);
        row->addWidget(total);
        column->addLayout(row);

        bare = new QLineEdit(this);
        bare->setMaxLength(4);
        column->addWidget(bare);

        textlimit::limitLineEdits(this);
        textlimit::limitMemo(memo, 8);
    }
    QLineEdit *name;
    QComboBox *supplier;
    QPlainTextEdit *memo;
    QLineEdit *total;
    QLineEdit *bare;
};

// What a box holds, a line edit's or a memo's.
QString textOf(QWidget *box)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        return memo->toPlainText();
    return static_cast<QLineEdit *>(box)->text();
}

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

TEST_F(ProgramFolderTest, ALineEditTakesAsManyCharactersAsItsLimitAndNeverHalfOfOne)
{
    QLineEdit edit;
    textlimit::limitLineEdit(&edit, 4);
    // Typed: every character outside the basic plane counts once, the fifth is dropped.
    for (const QString &typed : {QString("a"), Emoji, RareHan, QString("b"), Emoji})
        typeText(&edit, typed);
    EXPECT_EQ(edit.text(), "a" + Emoji + RareHan + "b");

    // A paste in the middle that goes beyond the limit is refused whole; one that fits goes in
    // with the text around it.
    edit.setText("ab");
    edit.setCursorPosition(1);
    QApplication::clipboard()->setText(Emoji + Emoji + Emoji);
    edit.paste();
    EXPECT_EQ(edit.text(), "ab");
    QApplication::clipboard()->setText(Emoji + Emoji);
    edit.paste();
    EXPECT_EQ(edit.text(), "a" + Emoji + Emoji + "b");
    EXPECT_EQ(edit.cursorPosition(), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->messages(), QStringList{"粘贴的内容超过4个字，未粘贴！"});

    // Control characters pasted with a text are dropped; the cursor stays after what was pasted.
    edit.setText("ab");
    edit.setCursorPosition(1);
    QApplication::clipboard()->setText(QString::fromUtf8("\x1f" "x\t"));
    edit.paste();
    EXPECT_EQ(edit.text(), "axb");
    EXPECT_EQ(edit.cursorPosition(), 2);

    // A text the program sets stays whole beyond the limit (a stored value is shown as it is);
    // the operator may take characters out of it but puts nothing in.
    edit.setText("abc" + Emoji + "d" + RareHan);
    EXPECT_EQ(edit.text(), "abc" + Emoji + "d" + RareHan);
    edit.setCursorPosition(2);
    typeText(&edit, "x");
    EXPECT_EQ(edit.text(), "abc" + Emoji + "d" + RareHan);
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "abc" + Emoji + "d");
    EXPECT_TRUE(whole(edit.text()));
    typeText(&edit, Emoji);
    EXPECT_EQ(edit.text(), "abc" + Emoji + "d");
    // A control character the program sets stays too: only what the operator puts in loses it.
    edit.setText(QStringLiteral("a\tb"));
    EXPECT_EQ(edit.text(), QStringLiteral("a\tb"));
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

TEST(TextLimit, AMemoShowsATextTheProgramSetsWholeAndTheOperatorMayOnlyShortenIt)
{
    QPlainTextEdit memo;
    textlimit::limitMemo(&memo, 3);
    memo.setPlainText("a" + Emoji + RareHan + Emoji);
    EXPECT_EQ(memo.toPlainText(), "a" + Emoji + RareHan + Emoji);
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, "b");
    EXPECT_EQ(memo.toPlainText(), "a" + Emoji + RareHan + Emoji);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.toPlainText(), "a" + Emoji + RareHan);
    EXPECT_TRUE(whole(memo.toPlainText()));
    QTest::keyClicks(&memo, "b");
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
    // program sets is shown whole, and a paste into it that leaves it beyond the limit is
    // refused, also one that replaces it with as many characters.
    ui->clear();
    edit.clear();
    paste(QStringLiteral("1234567890"));
    EXPECT_EQ(edit.text(), "1234567890");
    typeText(&edit, "1");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "1234567890");
    edit.setText(QStringLiteral("1234567.891"));
    EXPECT_EQ(edit.text(), "1234567.891");
    EXPECT_TRUE(ui->messages().isEmpty());
    paste(QStringLiteral("12"));
    EXPECT_EQ(edit.text(), "1234567.891");
    edit.selectAll();
    paste(QStringLiteral("9876543.219"));
    EXPECT_EQ(edit.text(), "1234567.891");
    EXPECT_EQ(ui->messages(), (QStringList{"退货单价输入有误,应为数字！", "退货单价输入有误,应为数字！"}));
    ui->clear();

    // A text box tells its limit.
    QLineEdit supplier;
    textlimit::refuseLongPastes(&supplier, textlimit::tooLong(QStringLiteral("供货商"), 20), 20);
    QApplication::clipboard()->setText(QString(30, QChar(u'供')));
    supplier.paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(supplier.text(), QString());
    EXPECT_EQ(ui->messages(), QStringList{"供货商不能超过20个字！"});
}

// Every limited box of a window refuses a paste beyond its limit with a message that names its
// field, whatever names it; what fits goes in; a key typed at the limit (as a scanner types)
// is dropped without a word; an input method's commit that fits goes in, one beyond is refused.
TEST_F(ProgramFolderTest, EveryLimitedBoxRefusesALongPasteAndNamesItsField)
{
    CaptionedForm form;
    form.show();
    const struct {
        const char *name;
        QWidget *box;
        int limit;
        QString caption;
        QString refusal;
    } cases[] = {
        {"buddy label", form.name, 6, "会员姓名", "会员姓名不能超过6个字！"},
        {"form layout's combo box", form.supplier->lineEdit(), 5, "供货商", "供货商不能超过5个字！"},
        {"form layout's memo", form.memo, 8, "备注", "备注不能超过8个字！"},
        {"label left of it", form.total, 11, "合计", "合计不能超过11个字！"},
        {"no label", form.bare, 4, "", "粘贴的内容超过4个字，未粘贴！"},
    };
    const auto paste = [](QWidget *box, const QString &text) {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keySequence(box, QKeySequence::Paste);
        QCoreApplication::processEvents(); // the message follows the paste
    };
    const auto setText = [](QWidget *box, const QString &text) {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
            memo->setPlainText(text);
            memo->moveCursor(QTextCursor::End);
        } else {
            static_cast<QLineEdit *>(box)->setText(text);
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textlimit::captionOf(c.box), c.caption);
        ui->clear();
        // Beyond the limit, into a box holding a text: the box keeps it, the field is named once.
        setText(c.box, "12");
        paste(c.box, QString(c.limit - 1, QChar(u'字')));
        EXPECT_EQ(textOf(c.box), "12");
        EXPECT_EQ(ui->messages(), QStringList{c.refusal});
        ui->clear();
        // What fits goes in.
        setText(c.box, "12");
        paste(c.box, QString(c.limit - 2, QChar(u'字')));
        const QString full = "12" + QString(c.limit - 2, QChar(u'字'));
        EXPECT_EQ(textOf(c.box), full);
        // A key typed at the limit is dropped without a word, as a scanner's keys are.
        QTest::keyClicks(c.box, "9");
        QCoreApplication::processEvents();
        EXPECT_EQ(textOf(c.box), full);
        // An input method's commit that fits goes in; one beyond the limit is refused.
        setText(c.box, QString(c.limit - 2, QChar(u'1')));
        commitText(c.box, QStringLiteral("会员"));
        EXPECT_EQ(textOf(c.box), QString(c.limit - 2, QChar(u'1')) + "会员");
        setText(c.box, QString(c.limit - 2, QChar(u'1')));
        commitText(c.box, QStringLiteral("会员卡"));
        QCoreApplication::processEvents();
        EXPECT_EQ(textOf(c.box), QString(c.limit - 2, QChar(u'1')));
        EXPECT_EQ(ui->messages(), QStringList{c.refusal});
        // A text the program sets is shown whole; the operator may take characters out of it,
        // a paste that puts any in is refused.
        ui->clear();
        setText(c.box, QString(c.limit + 3, QChar(u'2')));
        QCoreApplication::processEvents();
        EXPECT_EQ(textOf(c.box), QString(c.limit + 3, QChar(u'2')));
        EXPECT_TRUE(ui->messages().isEmpty());
        QTest::keyClicks(c.box, "9");
        QTest::keyClick(c.box, Qt::Key_Backspace);
        EXPECT_EQ(textOf(c.box), QString(c.limit + 2, QChar(u'2')));
        paste(c.box, QStringLiteral("99"));
        EXPECT_EQ(textOf(c.box), QString(c.limit + 2, QChar(u'2')));
        EXPECT_EQ(ui->messages(), QStringList{c.refusal});
    }
}
