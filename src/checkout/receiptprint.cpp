/*
 * Sends a finished receipt to one of three transports. PrintSaleReceipt looks at the port setting
 * and hands over to the parallel, serial or driver function, which reads the settings again, lets
 * the layout build the output and sends it. The failure paths go through failed(), which logs the
 * reason, shows the general message and yields the false that the caller returns.
 */
#include "checkout/receiptprint.h"

#include "core/Udjdy.h"
#include "platform/errors.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "widgets/uiservices.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include <cstdio>

namespace {

const QString Sys = QStringLiteral("Sys");

// Receipt printers print about 203 dots to the inch; the layout's units are those dots.
constexpr double LayoutDpi = 203.0;
// Has to match the 30-unit rows drawnTexts counts in; the page break in PrintDrawnTexts depends on
// it.
constexpr int RowHeight = 30;

bool failed(const QString &why, QWidget *parent)
{
    std::fprintf(stderr, "receipt: %s\n", why.toLocal8Bit().constData());
    ui::showError(receipts::failureText(), QString(), parent);
    return false;
}

}

QString receipts::failureText() { return QStringLiteral("打印失败，请检查打印机！"); }

bool receipts::PrintSerialPieces(const QString &port, const QList<QByteArray> &pieces, QWidget *parent)
{
    if (const int n = serialport::comNumber(port)) {
        QString why;
        if (!serialport::com_init(n, 9600, &why))
            return failed(why, parent);
    }
    // A refused piece counts as a failure only while the port is open.
    for (const QByteArray &piece : pieces)
        if (!serialport::com_send(piece) && serialport::isOpen()) {
            serialport::com_rest();
            return failed(port + QStringLiteral(" did not take the receipt"), parent);
        }
    serialport::com_rest();
    return true;
}

bool receipts::PrintSaleReceiptCom(const SaleReceipt &r, QWidget *parent)
{
    const IniFile ini;
    const ReceiptSettings s = ReceiptSettings::read(ini);
    return PrintSerialPieces(ini.readString(Sys, QStringLiteral("topdj11"), QStringLiteral("COM1")), serialPieces(r, s), parent);
}

bool receipts::PrintSaleReceiptLpt(const SaleReceipt &r, QWidget *parent)
{
    const IniFile ini;
    QString port = ini.readString(Sys, QStringLiteral("topdj11"), QStringLiteral("LPT1"));
    if (port.isEmpty())
        port = QStringLiteral("LPT1");
    try {
        serialport::writePortFile(port, parallelBytes(r, ReceiptSettings::read(ini)));
        return true;
    } catch (const AppError &e) {
        return failed(e.text(), parent);
    }
}

bool receipts::PrintSaleReceiptDriver(const SaleReceipt &r, QWidget *parent)
{
    return PrintSaleReceiptDriver(r, fpreview().printer(), parent);
}

bool receipts::PrintSaleReceiptDriver(const SaleReceipt &r, QPrinter &printer, QWidget *parent)
{
    return PrintDrawnTexts(drawnTexts(r, ReceiptSettings::read()), printer, parent);
}

bool receipts::PrintDrawnTexts(const QList<DrawnText> &texts, QPrinter &printer, QWidget *parent)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("the printer did not start the job"), parent);
    // On a 600 dpi printer the scale is about 2.96, so x = 200 lands near dot 591.
    const double scale = printer.resolution() / LayoutDpi;
    painter.scale(scale, scale);
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans Mono CJK SC")});
    // 9 * 203 / 72 rounds to 25 layout units, which stays below the 30-unit row.
    font.setPixelSize(qRound(9 * LayoutDpi / 72)); // 9 points
    painter.setFont(font);
    painter.setPen(Qt::black);

    // A receipt longer than the page goes on over further pages.
    const int pageRows = qMax(1, int(printer.pageRect(QPrinter::DevicePixel).height() / scale) / RowHeight);
    int top = 0;
    for (const DrawnText &t : texts) {
        // With 40 rows to a page, a text at y 1200 opens the second page and is drawn at its top;
        // later texts at the same y join it there. The texts must come in order of y.
        if ((t.y - top) / RowHeight >= pageRows) {
            if (!printer.newPage()) {
                painter.end();
                return failed(QStringLiteral("the printer refused a new page"), parent);
            }
            top = t.y;
        }
        painter.drawText(QRect(t.x, t.y - top, 2000, RowHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t.text);
    }
    // end() finishes the job, so the printer's state is asked only afterwards.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return failed(QStringLiteral("the printer failed"), parent);
    return true;
}

bool receipts::PrintSaleReceipt(const SaleReceipt &r, QWidget *parent)
{
    // A missing setting counts as LPT1 here, so the "COM1" default of PrintSaleReceiptCom matters
    // only when that function is called directly.
    const QString port = IniFile().readString(Sys, QStringLiteral("topdj11"), QStringLiteral("LPT1"));
    if (port.contains(QLatin1String("LPT")))
        return PrintSaleReceiptLpt(r, parent);
    if (port.contains(QLatin1String("COM")))
        return PrintSaleReceiptCom(r, parent);
    if (port.contains(QStringLiteral("驱动打印")))
        return PrintSaleReceiptDriver(r, parent);
    return true;
}
