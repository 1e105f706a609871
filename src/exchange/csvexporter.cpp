/*
 * Writes records as comma-separated rows and maps a header row of titles back to field numbers.
 * CsvExporter::run opens the file and writes the header through row(). It then walks the view and
 * appends each value either straight from its stored Windows-1252 bytes (appendStored, using a
 * per-byte table built once) or, when there are none, as formatted text through quoted(). Output
 * gathers in a buffer written out each megabyte. Write failures throw ExchangeError, and a walk
 * that stops early is reported as cancelled in the result.
 */
#include "exchange/csvexporter.h"

#include "exchange/exchangefields.h"
#include "exchange/textexporter.h"
#include "platform/text/codepage.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include <QDir>
#include <QFile>
#include <array>
#include <cstring>

namespace gb::exchange {

// "Name:" gives "Name"; blanks on both sides of the colon go too, so " Name : " also gives "Name".
QString columnTitle(const store::RecordSchema &schema, int field) {
    QString t = schema.caption(field).trimmed();
    if (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

namespace {

// Same trimming as columnTitle, then case-folded, so a header "NAME:" matches a caption "name".
QString comparable(QString s) {
    s = s.trimmed();
    if (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s.trimmed().toCaseFolded();
}

// What each byte of stored text is in a row: its UTF-8 form, whether it is a blank (a value
// that begins or ends with one is quoted) and whether the value must be quoted for it.
struct StoredBytes {
    std::array<std::array<char, 3>, 256> utf8{};
    std::array<quint8, 256> utf8Length{};
    std::array<bool, 256> blank{};
    std::array<quint8, 256> kind{}; // kPlain, kQuote (",\"\n\r"), kHigh (not ASCII)
};
constexpr quint8 kPlain = 0, kQuote = 1, kHigh = 2;

const StoredBytes &storedBytes() {
    // Built once, on first use, and shared by every later export.
    static const StoredBytes table = [] {
        StoredBytes t;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString c = text::fromCp1252(QByteArrayView(&byte, 1));
            const QByteArray u = c.toUtf8();
            t.utf8Length[b] = quint8(u.size());
            for (qsizetype i = 0; i < u.size(); ++i)
                t.utf8[b][size_t(i)] = u[i];
            // Blankness is judged on the decoded character, the same QChar::isSpace test that
            // quoted() applies to text.
            t.blank[b] = c.at(0).isSpace();
            // Every byte from 0x80 is high, because UTF-8 output must re-encode it; only the four
            // ASCII bytes that force quoting are kQuote.
            t.kind[b] = b >= 0x80                                                      ? kHigh
                        : (byte == ',' || byte == '"' || byte == '\n' || byte == '\r') ? kQuote
                                                                                       : kPlain;
        }
        return t;
    }();
    return table;
}

QString cannotHoldNote(const QString &missing) {
    return QStringLiteral("characters Windows-1252 cannot hold are written as \"?\": %1").arg(missing);
}

} // namespace

QVector<int> matchColumns(const QStringList &header, const store::RecordSchema &schema,
                          QStringList *unmatched) {
    const QVector<int> fields = exchangeableFields();
    const dbase::FieldList columns = store::dataTemplateFields();
    // 0 marks a column with no field, and taken is indexed by field number up to kFieldCount.
    QVector<int> out(header.size(), 0);
    QVector<bool> taken(store::kFieldCount + 1, false);
    // The user's captions first, then the built-in ones, then the column names: a caption the
    // user gave another field's name still goes where the user means.
    for (int pass = 0; pass < 3; ++pass)
        for (qsizetype c = 0; c < header.size(); ++c) {
            // Columns matched in an earlier pass are skipped and each field is taken at most once,
            // so of two equal titles only the first gets the field; the other can match only a
            // different field's name.
            if (out[c])
                continue;
            const QString title = comparable(header.at(c));
            // A blank title matches nothing, not even a blank caption.
            if (title.isEmpty())
                continue;
            for (int n : fields) {
                if (taken[n])
                    continue;
                const QString name = pass == 0   ? schema.caption(n)
                                     : pass == 1 ? store::recordField(n).caption
                                                 : QString::fromLatin1(columns.at(n + 1).name);
                if (comparable(name) == title) {
                    out[c] = n;
                    taken[n] = true;
                    break;
                }
            }
        }
    // Unmatched titles are appended, in column order, to whatever the list already holds.
    if (unmatched)
        for (qsizetype c = 0; c < header.size(); ++c)
            if (!out[c])
                *unmatched << header.at(c);
    return out;
}

CsvExporter::CsvExporter(const store::RecordSchema &schema, CsvOptions options)
    : m_schema(schema), m_options(std::move(options)), m_format(schema, ValueStyle::spreadsheet()) {
    // No fields given means all exchangeable fields, in their order.
    if (m_options.fields.isEmpty())
        m_options.fields = exchangeableFields();
}

QStringList CsvExporter::header() const {
    QStringList out;
    for (int n : m_options.fields)
        out << columnTitle(m_schema, n);
    return out;
}

QString CsvExporter::quoted(const QString &value) {
    bool quote = false;
    for (QChar c : value)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    // Blanks at either end also force quotes: " x" is written as "" x"", and say "hi" as "say
    // ""hi""".
    if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()))
        quote = true;
    if (!quote)
        return value;
    QString q = value;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QByteArray CsvExporter::row(const QStringList &values, QStringList *notes) const {
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += quoted(values.at(i));
    }
    // UTF-8 holds every character, so notes are gathered only for Windows-1252.
    if (m_options.encoding != CsvEncoding::Windows1252)
        return line.toUtf8();
    if (notes) {
        const QString missing = notInCp1252(line);
        if (!missing.isEmpty())
            *notes << cannotHoldNote(missing);
    }
    return text::toCp1252(line);
}

void CsvExporter::appendStored(QByteArray &out, QByteArrayView stored) const {
    const StoredBytes &t = storedBytes();
    // Eight bytes at a time: any byte beyond ASCII, any byte that asks for quotes.
    constexpr quint64 kOnes = 0x0101010101010101ULL, kHighBits = 0x8080808080808080ULL;
    // The usual zero-byte test: XOR turns each byte equal to c into 0, and (v - ones) & ~v & highs
    // is non-zero exactly when some byte of v is 0; only that yes or no is used.
    const auto hasByte = [](quint64 word, char c) {
        const quint64 v = word ^ (kOnes * uchar(c));
        return (v - kOnes) & ~v & kHighBits; // not 0 when a byte of v is 0
    };
    quint64 high = 0, special = 0;
    qsizetype i = 0;
    for (; i + 8 <= stored.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, stored.data() + i, 8);
        // Any byte with its top bit set marks the value as non-ASCII.
        high |= word & kHighBits;
        special |= hasByte(word, ',') | hasByte(word, '"') | hasByte(word, '\n') | hasByte(word, '\r');
    }
    quint8 kinds = quint8((high ? kHigh : 0) | (special ? kQuote : 0));
    // The bytes left over after the last full word go through the table: 11 bytes give one word
    // and three lookups.
    for (; i < stored.size(); ++i)
        kinds |= t.kind[uchar(stored[i])];
    const bool quote =
        (kinds & kQuote) != 0 ||
        (!stored.isEmpty() && (t.blank[uchar(stored.front())] || t.blank[uchar(stored.back())]));
    // Bytes are copied unchanged when the file is Windows-1252 or when all of them are ASCII,
    // which reads the same in UTF-8.
    const bool asStored = m_options.encoding == CsvEncoding::Windows1252 || (kinds & kHigh) == 0;
    if (!quote && asStored) {
        out.append(stored);
        return;
    }
    if (quote)
        out += '"';
    for (char c : stored) {
        // A quote is doubled; in UTF-8 it is still the one byte.
        if (c == '"')
            out += '"';
        if (asStored)
            out += c;
        else
            out.append(t.utf8[uchar(c)].data(), t.utf8Length[uchar(c)]);
    }
    if (quote)
        out += '"';
}

ExchangeResult CsvExporter::run(const RecordView &view, const QString &path, const Progress &progress) const {
    QFile file(path);
    // An existing file is truncated; a file that cannot be opened throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExchangeError(TextExporter::cannotCreate(path));
    ExchangeResult result;
    result.path = path;
    QByteArray pending;
    QStringList notes;
    if (m_options.encoding != CsvEncoding::Windows1252 && m_options.byteOrderMark)
        pending += "\xEF\xBB\xBF";
    pending += row(header(), &notes);
    pending += "\r\n";
    for (const QString &n : notes)
        result.note(QStringLiteral("Header: ") + n);
    ViewWalk walk(view);
    const qint64 total = walk.gaugeTotal();
    progress.setCaption(TextExporter::kCaption);
    const bool utf8 = m_options.encoding != CsvEncoding::Windows1252;
    QByteArray scratch;
    QString unstored; // the row's values that had to be made as text, for what Windows-1252 lacks
    bool failed = false;
    const bool finished = walk.run(
        [&] {
            ++result.read;
            unstored.clear();
            bool first = true;
            for (int field : m_options.fields) {
                if (!first)
                    pending += ',';
                first = false;
                // Values go from the record's bytes to the file's; only those the table does not
                // hold as they are written (a date in another format, ...) are made as text.
                if (const std::optional<QByteArrayView> stored =
                        m_format.storedText(*view.table, field, scratch)) {
                    appendStored(pending, *stored);
                    continue;
                }
                // Here the formatted text is quoted before encoding, so quoting is judged on
                // characters, not bytes.
                const QString value = quoted(m_format.text(*view.table, field));
                pending += utf8 ? value.toUtf8() : text::toCp1252(value);
                // Only these text-made values are checked; stored bytes go out unchanged and need
                // no check.
                if (!utf8)
                    unstored += value;
            }
            pending += "\r\n";
            ++result.written;
            if (!unstored.isEmpty())
                if (const QString missing = notInCp1252(unstored); !missing.isEmpty())
                    result.note(recordText(result.read) + QStringLiteral(": ") + cannotHoldNote(missing));
            // At a megabyte the buffer goes to the file; a short write sets failed and stops the
            // walk by returning false.
            if (pending.size() >= 1024 * 1024) {
                failed = file.write(pending) != pending.size();
                pending.resize(0); // keeps its room for the next megabyte
                if (failed)
                    return false;
            }
            return true;
        },
        [&] {
            return progress.go({result.read, walk.gaugePosition(result.read), total});
        },
        [&](char letter) { progress.setCaption(letterCaption(TextExporter::kCaption, letter)); });
    // The rest of the buffer is written here, unless a write has already failed.
    if (!failed && !pending.isEmpty())
        failed = file.write(pending) != pending.size();
    if (failed || !file.flush())
        throw ExchangeError(QStringLiteral("Could not write the file %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    // cancelled reports a walk that did not finish; write failures have already thrown above.
    result.cancelled = !finished;
    return result;
}

} // namespace gb::exchange
