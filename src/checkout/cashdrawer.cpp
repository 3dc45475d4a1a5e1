/*
 * Sends byte sequences to the cash drawer and the customer display over the ports named in the
 * settings. OpenCashDrawer picks between the receipt printer's port and the drawer's own line;
 * parallel output is written to the port as a file, serial output goes through serialJob. Failures
 * below travel as exceptions up to OpenCashDrawer and ShowOnDisplay, which log the reason, show
 * the operator a fixed message and return false. ShowChange reports nothing.
 */
#include "checkout/cashdrawer.h"

#include "checkout/receipttext.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "widgets/uiservices.h"

#include <cstdio>

namespace {

const QString Sys = QStringLiteral("Sys");

// A serial job: com_init when the text names COM1..COM4 (an opening failure is an error),
// the sends, com_rest. With any other text there is no com_init and the sends go where the
// serial layer sends without a job.
void serialJob(const QString &port, std::initializer_list<QByteArray> parts, bool pauseBetween = false)
{
    if (const int n = serialport::comNumber(port)) {
        QString why;
        if (!serialport::com_init(n, 9600, &why))
            throw AppError(why);
    }
    bool first = true;
    for (const QByteArray &part : parts) {
        // The pause falls between parts and not before the first, so the two standalone parts wait
        // once, for 100 ms.
        if (!first && pauseBetween)
            Clock::sleep(cashdrawer::StandalonePauseMs);
        first = false;
        // A refused send is an error only while a port is open; without a job it is ignored. The
        // job is ended before the throw so that the port is not left open.
        if (!serialport::com_send(part) && serialport::isOpen()) {
            serialport::com_rest();
            throw AppError(QStringLiteral("%1 did not take the bytes").arg(port));
        }
    }
    serialport::com_rest();
}

// Through the receipt printer: true when the printer's port is LPT or COM.
bool kickThroughPrinter(const IniFile &ini)
{
    const QString p = ini.readString(Sys, QStringLiteral("topdj11"), QStringLiteral("LPT1"));
    // Both tests are case-sensitive and look anywhere in the text, so "lpt1" matches neither and
    // the function returns false.
    if (p.contains(QLatin1String("LPT"))) {
        QString port = ini.readString(Sys, QStringLiteral("topdj11"), QStringLiteral("LPT1"));
        if (port.isEmpty())
            port = QStringLiteral("LPT1");
        serialport::writePortFile(port, cashdrawer::ParallelPrinterKick);
        return true;
    }
    if (p.contains(QLatin1String("COM"))) {
        serialJob(ini.readString(Sys, QStringLiteral("topdj11"), QStringLiteral("COM1")), {cashdrawer::SerialPrinterKick});
        return true;
    }
    return false;
}

void kickStandalone(const IniFile &ini)
{
    serialJob(ini.readString(Sys, QStringLiteral("qxjk"), QStringLiteral("COM1")),
              {cashdrawer::StandaloneFirst, cashdrawer::StandaloneSecond}, true);
}

}

QString cashdrawer::failureText() { return QStringLiteral("钱箱打开失败，请检查钱箱连接！"); }

bool cashdrawer::OpenCashDrawer(Owner owner, QWidget *parent)
{
    try {
        const IniFile ini;
        if (owner == Owner::Checkout) {
            // The drawer's own line is tried only when the printer port is neither LPT nor COM. A
            // printer port that fails throws and does not fall through to it.
            if (!kickThroughPrinter(ini))
                kickStandalone(ini);
        } else {
            const QString m = ini.readString(Sys, QStringLiteral("QXLJFS"), QStringLiteral("连接在打印机上"));
            if (m.contains(QStringLiteral("打印机")) || m.contains(QLatin1String("LPT")))
                kickThroughPrinter(ini);
            else
                kickStandalone(ini);
        }
        // True means that no step threw, not that the drawer is known to have opened.
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cash drawer: %s\n", e.what());
        ui::showError(failureText(), QString(), parent);
        return false;
    }
}

QString customerdisplay::failureText() { return QStringLiteral("顾客显示屏连接失败，请检查顾客显示屏连接！"); }

void customerdisplay::DisplaySetLamp(const QString &port, const QString &lamp)
{
    serialport::writePortFile(port, QByteArray("\x1b\x73", 2) + receipttext::gbk(lamp));
}

void customerdisplay::DisplayShowAmount(const QString &port, const QString &amount)
{
    // An amount of "12.50" goes out as 1B 51 41, then 31 32 2E 35 30, then 0D.
    serialport::writePortFile(port, QByteArray("\x1b\x51\x41", 3) + receipttext::gbk(amount) + QByteArray("\x0d", 1));
}

bool customerdisplay::ShowOnDisplay(const QString &lamp, const QString &amount, QWidget *parent)
{
    const IniFile ini;
    if (!ini.readBool(Sys, QStringLiteral("topdj8"), false))
        return true;
    const QString port = ini.readString(Sys, QStringLiteral("GXJK"));
    try {
        // The lamp goes first; if that write throws, the amount is not sent.
        DisplaySetLamp(port, lamp);
        DisplayShowAmount(port, amount);
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "customer display: %s\n", e.what());
        ui::showMessage(failureText(), QString(), parent);
        return false;
    }
}

void customerdisplay::ShowChange(const QString &change)
{
    if (!IniFile().readBool(Sys, QStringLiteral("topdj8"), false))
        return;
    // The results of both sends are ignored, which keeps a missing display from holding up the
    // payment.
    serialport::com_send(QByteArray("\x1b\x73", 2) + QByteArray(ChangeLamp));
    serialport::com_send(QByteArray("\x1b\x51\x41", 3) + receipttext::gbk(change.trimmed()) + QByteArray("\x0d", 1));
}
