#pragma once

#include <QByteArray>
#include <QVector>
#include <array>

class QIODevice;

namespace gb::exchange {

// Reads rows of values separated by one byte and perhaps enclosed in another, in one pass over
// a file of any size with a buffer of fixed size. The reading machine of the text files and of
// comma-separated values:
//
// - A line end (LF, CR LF or CR) ends the row, unless it is inside an enclosed value or a memo;
//   empty lines are passed over. The end of the file ends the last row, with or without a line
//   end.
// - The separator ends a value. A value that begins with the delimiter is enclosed: up to a
//   delimiter followed by the separator, a line end or the end of the file, it holds every byte,
//   separators and line ends included; a doubled delimiter stands for one. A delimiter followed
//   by anything else is a delimiter of the value.
// - Memos of the text files: in a memo column a value that begins with 0x03 runs to the next
//   0x03, line ends (which become "\n") and separators included; enclosed, a doubled delimiter
//   in it stands for one. What follows the closing 0x03 up to the end of the value is passed
//   over. 0x03 anywhere else is dropped.
// - Other control bytes than TAB are dropped, but for line ends inside enclosed values.
class DelimitedReader {
public:
    struct Options {
        char separator = ',';
        char delimiter = '"'; // 0: values are never enclosed
        // The columns whose values may be memos between 0x03 bytes; none when empty.
        QVector<bool> memoColumns;
    };

    // One row: its values as they were read (memo lines joined by "\n").
    struct Row {
        QVector<QByteArray> values;
        qint64 line = 0;  // the line the row begins on, from 1
        bool cut = false; // a value was longer than kMaxValue: what was past it is left out
    };

    static constexpr qsizetype kMaxValue = 16 * 1024 * 1024;
    static constexpr char kMemoMark = '\x03';

    DelimitedReader(QIODevice &in, Options options);

    // Passes over a UTF-8 byte-order mark at the start; true when there was one.
    bool skipByteOrderMark();
    // The next row; false at the end of the input.
    bool readRow(Row &row);
    // Bytes read so far.
    qint64 position() const { return m_consumed + m_pos; }
    // The line the reader is on, from 1.
    qint64 line() const { return m_line; }

private:
    int peek();
    int get();
    bool fill();
    void add(QByteArray &value, char c, Row &row) const;

    QIODevice &m_in;
    Options m_options;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    qint64 m_consumed = 0;
    qint64 m_line = 1;
    std::array<bool, 256> m_plain{}; // bytes that are always part of the value
};

} // namespace gb::exchange
