/*
 * Checks the two settings dialogs, for printers and for the shop's details, through what they
 * store in filename.ini. A test opens a dialog with show(), works its widgets inside, saves or
 * leaves, and reads the file back with sysKeys(). Both dialogs are single objects that the fixture
 * resets around a test; within a test the same object is shown repeatedly and must pick up what
 * the file holds by then. Where a test needs a complete file, it makes one with a first save.
 */
#include "core/UGssz.h"
#include "core/Udysz.h"
#include "ui_UGssz.h"
#include "ui_Udysz.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "support/paste.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <functional>

class PrintSettingsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // FrmDysz() and FrmGSSZ() hand out one object each; the reset gives a test a dialog that
        // has not been shown yet, as the first test needs for its defaults.
        TFrmDysz::resetInstance();
        TFrmGSSZ::resetInstance();
    }
    void TearDown() override
    {
        TFrmDysz::resetInstance();
        TFrmGSSZ::resetInstance();
        ProgramFolderTest::TearDown();
    }

    // Shows the dialog as the program does; `work` uses its widgets and saves or cancels.
    template <typename D>
    void show(D &dialog, std::function<void(D &)> work)
    {
        // The handler refers to work and dialog, which end with this call, so a dialog must be
        // shown again through show(), which registers a new handler first.
        ui->dialogs[dialog.objectName()] = [&](QDialog &) {
            work(dialog);
            return dialog.result();
        };
        ui::runModal(dialog);
    }

    QMap<QString, QString> sysKeys() const
    {
        // Values come back as text, so a stored false and a stored 0 differ, which the test of
        // unchanged keys relies on.
        QSettings s(file(QStringLiteral("filename.ini")), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("Sys"));
        QMap<QString, QString> out;
        for (const QString &k : s.childKeys())
            out.insert(k, s.value(k).toString());
        return out;
    }
};

TEST_F(PrintSettingsTest, FirstShowOffersTheDefaultsAndSavesEveryKey)
{
    TFrmDysz &d = FrmDysz();
    // Before the first show the checkout reads these as its defaults.
    EXPECT_EQ(d.form().comdyfs->currentText(), QString());
    EXPECT_EQ(d.form().GXJK->currentText(), QString());
    EXPECT_EQ(d.form().DZCBZW->text(), QStringLiteral("SP"));
    EXPECT_EQ(d.form().DZCzljeend->value(), 13);

    show<TFrmDysz>(d, [](TFrmDysz &d) {
        EXPECT_EQ(d.form().comdyfs->currentText(), QStringLiteral("普通打印机（可设计）"));
        // isHidden tells whether the widget itself was hidden and does not depend on the dialog
        // being on the screen, as isVisible would.
        EXPECT_TRUE(d.form().PLXPSZ->isHidden());
        EXPECT_FALSE(d.form().plptdy->isHidden());
        EXPECT_EQ(d.form().CBQXLJFS->currentText(), QStringLiteral("钱箱连接在RS-232接口"));
        EXPECT_EQ(d.form().eddysl->text(), QStringLiteral("1"));
        EXPECT_EQ(d.form().Com_jk->currentText(), QStringLiteral("并口1 LPT1"));
        EXPECT_EQ(d.form().Com_jk->count(), 4);
        EXPECT_EQ(d.form().QXJK->currentText(), QStringLiteral("LPT1"));
        EXPECT_EQ(d.form().QXBTL->value(), 9600);

        // Choosing the serial button refills the port list, so index 2 is then COM3. The file
        // keeps the button as its id, 1, in topdj10 and the port in topdj11 without the text in
        // front, COM3.
        d.form().rbjkItems->button(1)->click();
        EXPECT_EQ(d.form().Com_jk->itemText(0), QStringLiteral("串口1 COM1"));
        d.form().Com_jk->setCurrentIndex(2);
        d.form().edtopdj1->setText(QStringLiteral("小铺"));
        QTest::keyClick(d.form().edtopdj1, Qt::Key_Return); // Enter saves from any field
    });
    const auto keys = sysKeys();
    EXPECT_EQ(keys.size(), 31);
    EXPECT_EQ(keys.value(QStringLiteral("topdj10")), QStringLiteral("1"));
    EXPECT_EQ(keys.value(QStringLiteral("topdj11")), QStringLiteral("COM3"));
    EXPECT_EQ(keys.value(QStringLiteral("topdyfs")), QStringLiteral("普通打印机（可设计）"));
    EXPECT_EQ(keys.value(QStringLiteral("QXBTL")), QStringLiteral("9600"));
    EXPECT_EQ(keys.value(QStringLiteral("RBDZC")), QStringLiteral("0"));
    EXPECT_EQ(keys.value(QStringLiteral("top1")), QStringLiteral("小铺"));

    // The next show finds the serial port again.
    show<TFrmDysz>(d, [](TFrmDysz &d) {
        EXPECT_EQ(d.form().rbjkItems->checkedId(), 1);
        EXPECT_EQ(d.form().Com_jk->currentText(), QStringLiteral("串口3 COM3"));
        d.form().rbjkItems->button(2)->click();
        d.form().SBOK->click();
    });
    EXPECT_EQ(sysKeys().value(QStringLiteral("topdj11")), QStringLiteral("驱动打印"));
}

TEST_F(PrintSettingsTest, OnlyTheChangedCopiesAreWrittenAndTheFieldTakesOnlyOneToNine)
{
    TFrmDysz &d = FrmDysz();
    show<TFrmDysz>(d, [](TFrmDysz &d) { d.form().SBOK->click(); });
    // Stored spellings that a rewrite would change show which keys were written.
    {
        QSettings s(file(QStringLiteral("filename.ini")), QSettings::IniFormat);
        // A first save writes RBDZC as 0, so false left standing means the save did not touch the
        // key.
        s.setValue(QStringLiteral("Sys/RBDZC"), QStringLiteral("false"));
        s.setValue(QStringLiteral("Sys/topdj5"), QStringLiteral("false"));
        s.setValue(QStringLiteral("Sys/DZCBZW"), QStringLiteral("SP"));
    }
    const auto before = sysKeys();

    show<TFrmDysz>(d, [](TFrmDysz &d) {
        d.form().eddysl->setFocus();
        // Puts the cursor behind the 1 with nothing selected, so the keys do not simply replace a
        // selection.
        d.form().eddysl->end(false);
        QTest::keyClick(d.form().eddysl, Qt::Key_0);
        QTest::keyClick(d.form().eddysl, Qt::Key_Backspace);
        QTest::keyClick(d.form().eddysl, Qt::Key_A);
        EXPECT_EQ(d.form().eddysl->text(), QStringLiteral("1"));
        d.form().eddysl->selectAll();
        QTest::keyClick(d.form().eddysl, Qt::Key_2);
        EXPECT_EQ(d.form().eddysl->text(), QStringLiteral("2"));
        d.form().SBOK->click();
    });
    auto after = sysKeys();
    EXPECT_EQ(after.value(QStringLiteral("topdysl")), QStringLiteral("2"));
    // Puts the one expected change back to its old value, so the comparison shows that no other
    // key was added, lost or rewritten.
    after.insert(QStringLiteral("topdysl"), before.value(QStringLiteral("topdysl")));
    EXPECT_EQ(after, before);

    // Esc closes without writing.
    show<TFrmDysz>(d, [](TFrmDysz &d) {
        d.form().edtop1->setText(QStringLiteral("欢迎光临"));
        QTest::keyClick(d.form().edtop1, Qt::Key_Escape);
    });
    EXPECT_EQ(sysKeys().value(QStringLiteral("topdj1")), QString());
}

TEST_F(PrintSettingsTest, ShopInformationWritesItsThreeKeys)
{
    TFrmGSSZ &g = FrmGSSZ();
    show<TFrmGSSZ>(g, [](TFrmGSSZ &g) {
        g.form().edtop1->setText(QStringLiteral("小铺"));
        g.form().btn1->click();
    });
    auto keys = sysKeys();
    EXPECT_EQ(keys.size(), 3); // a new file gets all three
    EXPECT_EQ(keys.value(QStringLiteral("top1")), QStringLiteral("小铺"));

    // With top3 gone from the file, its field is empty at the next show; saving a change to top2
    // must not bring the key back.
    IniFile().deleteKey(QStringLiteral("Sys"), QStringLiteral("top3"));
    show<TFrmGSSZ>(g, [](TFrmGSSZ &g) {
        EXPECT_EQ(g.form().edtop1->text(), QStringLiteral("小铺"));
        g.form().edtop2->setText(QStringLiteral("88886666"));
        g.form().btn1->click();
    });
    keys = sysKeys();
    EXPECT_EQ(keys.value(QStringLiteral("top2")), QStringLiteral("88886666"));
    EXPECT_FALSE(keys.contains(QStringLiteral("top3"))); // unchanged and empty: not written

    show<TFrmGSSZ>(g, [](TFrmGSSZ &g) {
        g.form().edtop1->setText(QStringLiteral("别家"));
        g.form().spSkinButton11->click();
    });
    EXPECT_EQ(sysKeys().value(QStringLiteral("top1")), QStringLiteral("小铺"));
}

// The copies are what a printer sensibly prints, 1 to 99: a paste beyond two digits is
// refused at once and anything else outside the bound at the save, with the field's message;
// a count stored beyond the bound is shown as stored and must be mended before a save.
TEST_F(PrintSettingsTest, TheCopiesAreAWholeNumberFromOneTo99)
{
    const QString refusal = QStringLiteral("打印份数请输入1至99之间的整数！");
    TFrmDysz &d = FrmDysz();
    show<TFrmDysz>(d, [](TFrmDysz &d) { d.form().SBOK->click(); });

    // Two checks are told apart: the box refuses a paste that is too long or not digits, and the
    // save refuses what the box took but is not 1 to 99, such as 0, 00 and an empty field.
    const struct {
        const char *pasted;
        bool taken;   // the box takes the paste
        bool saved;   // the save writes it
    } cases[] = {
        {"9999999999999", false, false}, {"999999999", false, false}, {"100", false, false},
        {"12a", false, false},           {"-1", false, false},        {"1a", false, false},
        {"0", true, false},              {"00", true, false},         {"", true, false},
        {"10", true, true},              {"99", true, true},          {"7", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        ui->clear();
        // The value moves on with the cases: after 10 is saved, the 99 case starts from 10.
        const QString before = sysKeys().value(QStringLiteral("topdysl"));
        // Proves that the handler ran; the checks inside it would otherwise be skipped unseen.
        bool shown = false;
        show<TFrmDysz>(d, [&](TFrmDysz &d) {
            shown = true;
            QLineEdit *copies = d.form().eddysl;
            if (*c.pasted)
                pasteInto(copies, QString::fromLatin1(c.pasted));
            else
                copies->clear();
            // A refused paste leaves the old text whole: 12a does not turn into 12.
            EXPECT_EQ(copies->text(), c.taken ? QString::fromLatin1(c.pasted) : before);
            EXPECT_EQ(ui->messages(), c.taken ? QStringList() : QStringList{refusal});
            ui->clear();
            // After a refused paste the box still holds the old valid count, so this save goes
            // through without a message.
            d.form().SBOK->click();
            EXPECT_EQ(ui->messages(), c.taken && !c.saved ? QStringList{refusal} : QStringList());
            if (c.taken && !c.saved) {
                // The refused save leaves the dialog open with the focus in the copies field, and
                // Esc is needed to close it.
                EXPECT_EQ(d.focusWidget(), copies);
                QTest::keyClick(d.form().edtop1, Qt::Key_Escape);
            }
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(sysKeys().value(QStringLiteral("topdysl")), c.saved ? QString::fromLatin1(c.pasted) : before);
    }

    // A paste over a count stored beyond the box is refused and told like any other; Enter
    // then refuses the stored count and writes nothing.
    {
        // The braces matter: QSettings writes its changes to the file at the latest when it is
        // destroyed, which must come before the bytes are read and the dialog is shown.
        QSettings s(file(QStringLiteral("filename.ini")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Sys/topdysl"), QStringLiteral("150"));
    }
    const QByteArray settings = fileBytes(QStringLiteral("filename.ini"));
    ui->clear();
    bool shown = false;
    show<TFrmDysz>(d, [&](TFrmDysz &d) {
        shown = true;
        QLineEdit *copies = d.form().eddysl;
        EXPECT_EQ(copies->text(), QStringLiteral("150"));
        pasteInto(copies, QStringLiteral("100"));
        EXPECT_EQ(copies->text(), QStringLiteral("150"));
        EXPECT_EQ(ui->messages(), QStringList{refusal});
        // The first refusal was for the paste, this second one is for the stored 150 that still
        // stands in the box.
        QTest::keyClick(copies, Qt::Key_Return);
        EXPECT_EQ(ui->messages(), (QStringList{refusal, refusal}));
        QTest::keyClick(copies, Qt::Key_Escape);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(fileBytes(QStringLiteral("filename.ini")), settings);

    // A count stored beyond the bound (an older file) is shown whole; the save names the field
    // and writes nothing until the count is mended.
    {
        QSettings s(file(QStringLiteral("filename.ini")), QSettings::IniFormat);
        s.setValue(QStringLiteral("Sys/topdysl"), QStringLiteral("999999999"));
        s.setValue(QStringLiteral("Sys/topdj1"), QString());
    }
    ui->clear();
    show<TFrmDysz>(d, [&](TFrmDysz &d) {
        EXPECT_EQ(d.form().eddysl->text(), QStringLiteral("999999999"));
        // A second field is changed along with the bad count to show that a refused save writes
        // nothing at all; once the count is 3, both go to the file.
        d.form().edtop1->setText(QStringLiteral("欢迎光临"));
        d.form().SBOK->click();
        EXPECT_EQ(ui->messages(), QStringList{refusal});
        EXPECT_EQ(sysKeys().value(QStringLiteral("topdj1")), QString());
        d.form().eddysl->selectAll();
        QTest::keyClick(d.form().eddysl, Qt::Key_3);
        d.form().SBOK->click();
    });
    EXPECT_EQ(sysKeys().value(QStringLiteral("topdysl")), QStringLiteral("3"));
    EXPECT_EQ(sysKeys().value(QStringLiteral("topdj1")), QStringLiteral("欢迎光临"));
}
