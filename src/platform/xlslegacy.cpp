// Reading a legacy workbook (.xls) through libfreexl, in a helper process of its own: the
// library reads the whole file into its own memory and trusts what the file says of itself,
// so a crafted file must not be able to take the program down or fill its memory. The helper
// (a fork of the program that runs only the library and writes) sends the cells down a pipe
// as it reads them; its memory and time are bounded, and when it fails, is killed or falls
// silent, the file is refused as damaged.
#include "platform/numbers.h"
#include "platform/xlsxsource.h"

#include <QElapsedTimer>
#include <QFile>

#include <freexl.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using xlsx::detail::damagedText;

// What the helper says.
enum Kind : char {
    Header = 'H',  // rows, columns, the sheet's name
    Integer = 'I', // row, column, a 64-bit integer
    Real = 'D',    // row, column, a double
    Text = 'T',    // row, column, UTF-8 text
    Date = 'A',    // row, column, the date and time as text
    // Follows the last cell; a pipe that closes without it counts as damage, so a helper that dies
    // midway cannot pass for a shorter sheet.
    End = 'E',
    Refused = 'X', // one byte: why
};
enum Why : char { NotWorkbook = 1, Encrypted = 2, Damaged = 3 };

// The most the helper may take: a generous margin over the largest legacy workbook.
constexpr rlim_t HelperMemory = rlim_t(1) << 30;
constexpr rlim_t HelperSeconds = 120; // of processor time
constexpr qint64 SilenceMs = 60000;     // without a byte from the helper
// UTF-8 needs at most 4 bytes for each character, so a greater length is refused before memory is
// set aside for it; readValue() checks the exact size after decoding.
constexpr quint32 MaxTextBytes = quint32(xlsx::MaxCellText) * 4;

// Filled in the program and carried into the helper by the fork, where helperMain() runs it once
// the limits are in force.
std::function<void()> &childHook()
{
    static std::function<void()> hook;
    return hook;
}

// ---------------------------------------------------------------- the helper's side

// Writes whole records down the pipe; a reader that has gone ends the helper.
class Out {
public:
    explicit Out(int fd) : m_fd(fd) {}
    void byte(char b) { put(&b, 1); }
    // Numbers go out in the machine's own byte order, since both ends are the same program on the
    // same machine.
    void u32(quint32 v) { put(&v, sizeof v); }
    void i64(qint64 v) { put(&v, sizeof v); }
    void f64(double v) { put(&v, sizeof v); }
    // A text is its length in bytes and then the bytes: "abc" goes as the number 3 and three
    // bytes. A null text goes as length 0.
    void text(const char *t)
    {
        const size_t n = t ? std::strlen(t) : 0;
        u32(quint32(n));
        put(t, n);
    }
    void flush()
    {
        // write() may take only part of the buffer, so the loop goes on from what was taken.
        for (size_t done = 0; done < m_used;) {
            const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
            if (n < 0 && errno == EINTR)
                continue;
            // _exit() leaves out the exit handlers and destructors inherited from the program; the
            // status other than 0 tells helperSucceeded() that the output is incomplete.
            if (n <= 0)
                _exit(3);
            done += size_t(n);
        }
        m_used = 0;
    }

private:
    // Writes only when the buffer is full and more is to come, so the last bytes stay here until
    // flush(), which must precede _exit(). A record may be split: with 65530 bytes used, 8 more go
    // as 6, a flush, and 2.
    void put(const void *data, size_t n)
    {
        const char *p = static_cast<const char *>(data);
        while (n > 0) {
            if (m_used == sizeof m_buffer)
                flush();
            const size_t take = std::min(n, sizeof m_buffer - m_used);
            std::memcpy(m_buffer + m_used, p, take);
            m_used += take;
            p += take;
            n -= take;
        }
    }
    int m_fd;
    char m_buffer[1 << 16];
    size_t m_used = 0;
};

// The address space the helper already has (inherited from the program), in bytes.
rlim_t currentAddressSpace()
{
    char buffer[4096];
    const int fd = ::open("/proc/self/status", O_RDONLY);
    if (fd < 0)
        return 0;
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    buffer[n] = 0;
    const char *line = std::strstr(buffer, "VmSize:");
    // The figure after the 7 characters of "VmSize:" is in kB: 250000 kB gives 256000000 bytes.
    return line ? rlim_t(std::strtoull(line + 7, nullptr, 10)) * 1024 : 0;
}

// Runs in the forked child and leaves only through _exit(), never back into the program's code.
// The signals, open files and limits are settled before the library sees the file.
[[noreturn]] void helperMain(const char *path, int fd)
{
    // Handlers survive a fork: the one in termination.cpp would write into the socket pair shared
    // with the program, and a signal to the helper would quit the program.
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        std::signal(s, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    // Nothing of the program's open files is the helper's business.
    for (int other = 3; other < 1024; ++other)
        if (other != fd)
            ::close(other);
    // RLIMIT_AS counts the whole address space, including what the fork brought along, so the
    // allowance goes on top: with 2 GiB inherited, the limit is 3 GiB.
    const rlim_t space = currentAddressSpace() + HelperMemory;
    const rlimit memory{space, space};
    setrlimit(RLIMIT_AS, &memory);
    // A crash must not write out a core file, which would hold the memory copied from the program.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const rlimit seconds{HelperSeconds, HelperSeconds};
    setrlimit(RLIMIT_CPU, &seconds);
    if (childHook())
        childHook()();

    Out out(fd);
    // Does not return, so the code after each check may rely on it. The status is 0 because a
    // refusal is a complete answer; its reason is in the byte sent.
    auto refuse = [&](Why why) {
        out.byte(Refused);
        out.byte(char(why));
        out.flush();
        _exit(0);
    };
    const void *handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK || !handle)
        refuse(NotWorkbook);
    unsigned int protection = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        refuse(Encrypted);
    // Only the first sheet is read; it must be selected before its dimensions and cells are asked
    // for.
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0
        || freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        refuse(NotWorkbook);
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) != FREEXL_OK)
        name = nullptr;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK || rows > unsigned(xlsx::MaxRows)
        || cols > unsigned(xlsx::MaxColumns))
        refuse(Damaged);
    out.byte(Header);
    out.u32(rows);
    out.u32(cols);
    out.text(name);
    // Row by row in rising order, which next() relies on to tell where a row ends.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                refuse(Damaged);
            // Kinds without a case here, and empty texts, send nothing, so a blank row leaves no
            // trace in the pipe.
            switch (v.type) {
            case FREEXL_CELL_INT:
                out.byte(Integer);
                out.u32(r);
                out.u32(c);
                out.i64(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                out.byte(Real);
                out.u32(r);
                out.u32(c);
                out.f64(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (v.value.text_value && *v.value.text_value) {
                    out.byte(Text);
                    out.u32(r);
                    out.u32(c);
                    out.text(v.value.text_value);
                }
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                out.byte(Date);
                out.u32(r);
                out.u32(c);
                out.text(v.value.text_value);
                break;
            default:
                break;
            }
        }
    }
    out.byte(End);
    out.flush();
    _exit(0);
}

// ---------------------------------------------------------------- the program's side

class LegacySource final : public xlsx::detail::Source {
public:
    explicit LegacySource(const QString &path) : m_path(path) {}
    ~LegacySource() override { stopHelper(); }

    // Starts the helper and waits for its first record, a header or a refusal. The program closes
    // its own copy of the write end, as otherwise the pipe would never report its end when the
    // helper dies.
    bool open(QString *error) override
    {
        const QByteArray path = QFile::encodeName(m_path);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return fail(error, damagedText(m_path));
        // Unwritten stdio output would otherwise be copied into the helper and could come out
        // twice.
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            helperMain(path.constData(), fds[1]);
        }
        ::close(fds[1]);
        if (m_pid < 0) {
            ::close(fds[0]);
            return fail(error, damagedText(m_path));
        }
        m_fd = fds[0];
        char kind = 0;
        if (!read(&kind, 1))
            return fail(error, damagedText(m_path));
        if (kind == Refused) {
            // Stays 0 if the helper dies before giving the reason, which then reads as damaged.
            char why = 0;
            read(&why, 1);
            return fail(error, why == Encrypted ? xlsx::detail::encryptedText(m_path)
                                : why == NotWorkbook ? QStringLiteral("无法打开文件 %1，它不是Excel工作簿，或已加密。").arg(m_path)
                                                     : damagedText(m_path));
        }
        QByteArray name;
        if (kind != Header || !read(&m_rows, 4) || !read(&m_cols, 4) || !readText(name))
            return fail(error, damagedText(m_path));
        m_name = QString::fromUtf8(name);
        return true;
    }

    // Gathers cells until one of another row turns up, and keeps that one for the next call. Cells
    // (0,0), (0,1), (2,0) give row 0 with two cells, then row 2; row 1 is not delivered. False
    // without an error text means the end, with one a failure.
    bool next(xlsx::Row &row, QString *error) override
    {
        if (m_done)
            return false;
        row = xlsx::Row{-1, {}};
        for (;;) {
            char kind = 0;
            if (m_ahead) {
                kind = m_aheadKind;
            } else if (!read(&kind, 1)) {
                return fail(error, damagedText(m_path));
            }
            if (kind == End && !m_ahead) {
                m_done = true;
                // The last row is held back until the helper is known to have ended well.
                if (!helperSucceeded())
                    return fail(error, damagedText(m_path));
                // True hands over the last row; false when the sheet had no cells at all.
                return row.number >= 0;
            }
            if (kind == Refused)
                return fail(error, damagedText(m_path));
            if (!m_ahead) {
                if (!read(&m_cellRow, 4) || !read(&m_cellCol, 4))
                    return fail(error, damagedText(m_path));
                // The helper has handled an untrusted file, so its positions are checked against
                // the size it announced.
                if (m_cellRow >= m_rows || m_cellCol >= m_cols)
                    return fail(error, damagedText(m_path));
                if (!readValue(kind, m_value))
                    return fail(error, damagedText(m_path));
            }
            m_ahead = false;
            if (row.number >= 0 && int(m_cellRow) != row.number) {
                m_ahead = true; // the first cell of the next row
                m_aheadKind = kind;
                // Rows may only rise; a step back means the stream is not to be relied on.
                if (int(m_cellRow) < row.number)
                    return fail(error, damagedText(m_path));
                return true;
            }
            row.number = int(m_cellRow);
            m_lastRow = row.number;
            xlsx::detail::putCell(row, int(m_cellCol), m_value);
        }
    }

    QString sheetName() const override { return m_name; }
    int usedRows() const override { return int(m_rows); }
    // Counts by row number: with 200 rows and row 49 the last read, 50 / 200 = 0.25. Before the
    // first cell m_lastRow is -1, which gives 0.
    double fractionRead() const override { return m_rows > 0 ? double(m_lastRow + 1) / double(m_rows) : 0.0; }

private:
    // Ends the helper and always returns false, so callers can return its result directly. `error`
    // must not be null.
    bool fail(QString *error, const QString &text)
    {
        stopHelper();
        *error = text;
        return false;
    }

    // Reads what follows the position, in the form the kind calls for. An unknown kind is refused,
    // as its length cannot be known. The cell's second value is true only for text cells.
    bool readValue(char kind, xlsx::Cell &cell)
    {
        switch (kind) {
        case Integer: {
            qint64 v = 0;
            if (!read(&v, 8))
                return false;
            cell = xlsx::Cell{QString::number(v), false};
            return true;
        }
        case Real: {
            double v = 0;
            if (!read(&v, 8))
                return false;
            cell = xlsx::Cell{Numbers::floatToText(v), false};
            return true;
        }
        case Text:
        case Date: {
            QByteArray bytes;
            if (!readText(bytes))
                return false;
            QString text = QString::fromUtf8(bytes);
            if (text.size() > xlsx::MaxCellText)
                return false;
            // Drops the 9 characters of a midnight time: "2024-05-01 00:00:00" becomes
            // "2024-05-01", while "2024-05-01 08:30:00" stays whole.
            if (kind == Date && text.endsWith(QLatin1String(" 00:00:00")))
                text.chop(9);
            cell = xlsx::Cell{text, kind == Text};
            return true;
        }
        default:
            return false;
        }
    }

    bool readText(QByteArray &out)
    {
        quint32 n = 0;
        if (!read(&n, 4) || n > MaxTextBytes)
            return false;
        out.resize(qsizetype(n));
        return read(out.data(), n);
    }

    // Exactly n bytes from the helper, answering the window meanwhile; false when the helper
    // has ended or fallen silent.
    bool read(void *data, size_t n)
    {
        char *p = static_cast<char *>(data);
        while (n > 0) {
            // A value may lie across two fills, so it is copied piece by piece.
            if (m_at == m_buffer.size()) {
                if (!fill())
                    return false;
                continue;
            }
            const size_t take = std::min(n, size_t(m_buffer.size() - m_at));
            std::memcpy(p, m_buffer.constData() + m_at, take);
            m_at += qsizetype(take);
            p += take;
            n -= take;
        }
        return true;
    }

    // Replaces the used-up buffer with the next bytes from the pipe. It waits in steps of 100 ms,
    // so that keepAlive gets its turn even while the helper is busy.
    bool fill()
    {
        if (m_fd < 0)
            return false;
        QElapsedTimer silent;
        silent.start();
        for (;;) {
            if (keepAlive && (!m_sinceAlive.isValid() || m_sinceAlive.elapsed() >= 100)) {
                keepAlive();
                m_sinceAlive.start();
            }
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 100);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return false;
            if (ready == 0) {
                // The timer starts anew with every fill, so a slow helper that keeps sending is
                // not cut off.
                if (silent.elapsed() > SilenceMs)
                    return false; // a helper stuck in the file
                continue;
            }
            m_buffer.resize(1 << 16);
            const ssize_t got = ::read(m_fd, m_buffer.data(), size_t(m_buffer.size()));
            if (got < 0 && errno == EINTR)
                continue;
            // 0 means the helper has closed its end, by finishing or by dying.
            if (got <= 0)
                return false;
            m_buffer.resize(qsizetype(got));
            m_at = 0;
            return true;
        }
    }

    // Whether the helper ended on its own after all it had to say.
    bool helperSucceeded()
    {
        // Closed before the wait: a helper still writing then dies of SIGPIPE instead of blocking
        // on a full pipe and keeping waitpid() waiting.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (m_pid <= 0)
            return false;
        int status = 0;
        pid_t done;
        while ((done = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // The process is reaped and its number may be given to another, so stopHelper() must not
        // signal it later.
        m_pid = -1;
        return done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // May be called repeatedly, as after fail() and again from the destructor. The wait after the
    // kill keeps the helper from staying behind as a zombie.
    void stopHelper()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        m_pid = -1;
    }

    QString m_path;
    QString m_name;
    pid_t m_pid = -1;
    int m_fd = -1;
    QByteArray m_buffer;
    // Bytes of m_buffer before this position are used up; when it equals the size, read() calls
    // fill().
    qsizetype m_at = 0;
    QElapsedTimer m_sinceAlive;
    quint32 m_rows = 0;
    quint32 m_cols = 0;
    bool m_done = false;
    // The cell last read, and whether it waits for the next row.
    bool m_ahead = false;
    char m_aheadKind = 0;
    quint32 m_cellRow = 0;
    quint32 m_cellCol = 0;
    xlsx::Cell m_value;
    int m_lastRow = -1;
};

}

// Nothing is opened yet; the helper starts in open().
std::unique_ptr<xlsx::detail::Source> xlsx::detail::legacySource(const QString &path) { return std::make_unique<LegacySource>(path); }

// Must be set before open(), since a helper already forked has its own copy.
void xlsx::detail::setLegacyHelperHook(std::function<void()> hook) { childHook() = std::move(hook); }
