// Length limits that count characters: a character outside the basic plane (an emoji, a rare
// Chinese character) counts once and is never cut in two.
#include "support/fixture.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString Emoji = QString::fromUcs4(U"\U0001F600");    // 😀, two UTF-16 units
const QString RareHan = QString::fromUcs4(U"\U00020000");  // 𠀀, two UTF-16 units

void typeText(QWidget *box, const QString &text)
{
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(box, &key);
}

bool whole(const QString &text) { return QStringView(text).isValidUtf16(); }

// Commits a text as an input method does once the operator picks it.
void commitText(QWidget *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Pastes as the operator does, with Ctrl+V; the message of a refusal follows the paste.
void pasteKey(QWidget *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keySequence(box, QKeySequence::Paste);
    QCoreApplication::processEvents();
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
    pasteKey(&edit, Emoji + Emoji + Emoji);
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_EQ(ui->messages(), QStringList{"粘贴的内容超过4个字，未粘贴！"});
    pasteKey(&edit, Emoji + Emoji);
    EXPECT_EQ(edit.text(), "a" + Emoji + Emoji + "b");
    EXPECT_EQ(edit.cursorPosition(), 5);
    EXPECT_EQ(ui->messages(), QStringList{"粘贴的内容超过4个字，未粘贴！"});

    // Control characters pasted with a text are dropped; the cursor stays after what was pasted.
    edit.setText("ab");
    edit.setCursorPosition(1);
    pasteKey(&edit, QString::fromUtf8("\x1f" "x\t"));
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
    const auto paste = [&](const QString &text) { pasteKey(&edit, text); };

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
    pasteKey(&supplier, QString(30, QChar(u'供')));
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

namespace {

// The three kinds of limited box as a window has them: a text box, a memo, and a number box
// with a validator and a message of its own.
class NoteForm : public QWidget {
public:
    NoteForm()
    {
        auto *form = new QFormLayout(this);
        note = new QLineEdit(this);
        form->addRow(QStringLiteral("备注："), note);
        memo = new QPlainTextEdit(this);
        form->addRow(QStringLiteral("说明："), memo);
        copies = new QLineEdit(this);
        copies->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), copies));
        form->addRow(QStringLiteral("份数："), copies);
        textlimit::refuseLongPastes(copies, QStringLiteral("打印份数请输入1至99之间的整数！"), 2);
    }
    QLineEdit *note;
    QPlainTextEdit *memo;
    QLineEdit *copies;
};

enum class Box { Note, Memo, Copies };
enum class How { PasteKey, MenuPaste, Drop, Key, Backspace, InputMethod };

// Where the mouse puts text at the end of a box's text.
QPoint endOf(QWidget *box)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
        QTextCursor c(memo->document());
        c.movePosition(QTextCursor::End);
        return memo->cursorRect(c).center();
    }
    auto *edit = static_cast<QLineEdit *>(box);
    const int kept = edit->cursorPosition();
    edit->setCursorPosition(int(edit->text().size()));
    const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    edit->setCursorPosition(kept);
    return at;
}

// The widget that takes the mouse of a box: a memo's viewport.
QWidget *mouseTarget(QWidget *box)
{
    auto *memo = qobject_cast<QPlainTextEdit *>(box);
    return memo ? memo->viewport() : box;
}

// Drops a text at the end of a box's text, as a drag from another program does: it enters
// the box, moves to the end and is dropped there.
void dropAtEnd(QWidget *box, const QString &text)
{
    QMimeData data;
    data.setText(text);
    QWidget *target = mouseTarget(box);
    const QPoint at = endOf(box);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Pastes through the box's own context menu.
void pasteFromMenu(QWidget *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QWidget *target = mouseTarget(box);
    const QPoint at = target->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &request);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste") || a->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
            paste = a;
    ASSERT_NE(paste, nullptr);
    EXPECT_TRUE(paste->isEnabled());
    paste->trigger();
    menu->close();
}

}

// The rule of a limited box, row by row: what the operator puts in at one go (a paste by key
// or menu, a drop, an input method's text) beyond the limit is refused whole with the field's
// message, whatever it shares with the text already there; a key typed at the limit is not
// taken, without a word; a text the program set beyond the limit stays whole, may lose
// characters and takes none, except what leaves it within the limit.
TEST_F(ProgramFolderTest, WhatIsPutInAtOneGoBeyondTheLimitIsRefusedWholeAndTold)
{
    NoteForm form;
    form.show();
    const QString a25(25, QChar(u'A')), b25(25, QChar(u'B'));
    const QString ab = a25 + b25;
    const QString shared = a25 + "X" + b25; // one character more, same start and end
    const QString noteTooLong = QStringLiteral("备注不能超过50个字！");
    const QString copiesRefused = QStringLiteral("打印份数请输入1至99之间的整数！");
    const struct {
        const char *name;
        Box box;
        QString shown; // set by the program
        int limit;
        int from, to;   // the selection; from == to: the cursor there; -1: at the end
        How how;
        QString put;
        QString after;
        QString message; // empty: none
    } rows[] = {
        {"paste sharing start and end over all", Box::Note, ab, 50, 0, 50, How::PasteKey, shared, ab, noteTooLong},
        {"memo: paste sharing start and end over all", Box::Memo, ab, 50, 0, 50, How::PasteKey, shared, ab, "说明不能超过50个字！"},
        {"one character pasted at the limit", Box::Note, ab, 50, 25, 25, How::PasteKey, "X", ab, noteTooLong},
        {"memo: one character pasted at the limit", Box::Memo, ab, 50, 25, 25, How::PasteKey, "X", ab, "说明不能超过50个字！"},
        {"a key typed at the limit", Box::Note, ab, 50, 25, 25, How::Key, "X", ab, ""},
        {"memo: a key typed at the limit", Box::Memo, ab, 50, 25, 25, How::Key, "X", ab, ""},
        {"a key typed within the limit", Box::Note, "AB", 50, 1, 1, How::Key, "X", "AXB", ""},
        {"a paste that fits", Box::Note, ab, 51, 25, 25, How::PasteKey, "X", shared, ""},
        {"over a stored text beyond the limit", Box::Copies, "150", 2, 0, 3, How::PasteKey, "100", "150", copiesRefused},
        {"letters past the key filter", Box::Copies, "1", 2, 0, 1, How::PasteKey, "12a", "1", copiesRefused},
        {"what the box's validator refuses", Box::Copies, "1", 2, 0, 1, How::PasteKey, "-1", "1", copiesRefused},
        {"what the box takes", Box::Copies, "1", 2, 0, 1, How::PasteKey, "7", "7", ""},
        {"a stored text shortened to fit", Box::Note, "1234567", 5, 3, 7, How::PasteKey, "9", "1239", ""},
        {"a key into a stored text beyond the limit", Box::Note, "1234567", 5, -1, -1, How::Key, "8", "1234567", ""},
        {"a key over part of a stored text beyond the limit", Box::Note, "1234567", 5, 5, 7, How::Key, "8", "1234567", ""},
        {"a character taken out of a stored text", Box::Note, "1234567", 5, -1, -1, How::Backspace, "", "123456", ""},
        {"memo: a character taken out of a stored text", Box::Memo, "1234567", 5, -1, -1, How::Backspace, "", "123456", ""},
        {"a drop beyond the limit", Box::Note, "abc", 5, 0, 0, How::Drop, "xyz", "abc", "备注不能超过5个字！"},
        {"a drop that fits", Box::Note, "abc", 5, 0, 0, How::Drop, "xy", "abcxy", ""},
        {"a drop's control characters", Box::Note, "abc", 5, 0, 0, How::Drop, "x\ty", "abcxy", ""},
        {"memo: a drop beyond the limit", Box::Memo, "abc", 5, 0, 0, How::Drop, "xyz", "abc", "说明不能超过5个字！"},
        {"memo: a drop that fits", Box::Memo, "abc", 5, 0, 0, How::Drop, "xy", "abcxy", ""},
        {"the context menu's paste beyond the limit", Box::Note, "abc", 5, -1, -1, How::MenuPaste, "xyz", "abc", "备注不能超过5个字！"},
        {"the context menu's paste that fits", Box::Note, "abc", 5, -1, -1, How::MenuPaste, "xy", "abcxy", ""},
        {"memo: the context menu's paste beyond the limit", Box::Memo, "abc", 5, -1, -1, How::MenuPaste, "xyz", "abc", "说明不能超过5个字！"},
        {"memo: the context menu's paste that fits", Box::Memo, "abc", 5, -1, -1, How::MenuPaste, "xy", "abcxy", ""},
        {"an input method's words beyond the limit", Box::Note, "abc", 5, -1, -1, How::InputMethod, "会员卡", "abc", "备注不能超过5个字！"},
        {"an input method's one character at the limit", Box::Note, "abcde", 5, -1, -1, How::InputMethod, "卡", "abcde", ""},
        {"memo: an input method's words beyond the limit", Box::Memo, "abc", 5, -1, -1, How::InputMethod, "会员卡", "abc", "说明不能超过5个字！"},
        {"a paste's control characters", Box::Note, "ab", 5, 1, 1, How::PasteKey, QString::fromUtf8("\x1f" "x\t"), "axb", ""},
        {"memo: a line break counts once", Box::Memo, "ab", 5, -1, -1, How::PasteKey, "x\ny", "abx\ny", ""},
        {"memo: a carriage return and line feed make one line break", Box::Memo, "ab", 5, -1, -1, How::PasteKey, "x\r\ny", "abx\ny", ""},
        {"memo: line breaks beyond the limit", Box::Memo, "ab", 5, -1, -1, How::PasteKey, "x\r\nyz", "ab", "说明不能超过5个字！"},
        {"characters outside the basic plane", Box::Note, "ab", 4, 1, 1, How::PasteKey, Emoji + Emoji + Emoji, "ab", "备注不能超过4个字！"},
        {"characters outside the basic plane that fit", Box::Note, "ab", 4, 1, 1, How::PasteKey, Emoji + Emoji, "a" + Emoji + Emoji + "b", ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        QWidget *box = r.box == Box::Memo ? static_cast<QWidget *>(form.memo) : r.box == Box::Copies ? form.copies : form.note;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
            textlimit::limitMemo(memo, r.limit);
            memo->setPlainText(r.shown);
            QTextCursor c(memo->document());
            c.setPosition(r.from < 0 ? int(r.shown.size()) : r.from);
            c.setPosition(r.to < 0 ? int(r.shown.size()) : r.to, QTextCursor::KeepAnchor);
            memo->setTextCursor(c);
        } else {
            auto *edit = static_cast<QLineEdit *>(box);
            if (r.box == Box::Note)
                textlimit::limitLineEdit(edit, r.limit);
            edit->setText(r.shown);
            if (r.from < 0 || r.from == r.to)
                edit->setCursorPosition(r.from < 0 ? int(r.shown.size()) : r.from);
            else
                edit->setSelection(r.from, r.to - r.from);
        }
        box->setFocus();
        ui->clear();
        switch (r.how) {
        case How::PasteKey: pasteKey(box, r.put); break;
        case How::MenuPaste: pasteFromMenu(box, r.put); break;
        case How::Drop: dropAtEnd(box, r.put); break;
        case How::Key: typeText(box, r.put); break;
        case How::Backspace: QTest::keyClick(box, Qt::Key_Backspace); break;
        case How::InputMethod: commitText(box, r.put); break;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(textOf(box), r.after);
        EXPECT_EQ(ui->messages(), r.message.isEmpty() ? QStringList() : QStringList{r.message});
    }
}
