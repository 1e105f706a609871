#include "exchange/csvexporter.h"

#include "exchange/exchangefields.h"
#include "exchange/textexporter.h"
#include "platform/text/codepage.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include <QDir>
#include <QFile>

namespace gb::exchange {

QString columnTitle(const store::RecordSchema &schema, int field) {
    QString t = schema.caption(field).trimmed();
    if (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

namespace {

QString comparable(QString s) {
    s = s.trimmed();
    if (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s.trimmed().toCaseFolded();
}

} // namespace

QVector<int> matchColumns(const QStringList &header, const store::RecordSchema &schema,
                          QStringList *unmatched) {
    const QVector<int> fields = exchangeableFields();
    const dbase::FieldList columns = store::dataTemplateFields();
    QVector<int> out(header.size(), 0);
    QVector<bool> taken(store::kFieldCount + 1, false);
    // The user's captions first, then the built-in ones, then the column names: a caption the
    // user gave another field's name still goes where the user means.
    for (int pass = 0; pass < 3; ++pass)
        for (qsizetype c = 0; c < header.size(); ++c) {
            if (out[c])
                continue;
            const QString title = comparable(header.at(c));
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
    if (unmatched)
        for (qsizetype c = 0; c < header.size(); ++c)
            if (!out[c])
                *unmatched << header.at(c);
    return out;
}

CsvExporter::CsvExporter(const store::RecordSchema &schema, CsvOptions options)
    : m_schema(schema), m_options(std::move(options)), m_format(schema, ValueStyle::spreadsheet()) {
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
    if (m_options.encoding != CsvEncoding::Windows1252)
        return line.toUtf8();
    if (notes) {
        const QString missing = notInCp1252(line);
        if (!missing.isEmpty())
            *notes << QStringLiteral("characters Windows-1252 cannot hold are written as \"?\": %1")
                          .arg(missing);
    }
    return text::toCp1252(line);
}

ExchangeResult CsvExporter::run(const RecordView &view, const QString &path, const Progress &progress) const {
    QFile file(path);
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
    QStringList values;
    bool failed = false;
    const bool finished = walk.run(
        [&] {
            ++result.read;
            values.clear();
            notes.clear();
            for (int field : m_options.fields)
                values << m_format.text(*view.table, field);
            pending += row(values, &notes);
            pending += "\r\n";
            ++result.written;
            for (const QString &n : notes)
                result.note(recordText(result.read) + QStringLiteral(": ") + n);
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
    if (!failed && !pending.isEmpty())
        failed = file.write(pending) != pending.size();
    if (failed || !file.flush())
        throw ExchangeError(QStringLiteral("Could not write the file %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    result.cancelled = !finished;
    return result;
}

} // namespace gb::exchange
