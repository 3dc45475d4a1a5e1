/*
 * Drives the port functions against pseudo terminals and plain files in place of real devices. A
 * port name is turned into a device path, which the Ports section of the settings can override. A
 * job then runs from com_init through com_send to com_rest, while writePortFile writes straight to
 * a path without a job. The open job is state shared by the free functions, so the order of calls
 * decides where com_send delivers.
 */
#include "platform/errors.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "support/pty.h"

#include <QFile>

namespace {

class SerialPortTest : public ProgramFolderTest {
protected:
    // The job lives outside the fixture, so one left open by a test that stopped at an ASSERT
    // would carry over into the next. It is closed before the base class tears down.
    void TearDown() override
    {
        serialport::com_rest();
        ProgramFolderTest::TearDown();
    }
    // Answers "<missing>" for a file that cannot be opened, so that it is not mistaken for an
    // empty one.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

}

TEST_F(SerialPortTest, PortNamesMapToDevicesExactlyAsStored)
{
    EXPECT_EQ(serialport::devicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serialport::devicePath("COM4"), "/dev/ttyS3");
    EXPECT_EQ(serialport::devicePath("LPT1"), "/dev/usb/lp0");
    EXPECT_EQ(serialport::devicePath("LPT3"), "/dev/usb/lp2");
    writeSetting("Ports", "COM2", "/dev/ttyUSB0");
    writeSetting("ports", "lpt1", file("lpt.out")); // sections and keys are found without regard to case
    EXPECT_EQ(serialport::devicePath("COM2"), "/dev/ttyUSB0");
    EXPECT_EQ(serialport::devicePath("LPT1"), file("lpt.out"));
    // Port names themselves must match exactly, case and spaces included, unlike the setting keys
    // above; a name without a device gives an empty path.
    for (const char *other : {"COM5", "com1", " COM1", "驱动打印", "", "LPT0"})
        EXPECT_TRUE(serialport::devicePath(QString::fromUtf8(other)).isEmpty()) << other;

    EXPECT_EQ(serialport::comNumber("COM3"), 3);
    // Zero stands for "not a COM port" and can be told apart because the numbers start at 1.
    for (const char *other : {"COM5", "com1", "COM1 ", "LPT1", "COM"})
        EXPECT_EQ(serialport::comNumber(QString::fromUtf8(other)), 0) << other;
}

TEST_F(SerialPortTest, AJobSendsEveryByteIncludingZerosToItsPort)
{
    PseudoTerminal printer;
    ASSERT_TRUE(printer.isValid());
    writeSetting("Ports", "COM2", printer.path());

    QString error;
    ASSERT_TRUE(serialport::com_init(2, 9600, &error)) << error.toStdString();
    EXPECT_TRUE(serialport::isOpen());
    // The length is given because the bytes begin with a zero, where a C string would end.
    EXPECT_TRUE(serialport::com_send(QByteArray("\x00\x00\x01\x01", 4)));
    EXPECT_TRUE(serialport::com_send(QByteArray("收银员", -1)));
    serialport::com_rest();
    EXPECT_FALSE(serialport::isOpen());
    EXPECT_EQ(printer.readAll(), QByteArray("\x00\x00\x01\x01", 4) + QByteArray("收银员"));
}

TEST_F(SerialPortTest, APortThatCannotBeOpenedIsReportedAndSendsFallBackToTheDisplay)
{
    writeSetting("Ports", "COM1", file("no/such/device"));
    QString error;
    // The folder does not exist, so opening must fail, and no half-open job may remain.
    EXPECT_FALSE(serialport::com_init(1, 9600, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(serialport::isOpen());
    EXPECT_FALSE(serialport::com_init(7, 9600, &error)); // no such port number

    // Without a job and without a display port the bytes go nowhere, quietly.
    EXPECT_TRUE(serialport::com_send("nowhere"));

    // With the customer display's port set they reach the display.
    PseudoTerminal display;
    ASSERT_TRUE(display.isValid());
    writeSetting("Ports", "COM4", display.path());
    writeSetting("Sys", "GXJK", "COM4");
    // No job is open, so com_send goes to the port named by GXJK.
    EXPECT_TRUE(serialport::com_send(QByteArray("\x1b\x73\x35", 3)));
    serialport::com_rest(); // harmless without a job
    EXPECT_EQ(display.readAll(), QByteArray("\x1b\x73\x35", 3));

    // A display port that cannot be opened is no error to the caller either.
    writeSetting("Ports", "COM4", file("gone"));
    // The caller sees false and no exception; with no display port set at all, the same call gave
    // true.
    EXPECT_FALSE(serialport::com_send("x"));
}

TEST_F(SerialPortTest, APortWrittenAsAFileIsCreatedAnewEachTime)
{
    const QString lpt = file("lpt2.out");
    writeSetting("Ports", "LPT2", lpt);
    serialport::writePortFile("LPT2", "first write, longer");
    serialport::writePortFile("LPT2", QByteArray("\x1b\x70\x00\x3c\xff", 5));
    // The second write is shorter than the first, so a file not emptied beforehand would still end
    // in the old text.
    EXPECT_EQ(read(lpt), QByteArray("\x1b\x70\x00\x3c\xff", 5));

    // Unlike com_send, writePortFile throws: here for a name without a device, below for a path
    // that cannot be created.
    EXPECT_THROW(serialport::writePortFile("LPT9", "x"), AppError);
    writeSetting("Ports", "LPT3", file("missing-folder/lpt3"));
    EXPECT_THROW(serialport::writePortFile("LPT3", "x"), AppError);
}
