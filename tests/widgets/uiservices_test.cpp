// What the operator sees of failures and of Qt's own dialogs.
#include "platform/database.h"
#include "support/fixture.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

using UiServicesTest = ProgramFolderTest;

TEST_F(UiServicesTest, ADatabaseFailureIsToldInOurWordsOnce)
{
    createDatabase();
    // A statement the database refuses, in a handler: never the engine's English.
    guard::run([] { db::exec("INSERT INTO nosuchtable VALUES (1)"); });
    ASSERT_EQ(ui->shown.size(), 1);
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据处理失败！"));

    // The same failure again while its message is open (a list repainting behind it) adds
    // no second message.
    struct Reentrant : ScriptedUi {
        int messages = 0;
        void message(QWidget *, const QString &, const QString &) override
        {
            if (++messages == 1)
                guard::run([] { db::exec("SELECT * FROM nosuchtable"); });
        }
    } reentrant;
    guard::run([] { db::exec("SELECT * FROM nosuchtable"); });
    EXPECT_EQ(reentrant.messages, 1);
    ui::setServices(ui.get());

    // The program's own messages pass as they are.
    guard::run([] { throw AppError(QStringLiteral("请输入商品名称")); });
    EXPECT_EQ(ui->lastText(), QStringLiteral("请输入商品名称"));
}

TEST_F(UiServicesTest, AMessageOpensAboveTheModalDialogInFront)
{
    ui::setServices(nullptr); // the real boxes
    QMainWindow main;
    main.show();
    QDialog dialog(&main);
    QWidget *parentSeen = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        // Raised by the main window while the dialog is open: the box goes over the dialog.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                parentSeen = box->parentWidget();
                box->accept();
            }
        });
        ui::showMessage(QStringLiteral("数据处理成功！"), QString(), &main);
        dialog.accept();
    });
    dialog.exec();
    ui::setServices(ui.get());
    EXPECT_EQ(parentSeen, &dialog);
    EXPECT_EQ(ui::dialogParent(&main), &main); // no dialog in front: the caller's window
}

TEST_F(UiServicesTest, QtsOwnDialogsAndButtonsSpeakChinese)
{
    ASSERT_TRUE(ui::loadQtTranslations());
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("x"), QMessageBox::Ok);
    const QString ok = box.button(QMessageBox::Ok)->text();
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(t), delete t;
    EXPECT_EQ(ok, QStringLiteral("确定"));
    EXPECT_NE(lookIn, QStringLiteral("Look in:"));
    EXPECT_NE(print, QStringLiteral("Print"));
}

// A short message still leaves its caption room in the title bar, beside the bar's buttons,
// with the program's name Qt adds to it; so does a question.
TEST_F(UiServicesTest, AMessageBoxIsWideEnoughForItsCaption)
{
    ui::setServices(nullptr); // the real boxes
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("小铺会员管家"));
    QList<int> widths;
    QList<int> needed;
    const auto measure = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                widths << box->width();
                QFont bold = box->font();
                bold.setBold(true);
                const QString shown = box->windowTitle() + QStringLiteral(" — 小铺会员管家");
                needed << QFontMetrics(bold).horizontalAdvance(shown) + ui::TitleBarReserve;
                box->reject();
            }
        });
    };
    measure();
    ui::showMessage(QStringLiteral("充值成功！"));
    measure();
    ui::showMessage(QStringLiteral("好"), QStringLiteral("小铺会员管家 提示"));
    measure();
    ui::ask(QStringLiteral("删除？"));
    ui::setServices(ui.get());
    QGuiApplication::setApplicationDisplayName(program);
    ASSERT_EQ(widths.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(widths[i], needed[i]) << i;
}
