/*
 * Turns port names into device paths through the settings file and writes raw bytes to those
 * devices over non-blocking descriptors. One descriptor is shared state: com_init opens it,
 * com_send writes to it and com_rest closes it. Without it, com_send opens, writes and closes the
 * display's port by itself, as writePortFile does for the port it is given. Each of these sets the
 * line first and then uses the same write loop. Failures come back as false from com_init and
 * com_send, and as AppError from writePortFile.
 */
#include "platform/serialport.h"

#include "platform/errors.h"
#include "platform/settings.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long one write may wait for a device that does not take its bytes (a printer that
// is off, a line that is stopped), so the counter never hangs.
constexpr int WriteTimeoutMs = 3000;

// Descriptor of the running job, or -1 when there is none. It is a plain global without a lock, so
// the calls must stay on one thread.
int openFd = -1;

QString ports() { return QStringLiteral("Ports"); }

void report(const QString &what)
{
    std::fprintf(stderr, "serial port: %s\n", what.toLocal8Bit().constData());
}

speed_t speedFor(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}

// Raw bytes at the given speed, 8N1, no flow control; nothing to do on a plain file.
void configureLine(int fd, int baud)
{
    if (!isatty(fd))
        return;
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return;
    // cfmakeraw turns off echo, line editing and output translation, so control bytes reach the
    // device unchanged. The masks after it settle what it leaves alone, such as stop bits and
    // hardware flow control; CLOCAL ignores the modem control lines.
    cfmakeraw(&t);
    t.c_cflag &= ~(CSTOPB | PARENB | CSIZE | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    cfsetispeed(&t, speedFor(baud));
    cfsetospeed(&t, speedFor(baud));
    tcsetattr(fd, TCSANOW, &t);
}

// Writes every byte, waiting at most WriteTimeoutMs for a device that is not ready.
bool writeAll(int fd, const QByteArray &bytes, QString *error)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // Started once for the whole buffer, not for each wait: a device that stops taking bytes after
    // 1000 ms gets a poll of at most 2000 ms. The clock is looked at only when the device refuses
    // bytes, not after a partial write.
    QElapsedTimer timer;
    timer.start();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        const qint64 wait = WriteTimeoutMs - timer.elapsed();
        pollfd pfd{fd, POLLOUT, 0};
        if (wait <= 0 || ::poll(&pfd, 1, int(wait)) <= 0) {
            if (error)
                *error = QStringLiteral("timed out");
            return false;
        }
    }
    return true;
}

// Sets the caller's variable to -1, so a second call does nothing and cannot close a number the
// system has since given to another file.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The customer display's port for sends made without a job: [Sys] GXJK when it names a port.
QString displayDevice()
{
    return serialport::devicePath(IniFile().readString(QStringLiteral("Sys"), QStringLiteral("GXJK")).trimmed());
}

}

QString serialport::devicePath(const QString &portName)
{
    QString def;
    // Port names count from 1 and devices from 0: COM1 gives /dev/ttyS0 and LPT3 gives
    // /dev/usb/lp2.
    for (int n = 1; n <= 4; ++n) {
        if (portName == QStringLiteral("COM%1").arg(n))
            def = QStringLiteral("/dev/ttyS%1").arg(n - 1);
        else if (portName == QStringLiteral("LPT%1").arg(n))
            def = QStringLiteral("/dev/usb/lp%1").arg(n - 1);
    }
    if (def.isEmpty())
        return QString();
    const QString path = IniFile().readString(ports(), portName, def).trimmed();
    // A key that is present but blank in [Ports] counts as unset.
    return path.isEmpty() ? def : path;
}

int serialport::comNumber(const QString &portText)
{
    for (int n = 1; n <= 4; ++n)
        if (portText == QStringLiteral("COM%1").arg(n))
            return n;
    return 0;
}

bool serialport::com_init(int port, int baud, QString *error)
{
    com_rest();
    const QString path = (port >= 1 && port <= 4) ? devicePath(QStringLiteral("COM%1").arg(port)) : QString();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no serial port %1").arg(port);
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier signal and makes write return EAGAIN,
    // on which the timeout in writeAll depends. O_NOCTTY keeps the line from becoming the
    // program's controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const QString why = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        report(why);
        if (error)
            *error = why;
        return false;
    }
    configureLine(fd, baud);
    openFd = fd;
    return true;
}

bool serialport::com_send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    QString why;
    if (openFd >= 0) {
        if (writeAll(openFd, bytes, &why))
            return true;
        report(why);
        return false;
    }
    const QString path = displayDevice();
    // No display port set counts as success, so callers need not check for one.
    if (path.isEmpty())
        return true;
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        report(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    configureLine(fd, 9600);
    const bool ok = writeAll(fd, bytes, &why);
    if (!ok)
        report(path + QStringLiteral(": ") + why);
    closeFd(fd);
    return ok;
}

void serialport::com_rest() { closeFd(openFd); }

bool serialport::isOpen() { return openFd >= 0; }

void serialport::writePortFile(const QString &portName, const QByteArray &bytes)
{
    const QString path = devicePath(portName.trimmed());
    if (path.isEmpty())
        throw AppError(QStringLiteral("没有端口 %1").arg(portName));
    // A device that is not there is never made as a plain file in its place.
    const int create = path.startsWith(QLatin1String("/dev/")) ? 0 : O_CREAT;
    // O_TRUNC leaves only this call's bytes in a plain file; the mode 0644 matters only when
    // O_CREAT makes the file.
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | create | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        throw AppError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    configureLine(fd, 9600);
    QString why;
    const bool ok = writeAll(fd, bytes, &why);
    // Closed before the throw below, so a failed write does not leak the descriptor.
    closeFd(fd);
    if (!ok)
        throw AppError(path + QStringLiteral(": ") + why);
}
