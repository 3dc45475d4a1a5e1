/*
 * Sends mass text messages through the window's own fields and buttons, then checks three sides of
 * the result: the requests a local fake gateway received, the texts the operator was shown, and
 * the rows and settings left behind. The fixture prepares the database and gateway settings before
 * it shows the form, because the form works from both. A click on the send button returns after
 * its batches are done, so the tests read fake.calls(), the log and the last message straight
 * afterwards. The closing suite needs no window and calls the rules in massms directly.
 */
#include "core/startup.h"
#include "fakesoap.h"
#include "messaging/UQFDX.h"
#include "messaging/massms.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "platform/smsgateway.h"
#include "support/fixture.h"
#include "ui_UQFDX.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {
const QString Ns = QStringLiteral("urn:test-sdkservice");

// The index is padded to eight digits, so mobile(7) is "13900000007": eleven digits, and a
// different number for each index the tests use.
QString mobile(int i) { return QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')); }
}

class MassSmsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, the database must exist before the
        // DELETE, and the gateway settings are in place before the form is shown.
        ProgramFolderTest::SetUp();
        createDatabase();
        useFakeGateway(fake, Ns);
        // Leaves card '000' alone, so the row counts in a test cover just the members it adds
        // itself.
        db::exec("DELETE FROM HYXX WHERE PeoHYcode <> '000'");
        // w only borrows the window. The instances registry holds it until TearDown resets the
        // registry, so w must not be used after that.
        w = &instances::get<TFrmQFDX>();
        w->FormShow();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window goes while the base fixture's surroundings are still
        // there.
        instances::reset();
        ProgramFolderTest::TearDown();
    }
    const Ui::TFrmQFDX &f() const { return w->form(); }
    // Fills the four fields for a send but leaves the immediate or scheduled choice as it was. The
    // default texts make a complete message, so a test passes only what it wants to vary.
    void compose(const QStringList &numbers, const QString &content = "周末八折", const QString &signature = "小铺")
    {
        f().Edt_Sms_Phone->setPlainText(numbers.join(","));
        f().Edt_Sms_Cont->setPlainText(content);
        f().Edqm->setText(signature);
        f().Edt_SN->setText("0SDK-1");
    }
    // Rows come back in list order, one for each batch, so log()[1] belongs to the second batch.
    QStringList log() const
    {
        QStringList out;
        for (int i = 0; i < f().ListBox_SendSms_Msg->count(); ++i)
            out << f().ListBox_SendSms_Msg->item(i)->text();
        return out;
    }
    static void member(const QString &card, const QString &mobile)
    {
        // The card number doubles as the name; the tests look rows up by card.
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, Peomobil) VALUES (?, ?, ?)", {card, card, mobile});
    }
    // Built together with the fixture, before SetUp runs, because useFakeGateway needs a finished
    // fake to write into the settings. It also outlives TearDown.
    FakeSoapGateway fake{Ns};
    TFrmQFDX *w = nullptr;
};

// 450 numbers split at 200 a batch: 200, 200 and a last one of 50.
TEST_F(MassSmsTest, FourHundredAndFiftyNumbersGoAsThreeBatchesOneSecondApart)
{
    QStringList numbers;
    for (int i = 0; i < 450; ++i)
        numbers << mobile(i);
    compose(numbers);
    const QDateTime start = Clock::now();
    f().Btn_Send_Sms->click();

    const QList<SoapCall> calls = fake.calls();
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(calls.size(), 3);
    for (const SoapCall &c : calls) {
        EXPECT_EQ(c.problem, QString());
        EXPECT_EQ(c.operation, "sendSMS");
        // The signature goes in front of the content inside full-width brackets, and both travel
        // as one text in in3.
        EXPECT_EQ(c.params.value(3).toString(), "【小铺】周末八折");
        EXPECT_EQ(c.params.value(4).toString(), "5");
    }
    // The batches keep the typed order: indexes 0 to 199, 200 to 399, then 400 to 449.
    EXPECT_EQ(calls[0].params[2].toStringList(), numbers.mid(0, 200));
    EXPECT_EQ(calls[1].params[2].toStringList(), numbers.mid(200, 200));
    EXPECT_EQ(calls[2].params[2].toStringList(), numbers.mid(400));
    EXPECT_EQ(start.secsTo(Clock::now()), 3); // a one-second pause after each batch
    ASSERT_EQ(log().size(), 3);
    EXPECT_TRUE(log()[2].startsWith("发送成功 :  " + numbers.mid(400).join(",") + " : "));
    EXPECT_EQ(ui->lastText(), "成功!");
    // Sending also stores the signature in dxzc.
    EXPECT_EQ(db::scalar("SELECT 签名 FROM dxzc").toString(), "小铺");
    EXPECT_EQ(f().Lzt->text(), "    ");
}

// 401 numbers give batches of 200, 200 and 1. The middle one fails, so both a success before it
// and a success after it could wrongly hide the failure.
TEST_F(MassSmsTest, AFailingBatchIsReportedEvenWhenALaterOneGoesThrough)
{
    QStringList numbers;
    for (int i = 0; i < 401; ++i)
        numbers << mobile(i);
    compose(numbers);
    fake.setAnswer([](const SoapCall &c) {
        SoapAnswer a;
        // The second batch starts with mobile(200), which picks it out without counting calls. The
        // other two keep the default answer "1".
        if (c.params.value(2).toStringList().first() == mobile(200))
            a.out = "17";
        return a;
    });
    f().Btn_Send_Sms->click();
    EXPECT_EQ(fake.calls().size(), 3);
    EXPECT_TRUE(log()[1].startsWith("发送失败 :  "));
    EXPECT_TRUE(log()[2].startsWith("发送成功 :  "));
    // The closing message is that of code 17 from the second batch, although the third went
    // through after it.
    EXPECT_EQ(ui->lastText(), "服务器返回:发送信息失败");

    // A fault, or no gateway at all: no success is claimed.
    fake.setAnswer([](const SoapCall &) { return SoapAnswer{200, "bad key", true}; });
    compose({mobile(1)});
    f().Btn_Send_Sms->click();
    EXPECT_EQ(ui->lastText(), "请检查网络连接！");
    IniFile ini;
    ini.writeString("dx", "SdkAddress", "");
    // The ini object is still alive during the next click, so the emptied address is synced
    // explicitly before the window needs it.
    ini.sync();
    // The fake keeps adding to its list through the whole test, so "nothing was sent" means an
    // unchanged count, not zero.
    const int before = int(fake.calls().size());
    f().Btn_Send_Sms->click();
    EXPECT_EQ(ui->lastText(), "短信网关尚未设置：请在 filename.ini 的 [dx] 节填写网关地址、命名空间和密钥。");
    EXPECT_EQ(fake.calls().size(), before);
}

TEST_F(MassSmsTest, AScheduledSendPassesItsFourteenDigitTime)
{
    compose({mobile(1), mobile(2)});
    // Mixes a full-width comma, spaces and trailing empty entries; two numbers must remain.
    f().Edt_Sms_Phone->setPlainText(mobile(1) + "， " + mobile(2) + ", ,");
    f().RGIFgsfs1->click();
    // isVisibleTo asks whether the panel would show if w did, so the check holds even when w
    // itself is not on screen.
    EXPECT_TRUE(f().PLDSFSDX->isVisibleTo(w));
    f().TDate->setDate(QDate(2026, 12, 24));
    f().TTIME->setTime(QTime(9, 30, 0));
    f().Btn_Send_Sms->click();
    ASSERT_EQ(fake.calls().size(), 1);
    const SoapCall c = fake.calls()[0];
    EXPECT_EQ(c.operation, "sendScheduledSMS");
    EXPECT_EQ(c.params.value(2).toStringList(), QStringList({mobile(1), mobile(2)})); // empty numbers dropped
    // 2026-12-24 and 09:30:00 run together without separators. The time stands at in4, where an
    // immediate send has its "5"; the log shows the same moment in readable form.
    EXPECT_EQ(c.params.value(4).toString(), "20261224093000");
    EXPECT_EQ(log().value(0), "发送成功 :  " + mobile(1) + "," + mobile(2) + " :定时发送时间2026-12-24 09:30:00");
}

TEST_F(MassSmsTest, TheChecksComeInTheirOrderAndTheLengthIsCountedInGbkBytes)
{
    // Each case spoils one thing and keeps the other fields good, so the message can come from
    // that check alone. A signature of one blank, or phones of blanks and a comma, count as
    // missing.
    const struct {
        QString content, signature, phones, message;
    } cases[] = {
        {"", "小铺", mobile(1), "请输入要发送的短信内容!"},
        {"x", " ", mobile(1), "请输入签名(公司名称)!"},
        {"x", "小铺", " , ", "请输入要发送短信的手机号!"},
        // A 10-byte signature leaves 988 bytes for the content: 494 Chinese characters.
        {QString(494, QChar(0x4E00)) + "a", "abcdefghij", mobile(1), "短信长度(内容+签名)不能超过500字!"},
    };
    for (const auto &c : cases) {
        f().Edt_Sms_Cont->setPlainText(c.content);
        f().Edqm->setText(c.signature);
        f().Edt_Sms_Phone->setPlainText(c.phones);
        f().Btn_Send_Sms->click();
        EXPECT_EQ(ui->lastText(), c.message);
        EXPECT_EQ(ui->shown.last().caption, startup::programTitle()); // a plain notice
    }
    // A refused send must stop before the gateway: four clicks, no request.
    EXPECT_TRUE(fake.calls().isEmpty());
    // Without the "a" the content falls from 989 bytes to exactly 988, the most this signature
    // leaves. Signature and phone number still stand from the last case.
    f().Edt_Sms_Cont->setPlainText(QString(494, QChar(0x4E00)));
    f().Btn_Send_Sms->click();
    EXPECT_EQ(fake.calls().size(), 1);
    EXPECT_EQ(ui->lastText(), "成功!");
    EXPECT_EQ(ui->shown.last().caption, startup::programTitle());
    // Each full-width bracket is two bytes in GBK, each Latin letter one: 2 + 10 + 2 = 14.
    EXPECT_EQ(massms::gbkLength("【abcdefghij】"), 14);
}

TEST_F(MassSmsTest, TickedRowsCollectWholeNumbersAndDuplicatesApart)
{
    // A1 and A2 share a number on purpose, so the second tick has to land among the duplicates.
    member("A1", "13800000001");
    member("A2", "13800000001");
    member("A3", "138000000012"); // twelve digits: ticked, no number
    w->chooseFilter(0);
    ListGrid &grid = *f().DBKH;
    ASSERT_EQ(grid.rowCount(), 3); // never the walk-in card
    // Looks the row up by card at each click, so the test does not depend on the order of the
    // list.
    const auto row = [&](const char *card) { return grid.rowOf("会员卡号", card); };
    w->DBKHCellClick(row("A1"));
    w->DBKHCellClick(row("A2"));
    w->DBKHCellClick(row("A3"));
    EXPECT_EQ(f().Edt_Sms_Phone->toPlainText(), "13800000001");
    EXPECT_EQ(f().EDCF->toPlainText(), "13800000001");
    // A3 counts as ticked although it gave no number, so all three rows are ticked here and the
    // button offers to clear them.
    EXPECT_EQ(f().btnqbhq->text(), "取消全部");
    EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX WHERE PeoDXTX = 1").toInt(), 3);
    // Unticking A2 takes away the duplicate first; the number itself stays because A1 still needs
    // it.
    w->DBKHCellClick(row("A2"));
    EXPECT_EQ(f().Edt_Sms_Phone->toPlainText(), "13800000001");
    EXPECT_EQ(f().EDCF->toPlainText(), "");

    // A typed number that holds another as a part is left alone.
    f().Edt_Sms_Phone->setPlainText("213800000001,13800000001");
    // 213800000001 contains 13800000001 from its second digit on. Removing by plain text search
    // would damage it, so whole entries are compared.
    w->DBKHCellClick(row("A1"));
    EXPECT_EQ(f().Edt_Sms_Phone->toPlainText(), "213800000001");

    // 全部选中: every listed row in list order, the duplicates apart; 取消全部 clears both.
    f().btnqbhq->setText("全部选中");
    // The caption was set by hand so that this click selects. The second click below clears
    // without another change of caption.
    f().btnqbhq->click();
    EXPECT_EQ(f().Edt_Sms_Phone->toPlainText(), "13800000001");
    EXPECT_EQ(f().EDCF->toPlainText(), "13800000001");
    EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX WHERE PeoDXTX = 0").toInt(), 0);
    f().btnqbhq->click();
    EXPECT_EQ(f().Edt_Sms_Phone->toPlainText(), "");
    EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX WHERE PeoDXTX = 1").toInt(), 0);
}

TEST_F(MassSmsTest, TheFiltersListTheirMembersAndPartners)
{
    // Fixes today at 31 August 2026; the dates of R and L are chosen around it, so the lists do
    // not shift with the real date.
    Clock::setNow(QDateTime(QDate(2026, 8, 31), QTime(9, 0, 0)));
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, Peolastxfrq, PeoHYJRRQ, PeoHYcsrq, PeoHYiscsrq) VALUES "
             "('R', '近期', '2026-07-01', '2026-08-01', '1990-08-31', 1), ('L', '流失', '2026-01-01', '2020-01-01', '1990-03-05', 1)");
    db::exec("INSERT INTO KhGHS (Peocode, Peomobil, Peotype) VALUES ('供A', '13900000001', '2'), ('往B', '13900000002', '3')");
    // Reads the column by its field name, because the member list and the partner list have
    // different columns.
    const auto cards = [&](const char *field) {
        QStringList out;
        for (int r = 0; r < f().DBKH->rowCount(); ++r)
            out << f().DBKH->value(r, field).toString();
        return out;
    };
    w->chooseFilter(1);
    EXPECT_EQ(cards("会员卡号"), QStringList({"R"}));
    w->chooseFilter(2);
    EXPECT_EQ(cards("会员卡号"), QStringList({"L"}));
    w->chooseFilter(3);
    EXPECT_EQ(cards("会员卡号"), QStringList({"R"}));
    w->chooseSub(1);
    // Choosing month 3 reloads the list by itself: L was born on 5 March, R on 31 August.
    f().lstxmonth->setCurrentText("3");
    EXPECT_EQ(cards("会员卡号"), QStringList({"L"}));
    w->chooseFilter(0);
    // The same second choice depends on the filter above it: under filter 3 with month 3 it listed
    // L, under filter 0 it lists R.
    w->chooseSub(1);
    EXPECT_EQ(cards("会员卡号"), QStringList({"R"}));
    w->chooseFilter(4);
    EXPECT_EQ(cards("客户简称"), QStringList({"供A"}));
    w->chooseSub(1);
    EXPECT_EQ(cards("供货商简称"), QStringList({"往B"}));
    w->DBKHCellClick(0);
    EXPECT_EQ(f().Edt_Sms_Phone->toPlainText(), "13900000002");
    // The tick of a partner row is kept in KhGHS, not in the member table.
    EXPECT_EQ(db::scalar("SELECT PeoDXTX FROM KhGHS WHERE Peocode = '往B'").toInt(), 1);
}

TEST_F(MassSmsTest, RegistrationKeepsTheAccountOnlyOnceTheDetailsAreComplete)
{
    db::exec("INSERT INTO dxzc (序列号, 密码, 签名) VALUES ('old', 'oldpw', 'sig')");
    // SetUp already showed the form when dxzc had no such row, so it is shown again to load the
    // account just inserted.
    w->FormShow();
    EXPECT_EQ(f().Edt_SN->text(), "old");
    f().TabAccount->show();
    f().spSkinButton1->click();
    EXPECT_TRUE(f().plxx->isVisibleTo(w));
    // The blanks around the serial number must be gone when it is saved: the row below reads
    // new/newpw.
    f().Edt_SN->setText(" new ");
    f().Edt_SN_PWD->setText("newpw");
    f().Btn_Reg->click();
    EXPECT_EQ(ui->lastText(), "请填写企业名称");
    // An incomplete form leaves the stored account untouched and sends nothing.
    EXPECT_EQ(db::scalar("SELECT 序列号 FROM dxzc").toString(), "old");
    EXPECT_TRUE(fake.calls().isEmpty());

    f().Edt_EntName->setText("小铺");
    f().Edt_LinkName->setText("张三");
    f().Edt_LinkPhone->setText("010-1");
    f().Edt_LinkMobile->setText("13800000001");
    f().Edt_Email->setText("a@b.c");
    f().Edt_Address->setText("北京");
    f().Btn_Reg->click();
    EXPECT_EQ(ui->lastText(), "成功!");
    EXPECT_FALSE(f().plxx->isVisibleTo(w));
    // Registering replaces the old account; a second row would make the count 2.
    EXPECT_EQ(db::scalar("SELECT count(*) FROM dxzc").toInt(), 1);
    EXPECT_EQ(db::scalar("SELECT 序列号 || '/' || 密码 FROM dxzc").toString(), "new/newpw");
    EXPECT_EQ(IniFile().readString("dx", "Edt_PostCode"), "100000");
    ASSERT_EQ(fake.calls().size(), 2);
    // No postcode is typed in this test, yet 100000 is both saved and sent as in9 of the second
    // request.
    EXPECT_EQ(fake.calls()[1].params.value(9).toString(), "100000");

    // Balance, release, and the hidden release through the service client.
    fake.setAnswer([](const SoapCall &c) { return SoapAnswer{200, c.operation == "getBalance" ? "88.8" : "22"}; });
    f().Btn_Balance->click();
    EXPECT_EQ(ui->lastText(), "88.8 元");
    EXPECT_EQ(ui->shown.last().caption, "提示");
    f().btzx->click();
    EXPECT_EQ(ui->lastText(), "服务器返回:注销失败");
    EXPECT_EQ(ui->shown.last().caption, startup::programTitle()); // the gateway's result
    f().Btn_UnReg->click();
    EXPECT_EQ(fake.calls().last().operation, "logout");
    // This path sends the serial number "new" without its first character.
    EXPECT_EQ(fake.calls().last().params, QVariantList({"ew", "test-key"}));
}

TEST_F(MassSmsTest, ThePhoneListGivesNoCopyAndTheContentJoinsTheCommonTexts)
{
    // The clipboard starts with a known text, so a copy that got through would show as a change.
    QApplication::clipboard()->setText("before");
    f().Edt_Sms_Phone->setPlainText("13800000001");
    f().Edt_Sms_Phone->selectAll();
    QTest::keyClick(f().Edt_Sms_Phone, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    f().Edt_Sms_Cont->setPlainText("  店庆八折  ");
    f().cButton_in->click();
    EXPECT_EQ(ui->lastText(), "增加成功！");
    // The content is saved without its outer blanks.
    EXPECT_EQ(db::scalar("SELECT count(*) FROM cydx WHERE 短信内容 = '店庆八折'").toInt(), 1);
    f().Edt_Sms_Cont->setPlainText(QString(300, QChar(0x4E00)));
    f().cButton_in->click();
    EXPECT_EQ(ui->lastText(), "常用短信不能超过255个字！");
}

TEST(MassSmsRules, EveryCodeHasItsMessage)
{
    EXPECT_EQ(massms::resultText(1), "成功!");
    EXPECT_EQ(massms::resultText(21), "服务器返回:审核失败");
    EXPECT_EQ(massms::resultText(113), "定时时间为空或格式不正确");
    EXPECT_EQ(massms::resultText(-1), "加载 EUCPComm.DLL 动态库失败");
    // A code without a text of its own falls back to a general message that carries the number.
    EXPECT_EQ(massms::resultText(5), "其它错误值: 5");
    // Full-width comma, blank and comma all separate, and empty pieces are dropped.
    EXPECT_EQ(massms::splitNumbers("1，2 3,,4,"), QStringList({"1", "2", "3", "4"}));

    // The phone list shows ten numbers a line and reads back as the same numbers.
    massms::PhoneLists lists;
    QStringList numbers;
    for (int i = 0; i < 12; ++i) {
        numbers << mobile(i);
        // The leading blank must not become part of the number, or the comparison with numbers
        // below would fail.
        lists.collect(" " + mobile(i));
    }
    // A number collected a second time goes to the duplicates and leaves the phone list as it is.
    lists.collect(mobile(3));
    // Twelve numbers at ten a line make two lines, hence one line break.
    EXPECT_EQ(lists.phonesText().count(",\n"), 1);
    EXPECT_TRUE(lists.phonesText().startsWith(mobile(0) + ", " + mobile(1) + ", "));
    EXPECT_EQ(massms::splitNumbers(lists.phonesText()), numbers);
    EXPECT_EQ(lists.duplicatesText(), mobile(3));
}
