// Printing the sale receipt on the receipt printer the settings name: a serial printer
// (a serial job), a printer on a parallel port (written as a file) or a printer driven
// through the system's printing. Each call prints one copy and reads the settings afresh;
// the data are committed before anything prints, and a failure never touches them.
#pragma once
#include "checkout/receipt.h"

class QPrinter;
class QWidget;

namespace receipts {

QString failureText(); // "打印失败，请检查打印机！"

// One copy on a serial printer: port [Sys] topdj11 (default "COM1"); com_init only for
// "COM1".."COM4", the pieces in order, com_rest.
bool PrintSaleReceiptCom(const SaleReceipt &r, QWidget *parent = nullptr);
// One copy on a parallel port: [Sys] topdj11 (default and empty: "LPT1") written anew.
bool PrintSaleReceiptLpt(const SaleReceipt &r, QWidget *parent = nullptr);
// One copy through the system's printing, on the print host's printer (the default printer
// unless a test points it at a PDF file), or on the printer given.
bool PrintSaleReceiptDriver(const SaleReceipt &r, QWidget *parent = nullptr);
bool PrintSaleReceiptDriver(const SaleReceipt &r, QPrinter &printer, QWidget *parent = nullptr);

// One copy on the transport [Sys] topdj11 (default "LPT1") selects: a text holding "LPT"
// the parallel port, else one holding "COM" the serial printer, else "驱动打印" the
// system's printing; any other text prints nothing.
bool PrintSaleReceipt(const SaleReceipt &r, QWidget *parent = nullptr);

// The pieces of a receipt as one serial job on the port text: com_init only for
// "COM1".."COM4", the pieces in order, com_rest.
bool PrintSerialPieces(const QString &port, const QList<QByteArray> &pieces, QWidget *parent = nullptr);
// Texts at places (203 units to the inch) on the printer, in one job.
bool PrintDrawnTexts(const QList<DrawnText> &texts, QPrinter &printer, QWidget *parent = nullptr);

// Each of them shows failureText() when the port cannot be opened or written or the
// printer fails, stops there and returns false; true otherwise.

}
