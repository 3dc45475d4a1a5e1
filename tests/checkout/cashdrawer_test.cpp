#include "checkout/cashdrawer.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "support/pty.h"

#include <QFile>

namespace {

const QByteArray parallelKick("\x1b\x70\x00\x3c\xff", 5);
const QByteArray serialKick("\x1b\x70\x00\x19\xff", 5);
const QByteArray standFirst("\x00\x00\x01\x01", 4);
const QByteArray standSecond("\x01\x01\x00\x00", 4);

class DrawerTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(com2.isValid() && com3.isValid());
        writeSetting("Ports", "COM2", com2.path());
        writeSetting("Ports", "COM3", com3.path());
        writeSetting("Ports", "LPT2", file("lpt2"));
        writeSetting("Ports", "LPT1", file("lpt1"));
    }
    void TearDown() override
    {
        serialport::com_rest();
        ProgramFolderTest::TearDown();
    }
    PseudoTerminal com2, com3;
};

}

TEST_F(DrawerTest, CheckoutDrawerGoesThroughThePrintersPortOrItsOwnLine)
{
    writeSetting("Sys", "topdj11", "LPT2");
    EXPECT_TRUE(cashdrawer::OpenCashDrawer());
    EXPECT_EQ(fileBytes("lpt2"), parallelKick);

    writeSetting("Sys", "topdj11", "COM3");
    EXPECT_TRUE(cashdrawer::OpenCashDrawer());
    EXPECT_EQ(com3.readAll(), serialKick);
    EXPECT_FALSE(serialport::isOpen()); // the job was ended

    // A printer the system drives cannot pass the pulse: the drawer on its own line, its two
    // parts 100 ms apart on the clock.
    writeSetting("Sys", "topdj11", "驱动打印");
    writeSetting("Sys", "QXJK", "COM2");
    QList<int> pauses;
    QByteArray beforePause;
    Clock::setSleeper([&](int ms) {
        pauses << ms;
        beforePause = com2.readAll();
        Clock::setNow(Clock::now().addMSecs(ms));
    });
    const QDateTime start = Clock::now();
    EXPECT_TRUE(cashdrawer::OpenCashDrawer());
    EXPECT_EQ(pauses, QList<int>{100});
    EXPECT_EQ(beforePause, standFirst);
    EXPECT_EQ(com2.readAll(), standSecond);
    EXPECT_EQ(start.msecsTo(Clock::now()), 100);
    EXPECT_TRUE(ui->shown.isEmpty());
}

TEST_F(DrawerTest, ConsumptionWindowDrawerFollowsTheConnectionSetting)
{
    writeSetting("Sys", "QXJK", "COM2");
    writeSetting("Sys", "topdj11", "COM3");
    // Unset: through the receipt printer.
    EXPECT_TRUE(cashdrawer::OpenCashDrawer(cashdrawer::Owner::ConsumptionWindow));
    EXPECT_EQ(com3.readAll(), serialKick);
    // "…LPT口或COM口" holds "LPT": through the receipt printer as well.
    writeSetting("Sys", "QXLJFS", "钱箱连接LPT口或COM口");
    writeSetting("Sys", "topdj11", "LPT1");
    EXPECT_TRUE(cashdrawer::OpenCashDrawer(cashdrawer::Owner::ConsumptionWindow));
    EXPECT_EQ(fileBytes("lpt1"), parallelKick);
    // The drawer on its own serial line.
    writeSetting("Sys", "QXLJFS", "钱箱连接在RS-232接口");
    EXPECT_TRUE(cashdrawer::OpenCashDrawer(cashdrawer::Owner::ConsumptionWindow));
    EXPECT_EQ(com2.readAll(), standFirst + standSecond);
    // A printer on USB driven by the system: nothing is sent and nothing is said.
    writeSetting("Sys", "QXLJFS", "钱箱连接在USB口打印机上");
    writeSetting("Sys", "topdj11", "驱动打印");
    EXPECT_TRUE(cashdrawer::OpenCashDrawer(cashdrawer::Owner::ConsumptionWindow));
    EXPECT_TRUE(com2.readAll().isEmpty());
    EXPECT_TRUE(com3.readAll().isEmpty());
    EXPECT_TRUE(ui->shown.isEmpty());
}

TEST_F(DrawerTest, APortThatFailsIsToldAndTheCallerGoesOn)
{
    writeSetting("Ports", "COM1", file("no-such-tty"));
    writeSetting("Sys", "topdj11", "COM1");
    EXPECT_FALSE(cashdrawer::OpenCashDrawer());
    writeSetting("Ports", "LPT1", file("no-folder/lpt1"));
    writeSetting("Sys", "topdj11", "LPT1");
    EXPECT_FALSE(cashdrawer::OpenCashDrawer());
    EXPECT_EQ(ui->texts(), QStringList(2, "钱箱打开失败，请检查钱箱连接！"));
    EXPECT_EQ(ui->icons(), QStringList(2, "error"));
    EXPECT_FALSE(serialport::isOpen());

    // A drawer port that is no COM1..COM4 gets no com_init: its bytes go where sends without
    // a job go, the customer display's port, and nothing is reported.
    ui->clear();
    writeSetting("Sys", "topdj11", "驱动打印");
    writeSetting("Sys", "QXJK", "LPT1");
    writeSetting("Sys", "GXJK", "COM3");
    EXPECT_TRUE(cashdrawer::OpenCashDrawer());
    EXPECT_EQ(com3.readAll(), standFirst + standSecond);
    EXPECT_TRUE(ui->shown.isEmpty());
}

TEST_F(DrawerTest, CustomerDisplayGetsTheLampAndTheAmountAndNothingElse)
{
    customerdisplay::DisplaySetLamp("COM2", "1");
    customerdisplay::DisplayShowAmount("COM2", "12.5");
    EXPECT_EQ(com2.readAll(), QByteArray("\x1b\x73\x31\x1b\x51\x41" "12.5\x0d"));
    EXPECT_THROW(customerdisplay::DisplaySetLamp("", "1"), AppError);

    // The checkout's output: off unless topdj8, then to GXJK; a failure stops the caller.
    EXPECT_TRUE(customerdisplay::ShowOnDisplay("2", "99"));
    EXPECT_TRUE(com2.readAll().isEmpty());
    writeSetting("Sys", "topdj8", "1");
    writeSetting("Sys", "GXJK", "COM2");
    EXPECT_TRUE(customerdisplay::ShowOnDisplay("2", "99"));
    EXPECT_EQ(com2.readAll(), QByteArray("\x1b\x73\x32\x1b\x51\x41" "99\x0d"));
    writeSetting("Ports", "COM2", file("no-folder/x"));
    EXPECT_FALSE(customerdisplay::ShowOnDisplay("1", "3"));
    EXPECT_EQ(ui->lastText(), "顾客显示屏连接失败，请检查顾客显示屏连接！");

    // The payment dialog's change goes out through the serial layer to the display port.
    writeSetting("Sys", "GXJK", "COM3");
    customerdisplay::ShowChange(" 5.00 ");
    EXPECT_EQ(com3.readAll(), QByteArray("\x1b\x73\x35\x1b\x51\x41" "5.00\x0d"));
}
