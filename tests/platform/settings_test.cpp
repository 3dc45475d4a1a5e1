/*
 * Exercises IniFile on filename.ini in the test's program folder: lookup, writing only what
 * changed, and file permissions. IniFile takes no path, so a test prepares the file first and
 * constructs the object afterwards. Changes reach the disk at sync() or when the object is
 * destroyed, and a second IniFile or a raw QFile then checks the result.
 */
#include "core/startup.h"
#include "platform/settings.h"
#include "support/fixture.h"

#include <QFile>

using SettingsTest = ProgramFolderTest;

TEST_F(SettingsTest, KeysAreFoundWithoutRegardToCaseAndBooleansReadBothForms)
{
    QFile f(file("filename.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Holds one boolean as a word and one as a digit. The comma in a,b matters because QSettings'
    // own INI reading would split such a value into a list.
    f.write("[Sys]\nQDTX=false\ntopDj5=1\nTitle=小铺\nshopname=a,b\n");
    f.close();

    IniFile ini;
    EXPECT_TRUE(ini.existedAtOpen());
    // The defaults passed here are the opposite of the stored values, so a key that was not found
    // would show.
    EXPECT_FALSE(ini.readBool("sys", "qdtx", true));
    EXPECT_TRUE(ini.readBool("SYS", "TOPDJ5", false));
    EXPECT_TRUE(ini.readBool("Sys", "missing", true));
    EXPECT_EQ(ini.readString("sys", "title"), QStringLiteral("小铺"));
    EXPECT_EQ(ini.readString("Sys", "shopname"), QStringLiteral("a,b"));

    // Writing through another spelling changes the stored key, not a second one.
    ini.writeBool("sys", "QDTX", true);
    // The first object is still alive, so the change must be written out before another one reads
    // the file.
    ini.sync();
    IniFile again;
    EXPECT_TRUE(again.readBool("Sys", "QDTX", false));
    QFile back(file("filename.ini"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray text = back.readAll();
    EXPECT_EQ(text.count("QDTX="), 1) << text.constData();
    EXPECT_TRUE(text.contains("QDTX=1"));
}

// The return value tells whether anything was written. The inner scope ends the first object, so
// the second starts with an existing file.
TEST_F(SettingsTest, WriteIfChangedWritesOnlyChangesOnceTheFileExists)
{
    {
        IniFile fresh;
        EXPECT_FALSE(fresh.existedAtOpen());
        EXPECT_TRUE(fresh.writeIfChanged("Sys", "a", QStringLiteral("1")));
        EXPECT_TRUE(fresh.writeIfChanged("Sys", "b", true));
        fresh.sync();
    }
    IniFile ini;
    // "A" finds the stored "a" with an equal value, so nothing is written.
    EXPECT_FALSE(ini.writeIfChanged("Sys", "A", QStringLiteral("1")));
    EXPECT_FALSE(ini.writeIfChanged("Sys", "b", true));
    EXPECT_TRUE(ini.writeIfChanged("Sys", "b", false));
    EXPECT_FALSE(ini.readBool("Sys", "b", true));
}

TEST_F(SettingsTest, TheSettingsFileIsReadableByItsOwnerOnly)
{
    // It holds the payment keys: owner-only from the program's start, and after every write.
    const QString path = file("filename.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Pay]\nWxApiKey=secret\n");
    }
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(path, everyone);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // QFile::permissions also reports flags for the current user, so the result is masked to
    // owner, group and others before comparing.
    const auto mode = [&] {
        return QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    };
    // The start, before the login window and anything that reads a setting.
    ASSERT_TRUE(startup::programStart().databaseReady);
    EXPECT_EQ(mode(), ownerOnly);
    // Opened up again so that the next check tests the IniFile constructor and not what
    // programStart left behind.
    QFile::setPermissions(path, everyone);
    {
        IniFile ini;
        EXPECT_EQ(mode(), ownerOnly);
        // Loosened while the object is open, so the write itself has to restore the mode.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        ini.writeString("Pay", "WxMchId", "1900000109");
        ini.sync();
        EXPECT_EQ(mode(), ownerOnly);
    }
    QFile::remove(path);
    {
        IniFile ini; // a new file, written when the object goes
        ini.writeString("Sys", "wxsk", "1");
    }
    EXPECT_EQ(mode(), ownerOnly);
}
