/*
 * Splits bytes from a device into rows of values through a fixed buffer that is refilled whenever
 * it runs dry. peek() and get() hand out bytes as 0 to 255, or kEnd once the device gives nothing
 * more. readRow() reads value by value with three flags: enclosed inside delimiters, inside a
 * memo, and closed after a memo's end. Runs of ordinary bytes, looked up in m_plain, are copied in
 * bulk. position() adds the bytes of earlier buffers to the offset in the current one.
 */
#include "exchange/delimitedreader.h"

#include <QIODevice>

#include <cstring>

namespace gb::exchange {

namespace {
constexpr qsizetype kBufferSize = 256 * 1024;
// kEnd is -1 so it can never equal a byte value returned by peek() or get().
constexpr int kEnd = -1;
} // namespace

DelimitedReader::DelimitedReader(QIODevice &in, Options options) : m_in(in), m_options(std::move(options)) {
    m_buffer.resize(kBufferSize);
    // A byte counts as plain when it is printable or a tab, and is neither the separator nor a
    // non-zero delimiter. Line ends, other control bytes and 0x03 take the byte-by-byte path.
    // Bytes 0x80 and above are plain.
    for (int c = 0; c < 256; ++c)
        m_plain[size_t(c)] = (c >= 0x20 || c == '\t') && c != uchar(m_options.separator) &&
                             (m_options.delimiter == 0 || c != uchar(m_options.delimiter));
}

bool DelimitedReader::fill() {
    // The old buffer's length is added before it is replaced, so position() keeps counting across
    // refills. At the end each later fill adds 0.
    m_consumed += m_end;
    m_pos = 0;
    const qint64 n = m_in.read(m_buffer.data(), kBufferSize);
    m_end = n > 0 ? qsizetype(n) : 0;
    return m_end > 0;
}

int DelimitedReader::peek() {
    if (m_pos >= m_end && !fill())
        return kEnd;
    return uchar(m_buffer.at(m_pos));
}

int DelimitedReader::get() {
    if (m_pos >= m_end && !fill())
        return kEnd;
    return uchar(m_buffer.at(m_pos++));
}

// Looks only at the current position, so it is meaningful only as the first call. With fewer than
// three bytes left in the buffer it gives false.
bool DelimitedReader::skipByteOrderMark() {
    if (peek() != 0xEF)
        return false;
    // The three bytes are in the first buffer unless the file is shorter.
    if (m_end - m_pos >= 3 && uchar(m_buffer.at(m_pos + 1)) == 0xBB &&
        uchar(m_buffer.at(m_pos + 2)) == 0xBF) {
        m_pos += 3;
        return true;
    }
    return false;
}

// Past kMaxValue the byte is dropped and the row marked cut.
void DelimitedReader::add(QByteArray &value, char c, Row &row) const {
    if (value.size() < kMaxValue)
        value += c;
    else
        row.cut = true;
}

bool DelimitedReader::readRow(Row &row) {
    row.cut = false;
    // Empty lines are passed over.
    for (;;) {
        const int c = peek();
        if (c == kEnd) {
            // At the end of the input the row is left empty, so no stale values remain.
            row.values.clear();
            return false;
        }
        if (c == '\n') {
            get();
            ++m_line;
        } else if (c == '\r') {
            get();
            // CR LF counts as a single line.
            if (peek() == '\n')
                get();
            ++m_line;
        } else {
            break;
        }
    }
    row.line = m_line;
    const char sep = m_options.separator;
    // With no delimiter, -2 is used, a value that peek() never returns, so no value is ever
    // enclosed.
    const int delim = m_options.delimiter ? uchar(m_options.delimiter) : kEnd - 1;

    // The row's values are read into those of the row before, whose room is kept.
    qsizetype column = 0;
    for (;; ++column) { // one value
        if (column == row.values.size())
            row.values.emplaceBack();
        QByteArray &value = row.values[column];
        value.resize(0);
        const bool memoColumn = column < m_options.memoColumns.size() && m_options.memoColumns.at(column);
        bool enclosed = false, inMemo = false, closed = false;
        // Only a delimiter as the very first byte makes a value enclosed.
        if (peek() == delim) {
            get();
            enclosed = true;
        }
        if (memoColumn && peek() == uchar(kMemoMark)) {
            get();
            inMemo = true;
        }
        int c;
        for (;;) {
            // The bytes that need no thought, a run at a time.
            if (!closed && !inMemo) {
                const qsizetype start = m_pos;
                while (m_pos < m_end && m_plain[uchar(m_buffer.at(m_pos))])
                    ++m_pos;
                if (m_pos > start) {
                    const qsizetype had = value.size();
                    if (had + (m_pos - start) <= kMaxValue) {
                        value.resize(had + (m_pos - start));
                        std::memcpy(value.data() + had, m_buffer.constData() + start, size_t(m_pos - start));
                    } else {
                        row.cut = true;
                    }
                }
            }
            c = get();
            if (c == kEnd)
                break;
            // In a memo, CR LF and a lone CR both become one "\n"; for CR LF the CR is dropped and
            // the LF adds it. A doubled delimiter counts only when the value is enclosed. Other
            // control bytes are dropped.
            if (inMemo) {
                if (c == uchar(kMemoMark)) {
                    inMemo = false;
                    closed = true; // the memo is whole; the rest of the value is passed over
                } else if (c == '\n') {
                    ++m_line;
                    add(value, '\n', row);
                } else if (c == '\r') {
                    if (peek() != '\n') {
                        ++m_line;
                        add(value, '\n', row);
                    }
                } else if (c == delim && enclosed && peek() == delim) {
                    get();
                    add(value, char(c), row);
                } else if (c >= 0x20 || c == '\t') {
                    add(value, char(c), row);
                }
                continue;
            }
            // For example, "a""b",x gives a"b. A delimiter followed by the separator or a line end
            // only ends the enclosure, and the next get() then ends the value.
            if (enclosed) {
                if (c == delim) {
                    const int n = peek();
                    if (n == delim) {
                        get();
                        if (!closed)
                            add(value, char(c), row);
                        continue;
                    }
                    if (n == uchar(sep) || n == '\n' || n == '\r' || n == kEnd) {
                        enclosed = false;
                        continue; // the separator or line end ends the value below
                    }
                    if (!closed)
                        add(value, char(c), row);
                    continue;
                }
                // Line ends inside an enclosed value are kept as their raw bytes, and CR LF
                // advances the line count once, at the LF.
                if (c == '\n' || c == '\r') {
                    if (c == '\n' || peek() != '\n')
                        ++m_line;
                    if (!closed)
                        add(value, char(c), row);
                    continue;
                }
                // The separator lands here because m_plain excludes it from the bulk runs.
                if (!closed && (c >= 0x20 || c == '\t' || c == uchar(sep)) && c != uchar(kMemoMark))
                    add(value, char(c), row);
                continue;
            }
            // Outside an enclosure, the separator and either line-end byte end the value.
            if (c == uchar(sep) || c == '\n' || c == '\r')
                break;
            if (!closed && c >= 0x20) // a delimiter inside a value that is not enclosed
                add(value, char(c), row);
        }
        // A separator starts the next value of the same row.
        if (c == uchar(sep))
            continue;
        // Drops values left over from a longer earlier row. For example, "a,b\n" after a row of
        // five values leaves [a, b] and moves the line from 1 to 2.
        row.values.resize(column + 1);
        if (c == '\r' && peek() == '\n')
            get();
        // At the end of the input there is no line end to count.
        if (c != kEnd)
            ++m_line;
        return true;
    }
}

} // namespace gb::exchange
