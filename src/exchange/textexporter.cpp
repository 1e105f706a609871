/*
 * Writes a view's records as Windows-1252 text lines. run walks the view, gets each chosen field's
 * text from ValueFormat, builds the line with line() and buffers the output. It writes to the file
 * at about each megabyte and reports progress between runs of the walk. line() encloses values in
 * the delimiter and doubles it inside; without one, it notes values holding the separator or a
 * line end.
 */
#include "exchange/textexporter.h"

#include "exchange/delimitedreader.h"
#include "platform/text/codepage.h"
#include "store/recordschema.h"

#include <QDir>
#include <QFile>

namespace gb::exchange {

QString TextExporter::cannotCreate(const QString &path) {
    return QStringLiteral("Could not create the file %1").arg(QDir::toNativeSeparators(path));
}

QString letterCaption(const QString &caption, char letter) {
    return caption + QStringLiteral(" (") + QLatin1Char(letter) + QLatin1Char(')');
}

TextExporter::TextExporter(const store::RecordSchema &schema, TextOptions options, ValueStyle style)
    : m_schema(schema), m_options(std::move(options)), m_format(schema, style) {}

QByteArray TextExporter::line(const QStringList &values, QStringList *notes) const {
    const char sep = m_options.separator;
    const char delim = m_options.delimiter;
    QByteArray out;
    for (qsizetype i = 0; i < m_options.fields.size(); ++i) {
        const int field = m_options.fields.at(i);
        const bool memo = m_format.isMemo(field);
        QString value = i < values.size() ? values.at(i) : QString();
        if (i > 0)
            out += sep;
        if (memo) {
            // The mark encloses the memo, so it cannot stand inside one; it is removed and noted.
            if (value.contains(QLatin1Char(DelimitedReader::kMemoMark))) {
                value.remove(QLatin1Char(DelimitedReader::kMemoMark));
                if (notes)
                    *notes << QStringLiteral("%1: the byte 0x03 cannot be written in a memo and is left out")
                                  .arg(m_schema.caption(field));
            }
            // Stray CRs are dropped before the LFs become CR LF, so "a\r\nb" stays "a\r\nb" rather
            // than becoming "a\r\r\nb".
            value.remove(QLatin1Char('\r'));
            value.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        }
        QByteArray bytes = text::toCp1252(value);
        if (delim) {
            bytes.replace(QByteArray(1, delim), QByteArray(2, delim));
        } else if (!memo && notes) {
            if (bytes.contains(sep))
                *notes << QStringLiteral("%1: the value holds the separator and will not read back as it was")
                              .arg(m_schema.caption(field));
            if (bytes.contains('\n') || bytes.contains('\r'))
                *notes << QStringLiteral("%1: the value holds a line end and will not read back as it was")
                              .arg(m_schema.caption(field));
        }
        if (delim)
            out += delim;
        if (memo) {
            out += DelimitedReader::kMemoMark;
            out += bytes;
            out += DelimitedReader::kMemoMark;
        } else {
            out += bytes;
        }
        if (delim)
            out += delim;
    }
    return out;
}

ExchangeResult TextExporter::run(const RecordView &view, const QString &path,
                                 const Progress &progress) const {
    // Options that cannot make a file throw here, before any existing file is truncated.
    m_options.check();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExchangeError(cannotCreate(path));
    ExchangeResult result;
    result.path = path;
    ViewWalk walk(view);
    // This is taken before the walk because it decides whether positions are record numbers.
    const qint64 total = walk.gaugeTotal();
    progress.setCaption(kCaption);
    QByteArray pending;
    QStringList values, notes;
    bool failed = false;
    const bool finished = walk.run(
        [&] {
            ++result.read;
            values.clear();
            notes.clear();
            for (int field : m_options.fields) {
                QString note;
                values << m_format.text(*view.table, field, &note);
                if (!note.isEmpty())
                    notes << m_schema.caption(field) + QStringLiteral(": ") + note;
            }
            pending += line(values, &notes);
            pending += "\r\n";
            ++result.written;
            for (const QString &n : notes)
                result.note(recordText(result.read) + QStringLiteral(", ") + n);
            // A short write makes visit return false, which stops the walk.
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
        [&](char letter) { progress.setCaption(letterCaption(kCaption, letter)); });
    // What is left is written even after a cancel, so every record counted as written reaches the
    // file.
    if (!failed && !pending.isEmpty())
        failed = file.write(pending) != pending.size();
    if (failed || !file.flush())
        throw ExchangeError(QStringLiteral("Could not write the file %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Only breathe, that is progress.go returning false, can end the walk early here, since a
    // failed write has already thrown.
    result.cancelled = !finished;
    return result;
}

} // namespace gb::exchange
