/*
 * Reads and writes comma-separated rows. CsvReader::readRow takes one character at a time from a
 * text stream and tracks whether it is inside a quoted field. csvField and csvRow quote only the
 * values that need it, so each cell that csvRow writes reads back through readRow as the same
 * text.
 */
#include "platform/dbase/csv.h"

namespace gb::dbase {

// A quote opens a quoted field only as the first character of a field; a quote later in an
// unquoted field is kept as text. Inside quotes a doubled quote gives one quote, and a single
// quote closes the field, after which the next character is handled as if outside. For example,
// `"a,""b""",c` gives the cells `a,"b"` and `c`.
bool CsvReader::readRow(QStringList &row) {
    row.clear();
    if (m_in.atEnd())
        return false;
    QString field;
    bool quoted = false;
    bool any = false;
    QChar c;
    while (!m_in.atEnd()) {
        m_in >> c;
        any = true;
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (!m_in.atEnd()) {
                    QChar d;
                    m_in >> d;
                    if (d == QLatin1Char('"')) {
                        field += d;
                        continue;
                    }
                    quoted = false;
                    c = d; // fall through with the character after the closing quote
                } else {
                    quoted = false;
                    continue;
                }
            } else {
                field += c;
                continue;
            }
        }
        // Outside quotes a lone '\r' is dropped, so CR LF and LF line ends give the same row.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row << field;
            return true;
        } else if (c == QLatin1Char('\r')) {
            // part of a CR LF line end
        } else {
            field += c;
        }
    }
    // Input that ends without a line break still yields its last row.
    if (any)
        row << field;
    return any;
}

// For example, `say "hi"` becomes `"say ""hi"""`; a value with no comma, quote or line break is
// written as it is.
QString csvField(const QString &value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString q = value;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString csvRow(const QStringList &values) {
    QStringList out;
    out.reserve(values.size());
    for (const QString &v : values)
        out << csvField(v);
    return out.join(QLatin1Char(','));
}

} // namespace gb::dbase
