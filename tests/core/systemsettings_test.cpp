/*
 * Drives the system settings dialog and the about box through the main window's menu handlers and
 * checks what reaches the ini file and the autostart folder. A test first registers a handler in
 * ui->dialogs under the form's name and then triggers the menu item, which runs the handler on the
 * dialog. Afterwards the key and the desktop entry are read back. The two must agree: "0" goes
 * with an entry present, "1" with none.
 */
#include "core/UXTsz.h"
#include "core/about.h"
#include "mainwindow_fixture.h"
#include "platform/autostart.h"
#include "platform/settings.h"
#include "ui_UXTsz.h"
#include "ui_about.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>

namespace {

// The autostart folder of a test: XDG_CONFIG_HOME points into the program folder.
class SystemSettingsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(file("config")));
    }
    void TearDown() override
    {
        // A variable that was unset comes back as an empty one, which the XDG base directory rules
        // treat the same way.
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
        MainWindowTest::TearDown();
    }
    QString entryText() const
    {
        QFile f(file("config/autostart/ridirudid.desktop"));
        // A missing entry reads as empty text, so the content checks fail on it.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Works the settings dialog when it is shown: picks an item (or leaves it) and presses a button.
    void answerSettings(int item, bool ok, int *shownItem = nullptr)
    {
        // Captures by copy, because the handler runs at the later trigger, when this call has
        // returned; shownItem must still point to a live variable then.
        ui->dialogs["FrmXTSZ"] = [=](QDialog &d) {
            auto &w = static_cast<TFrmXTSZ &>(d);
            // Read before any button is set, so it reports what the dialog proposed by itself.
            if (shownItem)
                *shownItem = w.chosenItem();
            if (item >= 0)
                (item == 1 ? w.form().RBKJZDYXSOFT1 : w.form().RBKJZDYXSOFT0)->setChecked(true);
            (ok ? w.form().Btsure : w.form().Btclose)->click();
            return d.result();
        };
    }
    QByteArray m_oldXdg;
};

}

TEST(AutostartEntry, QuotesTheProgramPathAsTheDesktopEntryFormatWants)
{
    EXPECT_EQ(autostart::execLine("/opt/shop/shopmanage"), "\"/opt/shop/shopmanage\"");
    EXPECT_EQ(autostart::execLine("/opt/my shop/shop\"manage"), "\"/opt/my shop/shop\\\\\"manage\"");
    // Two escapes stack up: quoting puts a backslash before $, a quote or a backslash, then each
    // backslash is doubled for the string value. One backslash in the path thus becomes four, and
    // $ gets two before it. A percent sign is doubled because a single one starts a field code.
    EXPECT_EQ(autostart::execLine("/opt/$HOME/100%/a\\b"), "\"/opt/\\\\$HOME/100%%/a\\\\\\\\b\"");
}

TEST_F(SystemSettingsTest, TheFirstOkWritesTheKeyAndTheEntryAndTheSecondChoiceRemovesIt)
{
    QFile::remove(file("filename.ini"));
    open();
    int shown = -1;
    answerSettings(-1, true, &shown);
    window->trigger("NXTSZClick");
    EXPECT_EQ(shown, 0); // no key yet: "开机自动运行软件"
    EXPECT_EQ(IniFile().readString("Sys", "RBKJZDYXSOFT"), "0");
    const QString entry = entryText();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("Type=Application\n"));
    EXPECT_TRUE(entry.contains("Exec=" + autostart::execLine(QCoreApplication::applicationFilePath()) + "\n"));

    // "取消" changes nothing.
    answerSettings(1, false);
    window->trigger("NXTSZClick");
    EXPECT_EQ(IniFile().readString("Sys", "RBKJZDYXSOFT"), "0");
    EXPECT_TRUE(autostart::isEnabled());

    answerSettings(1, true);
    window->trigger("NXTSZClick");
    EXPECT_EQ(IniFile().readString("Sys", "RBKJZDYXSOFT"), "1");
    EXPECT_FALSE(QFile::exists(file("config/autostart/ridirudid.desktop")));

    // Shown again: the stored choice; choosing it again with no entry there changes nothing.
    answerSettings(-1, true, &shown);
    window->trigger("NXTSZClick");
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(autostart::isEnabled());
    // One text for each of the four triggers, the cancelled one included, and no message besides.
    EXPECT_EQ(ui->texts(), QStringList({"FrmXTSZ", "FrmXTSZ", "FrmXTSZ", "FrmXTSZ"}));
}

// The settings file is there but holds no key yet: the first "确定" writes the key 0 with the
// entry; a key already stored with the chosen item is not written again.
TEST_F(SystemSettingsTest, TheFirstOkWritesTheMissingKeyAndAStoredOneIsLeftAsItIs)
{
    {
        IniFile ini;
        ini.writeString("Sys", "other", "x");
        ini.sync();
    }
    open();
    int shown = -1;
    answerSettings(-1, true, &shown);
    window->trigger("NXTSZClick");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(IniFile().readString("Sys", "RBKJZDYXSOFT"), "0");
    EXPECT_EQ(IniFile().readString("Sys", "other"), "x");
    EXPECT_TRUE(autostart::isEnabled());

    {
        IniFile ini;
        // A rewrite by OK would turn this into "0", so the spelling shows whether the key was
        // touched.
        ini.writeString("Sys", "RBKJZDYXSOFT", "00"); // the same item, spelt otherwise
        ini.sync();
    }
    answerSettings(0, true);
    window->trigger("NXTSZClick");
    EXPECT_EQ(IniFile().readString("Sys", "RBKJZDYXSOFT"), "00");
}

TEST_F(SystemSettingsTest, TheAboutBoxNamesTheProgramAndTheShopsAddress)
{
    {
        IniFile ini;
        ini.writeString("Sys", "SiteUrl", "https://shop.example/<b>");
        ini.sync();
    }
    open();
    QString name, version, address;
    // Starts as true so that the check below fails if the handler never runs.
    bool versionShown = true;
    ui->dialogs["Frmabout"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmabout &>(d);
        name = w.form().Labrjmc->text();
        version = w.form().Labbbh->text();
        versionShown = w.form().Labbbh->isVisibleTo(&d);
        address = w.form().Labwz->toolTip();
        // The label must show the address's <b> as text, so it is escaped here, while the tool tip
        // keeps the address as stored.
        EXPECT_TRUE(w.form().Labwz->text().contains("&lt;b&gt;"));
        return int(QDialog::Accepted);
    };
    window->trigger("NABOUTClick");
    EXPECT_EQ(name, "小铺会员管家");
    EXPECT_TRUE(version.isEmpty());
    EXPECT_FALSE(versionShown);
    EXPECT_EQ(address, "https://shop.example/<b>");
    EXPECT_EQ(window->form().NABOUT->shortcut(), QKeySequence("Ctrl+T"));
}
