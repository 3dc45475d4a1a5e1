// The keys every window shares: Enter on a focused button, and the pause that drops input.
#include "platform/clock.h"
#include "support/fixture.h"
#include "widgets/buttonkeys.h"
#include "widgets/inputpause.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using KeysTest = ProgramFolderTest;

namespace {

// Sends a bare key press without a release. Unlike QTest::keyClick it can set the auto-repeat
// flag, which is how a held key is imitated.
void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent e(QEvent::KeyPress, key, mods, QString(), repeat);
    QApplication::sendEvent(w, &e);
}

}

TEST_F(KeysTest, EnterPressesTheFocusedButtonOfAWindowAndOfADialogButNeverAMarkedOne)
{
    QMainWindow main;
    auto *central = new QWidget(&main);
    auto *open = new QPushButton(QStringLiteral("会员消费"), central);
    auto *tool = new QToolButton(central);
    auto *marked = new QPushButton(QStringLiteral("清空"), central);
    marked->setProperty(buttonkeys::TakesEnter, false);
    auto *layout = new QVBoxLayout(central);
    for (QWidget *w : {static_cast<QWidget *>(open), static_cast<QWidget *>(tool), static_cast<QWidget *>(marked)})
        layout->addWidget(w);
    main.setCentralWidget(central);
    main.show();
    QSignalSpy opened(open, &QPushButton::clicked), tooled(tool, &QToolButton::clicked), cleared(marked, &QPushButton::clicked);

    open->setFocus();
    QTest::keyClick(open, Qt::Key_Return);
    QTest::keyClick(open, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(open, Qt::Key_Space);
    // One click each from Return, the keypad's Enter and Space.
    EXPECT_EQ(opened.count(), 3);
    // A held key presses once; Ctrl+Enter is not a press.
    press(open, Qt::Key_Return, Qt::NoModifier, true);
    press(open, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(opened.count(), 3);
    QTest::keyClick(tool, Qt::Key_Return);
    EXPECT_EQ(tooled.count(), 1);
    QTest::keyClick(marked, Qt::Key_Return);
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_FALSE(buttonkeys::takesEnter(marked));
    QTest::keyClick(marked, Qt::Key_Space); // Space still presses it
    EXPECT_EQ(cleared.count(), 1);
    open->setEnabled(false);
    QTest::keyClick(open, Qt::Key_Return);
    EXPECT_EQ(opened.count(), 3);

    // In a dialog, Enter on a focused button presses that button, not the default one.
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    auto *cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    ok->setDefault(true);
    // With autoDefault off, focus on this button does not make it the default, so Qt's own
    // handling would pass Enter on to the OK button and accept the dialog.
    cancel->setAutoDefault(false);
    auto *dl = new QVBoxLayout(&dialog);
    dl->addWidget(ok);
    dl->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.show();
    // A new dialog's result is already 0, which equals Rejected. Starting from -1 makes the check
    // below fail if Enter pressed nothing.
    dialog.setResult(-1);
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(KeysTest, ThePauseKeepsPaintingAndTimersButDropsKeys)
{
    struct Window : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    } window;
    auto *field = new QLineEdit(&window);
    window.resize(300, 100);
    window.show();
    // Lets the first paint happen now, so that paints counted later come from the wait and not
    // from showing the window.
    QCoreApplication::processEvents();
    field->setFocus();

    int timers = 0;
    bool activeInside = false;
    int paintsInside = -1;
    QList<int> pauses;
    // Takes the place of the real sleep, so the test does not last a second, and samples the state
    // at the moment the wait would sleep. paintsInside starts at -1, so a sleeper that is not
    // called fails the paint check.
    Clock::setSleeper([&](int ms) {
        pauses << ms;
        activeInside = inputpause::active();
        paintsInside = window.paints;
    });
    // What is queued when the wait starts: a repaint, a timer and a key.
    const int paintsBefore = window.paints;
    window.update();
    QTimer::singleShot(0, [&] { ++timers; });
    // The event must come from the heap because postEvent takes ownership of it. It stays queued
    // until the wait runs the event loop.
    QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    inputpause::wait(1000);
    // The sleeper holds references to locals of this test, so it has to be removed before they go
    // out of scope.
    Clock::setSleeper({});

    EXPECT_EQ(pauses, QList<int>{1000});
    EXPECT_TRUE(activeInside);
    EXPECT_GT(paintsInside, paintsBefore); // painted while waiting
    EXPECT_EQ(timers, 1);
    EXPECT_EQ(field->text(), QString()); // the key went nowhere
    EXPECT_FALSE(inputpause::active());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Afterwards keys reach the field again.
    QTest::keyClick(field, Qt::Key_B);
    EXPECT_EQ(field->text(), "b");
}
