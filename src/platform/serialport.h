// Receipt printers, cash drawers and the customer display on serial and parallel ports.
// The port names the settings use ("COM1".."COM4", "LPT1".."LPT4") stand for device paths
// kept in section [Ports] of the settings file. A serial job is com_init, the sends in
// order, then com_rest; a port written as a file is opened, written and closed in one call.
// Everything runs on the main thread; one serial job at a time.
#pragma once
#include <QByteArray>
#include <QString>

namespace serialport {

// The device path of a port name from [Ports] (defaults /dev/ttyS0../dev/ttyS3 for
// "COM1".."COM4", /dev/usb/lp0../dev/usb/lp3 for "LPT1".."LPT4"); empty for any other text.
// The name must match exactly, as the settings store it.
QString devicePath(const QString &portName);
// 1..4 for a text that is exactly "COM1".."COM4", else 0: the port number com_init takes.
int comNumber(const QString &portText);

// Opens serial port n (1..4) for a job: raw, the given baud rate (9600 when it is not one
// the line supports), 8 data bits, no parity, one stop bit, no flow control. A port an
// earlier job left open is released first. False, with the reason in `error`, when the
// port does not exist or cannot be opened; no port is open then.
bool com_init(int port, int baud, QString *error = nullptr);
// Sends the bytes, zero bytes included. With no port open (no com_init, or one that
// failed) they go to the customer display's port, [Sys] GXJK, when one is set, and
// nowhere otherwise. Never throws; false when the bytes could not all be written.
bool com_send(const QByteArray &bytes);
// Ends the job: lets the bytes go out and releases the port. Harmless without a job.
void com_rest();
// Whether a job has a port open.
bool isOpen();

// Writes the bytes to a port addressed as a file ("LPT1", or the display's "COM1"): its
// device is opened, created anew when it is a plain file, written and closed. A serial
// line is set to 9600 8N1 first. Throws AppError when the name is no port or the device
// cannot be opened or written.
void writePortFile(const QString &portName, const QByteArray &bytes);

}
