/*
 * Drives the login window through its own fields and keys and checks what an operator would see.
 * Building a Tfrmhylogin creates or opens the database in the fixture's folder. The tests then
 * press Enter or Esc and look at the main window, at the messages collected in ui->shown and at
 * the first bytes of the database file. Those bytes are the database header while a window holds
 * the file and the program's own magic after closing, so the order of building, showing and
 * closing matters.
 */
#include "core/tillwick.h"
#include "core/uniLogin.h"
#include "ui_uniLogin.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "platform/singleinstance.h"
#include "support/fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class LoginTest : public ProgramFolderTest {
protected:
    // Tries a login through the window's own widgets and Enter key.
    bool tryLogin(Tfrmhylogin &login, const QString &name, const QString &password)
    {
        login.form().Com_user->setEditText(name);
        login.form().Edit_Password->setText(password);
        // keyClick delivers the key before it returns, so the outcome can be read straight away.
        QTest::keyClick(login.form().Edit_Password, Qt::Key_Return);
        // A refused login may leave no main window at all, hence the null test before isVisible().
        return login.mainWindow() && login.mainWindow()->isVisible();
    }
};

TEST_F(LoginTest, WindowListsTheOperatorsWithItsCaptions)
{
    {
        Tfrmhylogin first; // creates the database
        ASSERT_TRUE(first.databaseReady());
        db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES (?, ?, ?)", {"xiaoli", "pw", "小李"});
    }
    // Built after the insert and after the first window is gone, so its list comes from the
    // extended table.
    Tfrmhylogin login;
    login.show();
    EXPECT_EQ(login.windowTitle(), QStringLiteral("小铺会员管家"));
    EXPECT_EQ(login.findChild<QPushButton *>("Button_in")->text(), QStringLiteral("确认（Enter）"));
    EXPECT_EQ(login.findChild<QPushButton *>("spSkinButton2")->text(), QStringLiteral("取消(Esc)"));
    // Two entries: the super user, for whom no row was inserted here, and the new row under its
    // userId, not its userName.
    ASSERT_EQ(login.form().Com_user->count(), 2);
    EXPECT_EQ(login.form().Com_user->itemText(0), QStringLiteral("超级用户"));
    EXPECT_EQ(login.form().Com_user->itemText(1), QStringLiteral("xiaoli"));
    EXPECT_EQ(login.form().Com_user->currentText(), QStringLiteral("超级用户"));
    EXPECT_TRUE(login.form().Edit_Password->echoMode() == QLineEdit::Password);
}

TEST_F(LoginTest, TheCheckAcceptsAndRefusesAsTheCounterExpects)
{
    {
        // Needed only to create the database; the row's mixed case and apostrophe are what the
        // cases below play on.
        Tfrmhylogin setup;
        db::exec("INSERT INTO userinfo (userId, userPass, userName) VALUES (?, ?, ?)", {"Xiao'Li", "Secret", "小李"});
    }
    // Blanks around name and password are dropped and letter case is ignored, so "  XIAO'LI " with
    // " secret  " matches Xiao'Li / Secret. Quotes must be compared as plain text: read as SQL,
    // '1'='1' would be true for any row.
    const struct {
        const char *name, *password;
        bool accepted;
    } cases[] = {
        {"超级用户", "", true},
        {" 超级用户 ", "  ", true},
        {"超级用户", "x", false},
        {"xiao'li", "SECRET", true}, // letter case ignored, apostrophe in the name
        {"  XIAO'LI ", " secret  ", true},
        {"Xiao'Li", "wrong", false},
        {"Xiao'Li", "' or '1'='1", false},
        {"' or '1'='1", "' or '1'='1", false},
        {"nobody", "", false},
    };
    for (const auto &c : cases) {
        Tfrmhylogin login;
        login.show();
        // Leaves only messages of this attempt, so exactly one is expected after a refusal and
        // none after a success.
        ui->clear();
        const bool in = tryLogin(login, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(in, c.accepted) << c.name << " / " << c.password;
        if (c.accepted) {
            EXPECT_FALSE(login.isVisible());
            EXPECT_EQ(login.mainWindow()->windowTitle(), QStringLiteral("小铺会员管家"));
            EXPECT_TRUE(ui->shown.isEmpty());
        } else {
            EXPECT_TRUE(login.isVisible());
            ASSERT_EQ(ui->shown.size(), 1);
            EXPECT_EQ(ui->shown[0].text, QStringLiteral("用户名或密码不正确!请核实后再输入"));
        }
    }
    // announce() is static, so the state set by an accepted login would outlast these windows and
    // reach later tests.
    SingleInstance::announce(SingleInstance::Peer::AtLogin);
}

TEST_F(LoginTest, EscAndTheMainWindowsCloseEndTheProgramAndStampTheFile)
{
    {
        Tfrmhylogin login;
        QSignalSpy ended(&login, &Tfrmhylogin::programEnded);
        login.show();
        EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::databaseHeader());
        QTest::keyClick(login.form().Com_user, Qt::Key_Escape);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_FALSE(login.isVisible());
        EXPECT_FALSE(db::isOpen());
        EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());
    }
    {
        Tfrmhylogin login;
        QSignalSpy ended(&login, &Tfrmhylogin::programEnded);
        login.show();
        ASSERT_TRUE(tryLogin(login, "超级用户", ""));
        EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::databaseHeader());
        // The login window is hidden by now, yet it is still the object that reports the end and
        // stamps the file.
        login.mainWindow()->close();
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());
    }
    EXPECT_FALSE(QFile::exists(dbfile::tempPath()));
    SingleInstance::announce(SingleInstance::Peer::AtLogin);
}

TEST_F(LoginTest, AFileThatIsNoDatabaseIsToldAndTheLoginStillAppears)
{
    QFile f(dbfile::databasePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is a letter to the shop, not a database");
    f.close();
    Tfrmhylogin login;
    login.show();
    EXPECT_FALSE(login.databaseReady());
    ASSERT_FALSE(ui->shown.isEmpty());
    EXPECT_EQ(ui->shown[0].text, QStringLiteral("数据库打开出错!"));
    EXPECT_EQ(ui->shown[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(login.form().Com_user->count(), 1);
    // The same empty password is accepted on a good database; without one even the super user
    // stays out.
    EXPECT_FALSE(tryLogin(login, "超级用户", ""));
    login.close();
    // The first 16 bytes are still the letter's text: closing must not stamp a file that was never
    // opened as a database.
    EXPECT_EQ(fileStart(dbfile::databasePath()), QByteArray("this is a letter"));
}

TEST_F(LoginTest, AFolderThatCannotBeWrittenIsToldClearly)
{
    // A folder nobody can write into, root included: one that lies under a plain file.
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ProgramFolder::setPath(file("plain/shop"));
    {
        Tfrmhylogin login;
        login.show();
        EXPECT_FALSE(login.databaseReady());
        ASSERT_EQ(ui->shown.size(), 1);
        // Only the start is compared, as the message may go on after it.
        EXPECT_TRUE(ui->shown[0].text.startsWith(QStringLiteral("无法在程序文件夹中建立数据库文件"))) << ui->shown[0].text.toStdString();
        EXPECT_TRUE(login.isVisible());
        login.close();
    }
    EXPECT_FALSE(QFile::exists(dbfile::databasePath()));
}
