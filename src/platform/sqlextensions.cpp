#include "platform/sqlextensions.h"

#include "platform/money.h"
#include "platform/numbers.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringDecoder>
#include <QStringView>
#include <QVarLengthArray>
#include <cstring>
#include <type_traits>
#include <sqlite3.h>

namespace db {

const QCollator &chineseCollator()
{
    static const QCollator c = [] {
        QCollator col(QLocale(QLocale::Chinese, QLocale::China));
        col.setNumericMode(false);
        return col;
    }();
    return c;
}

namespace {

// Texts come as the database holds them (UTF-8) and are compared as UTF-16 in buffers kept
// from one comparison to the next: a sort compares many times and allocates nothing.
int compareChinese(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    static QVarLengthArray<QChar, 256> bufferA, bufferB;
    static QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const auto decode = [](QVarLengthArray<QChar, 256> &buffer, int length, const void *text) {
        buffer.resize(length);
        const QChar *end = decoder.appendToBuffer(buffer.data(), QByteArrayView(static_cast<const char *>(text), length));
        return QStringView(buffer.data(), end - buffer.data());
    };
    const QStringView x = decode(bufferA, lengthA, a);
    const QStringView y = decode(bufferB, lengthB, b);
    return chineseCollator().compare(x, y);
}

void sumStep(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *sum = static_cast<CompensatedSum *>(sqlite3_aggregate_context(context, sizeof(CompensatedSum)));
    if (!sum)
        return;
    for (int i = 0; i < argc; ++i)
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            sum->add(sqlite3_value_double(argv[i]));
            break;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
            if (const auto n = Numbers::parse(QString::fromUtf8(text, sqlite3_value_bytes(argv[i]))))
                sum->add(*n);
            break;
        }
        default:
            break;
        }
}

void sumFinal(sqlite3_context *context)
{
    // Zeroed memory is an empty sum; no rows ask for none.
    auto *sum = static_cast<CompensatedSum *>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_double(context, sum ? sum->result() + 0.0 : 0.0);
}

// The running exact sum lives in SQLite's zeroed aggregate memory, copied in and out as bytes:
// that memory is aligned for a double, not for the 128-bit digits of an ExactAmount.
static_assert(std::is_trivially_copyable_v<ExactAmount>);
struct ExactState {
    bool made;
    unsigned char bytes[sizeof(ExactAmount)];
};

ExactAmount loaded(const ExactState &state)
{
    ExactAmount sum;
    if (state.made)
        std::memcpy(static_cast<void *>(&sum), state.bytes, sizeof sum);
    return sum;
}

void exactStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto *state = static_cast<ExactState *>(sqlite3_aggregate_context(context, sizeof(ExactState)));
    if (!state)
        return;
    ExactAmount sum = loaded(*state);
    try {
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            sum += ExactAmount::fromDouble(sqlite3_value_double(argv[0]));
            break;
        case SQLITE_TEXT: {
            // A number an older file keeps as text counts as the number it reads.
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
            if (const auto n = ExactAmount::fromText(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))))
                sum += *n;
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &) {
        // Beyond what the digits hold: the statement ends with SQLite's error.
        sqlite3_result_error(context, "exactsum: amount out of range", -1);
        return;
    }
    std::memcpy(state->bytes, static_cast<const void *>(&sum), sizeof sum);
    state->made = true;
}

void exactFinal(sqlite3_context *context)
{
    const auto *state = static_cast<ExactState *>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_double(context, state ? loaded(*state).toDouble() + 0.0 : 0.0);
}

}

bool installExtensions(const QSqlDatabase &connection)
{
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    return h && sqlite3_create_collation_v2(h, ChineseCollation, SQLITE_UTF8, nullptr, &compareChinese, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(h, "ctotal", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, &sumStep,
                                      &sumFinal, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(h, "exactsum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, &exactStep,
                                      &exactFinal, nullptr) == SQLITE_OK;
}

}
