// The cash drawer and the customer display at the counter. The drawer opens by a pulse sent
// through the receipt printer (on its parallel or serial port) or straight to a drawer on a
// serial line of its own; the display shows one amount beside an indicator lamp.
#pragma once
#include <QByteArray>
#include <QString>

class QWidget;

namespace cashdrawer {

// ESC p: pulse on drawer pin 2 through a printer on a parallel port, and on a serial port.
inline const QByteArray ParallelPrinterKick = QByteArray("\x1b\x70\x00\x3c\xff", 5);
inline const QByteArray SerialPrinterKick = QByteArray("\x1b\x70\x00\x19\xff", 5);
// A drawer on its own serial line: the first part, a pause, the second part.
inline const QByteArray StandaloneFirst = QByteArray("\x00\x00\x01\x01", 4);
inline const QByteArray StandaloneSecond = QByteArray("\x01\x01\x00\x00", 4);
inline constexpr int StandalonePauseMs = 100;

QString failureText(); // "钱箱打开失败，请检查钱箱连接！"

// Who opens the drawer, which decides the route:
// - Checkout (after a settlement): by the receipt printer's port [Sys] topdj11 (default
//   "LPT1"): an LPT port gets the parallel kick written as a file, a COM port the serial
//   kick as a serial job, anything else ("驱动打印") the drawer on its own line [Sys] QXJK.
// - ConsumptionWindow (after a recharge): by [Sys] QXLJFS (default "连接在打印机上"): a
//   text holding "打印机" or "LPT" goes through the receipt printer as above, except that a
//   printer port that is neither LPT nor COM sends nothing; any other text uses the drawer
//   on its own line.
enum class Owner { Checkout, ConsumptionWindow };

// Opens the drawer as configured, reading the settings file afresh. A failure (a port
// that cannot be opened or written) is shown as failureText() and the caller goes on.
// Returns false after a failure. The pause between the two parts of a drawer on its own
// line is taken on the injectable clock (Clock::sleep).
bool OpenCashDrawer(Owner owner = Owner::Checkout, QWidget *parent = nullptr);

}

namespace customerdisplay {

QString failureText(); // "顾客显示屏连接失败，请检查顾客显示屏连接！"

// Indicator lamps: a line's price, the bill's total, the change.
inline constexpr const char *LinePriceLamp = "1";
inline constexpr const char *TotalLamp = "2";
inline constexpr const char *ChangeLamp = "5";

// ESC s + the lamp character, and ESC Q A + the amount text + CR, each written to the port
// opened as a file; nothing else (no clearing code). Throw AppError when the port cannot be
// opened or written.
void DisplaySetLamp(const QString &port, const QString &lamp);
void DisplayShowAmount(const QString &port, const QString &amount);

// The checkout's display output: when [Sys] topdj8 is set, the lamp and the amount on the
// display port [Sys] GXJK. A failure shows failureText() and returns false, so the caller
// stops its step; true when the display is off or took the amount.
bool ShowOnDisplay(const QString &lamp, const QString &amount, QWidget *parent = nullptr);

// The payment dialog's change on OK: when [Sys] topdj8 is set, ESC s 5 and ESC Q A + the
// change + CR go out through the serial layer without a job of their own, so they reach the
// display port; never fails the caller.
void ShowChange(const QString &change);

}
