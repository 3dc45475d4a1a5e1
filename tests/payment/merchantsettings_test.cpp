// The merchant settings dialog and the keys it keeps in [Sys].
#include "payment/Uskpz.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "ui_Uskpz.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"

#include <QFile>
#include <QTest>

class MerchantSettingsTest : public ProgramFolderTest {
protected:
    void TearDown() override
    {
        instances::reset();
        ProgramFolderTest::TearDown();
    }
    // Shows the dialog and works it with `script`.
    void open(const std::function<void(const Ui::Tfrmskpz &)> &script)
    {
        ui->dialogs["Tfrmskpz"] = [&](QDialog &d) {
            script(static_cast<Tfrmskpz &>(d).form());
            return d.result();
        };
        ui::runModal(Tfrmskpz::instance());
    }
    QStringList storedKeys() const
    {
        QSettings s(file("filename.ini"), QSettings::IniFormat);
        s.beginGroup("Sys");
        return s.childKeys();
    }
};

TEST_F(MerchantSettingsTest, AFirstSaveWritesEveryKeyAndLaterOnlyWhatChanged)
{
    open([](const Ui::Tfrmskpz &f) { QTest::mouseClick(f.btn1, Qt::LeftButton); });
    EXPECT_EQ(storedKeys(), QStringList({"ckyyts", "wxsk", "zfbid", "zfbsk"}));

    {
        // Someone else's edit of a key this save leaves alone survives it.
        IniFile ini;
        ini.writeString("Sys", "wxsk", "from elsewhere");
        ini.sync();
    }
    open([](const Ui::Tfrmskpz &f) {
        EXPECT_EQ(f.edtMchID->text(), "from elsewhere");
        f.edtMchID->setText("1900000110");
        f.ckyyts->setChecked(true);
        f.EDZFBtoken->setText("  token-1  ");
        QTest::mouseClick(f.btn1, Qt::LeftButton);
    });
    IniFile ini;
    EXPECT_EQ(ini.readString("Sys", "wxsk"), "1900000110");
    EXPECT_EQ(ini.readString("Sys", "zfbsk"), "token-1");
    EXPECT_TRUE(ini.readBool("Sys", "ckyyts", false));
    EXPECT_EQ(ini.readString("Sys", "zfbid"), "");
    // The form's limit, counted in characters.
    EXPECT_EQ(textlimit::limitOf(Tfrmskpz::instance().form().edtMchID), 20);
}

TEST_F(MerchantSettingsTest, OnlyTheChangedBoxIsWrittenAndCancellingWritesNothing)
{
    {
        IniFile ini;
        ini.writeString("Sys", "top1", "小铺");
        ini.sync();
    }
    open([](const Ui::Tfrmskpz &f) {
        f.ckyyts->setChecked(true);
        QTest::mouseClick(f.btn1, Qt::LeftButton);
    });
    EXPECT_EQ(storedKeys(), QStringList({"ckyyts", "top1"}));

    open([](const Ui::Tfrmskpz &f) {
        f.edzfbid->setText("store-9");
        f.edtMchID->setText("typed");
        QTest::mouseClick(f.btn2, Qt::LeftButton);
    });
    EXPECT_EQ(storedKeys(), QStringList({"ckyyts", "top1"}));
    // Shown again: what a stored key holds, and the typed text where nothing is stored yet.
    open([](const Ui::Tfrmskpz &f) {
        EXPECT_EQ(f.edzfbid->text(), "store-9");
        EXPECT_TRUE(f.ckyyts->isChecked());
    });
}
