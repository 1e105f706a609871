/*
 * Maps column type letters to print kinds and turns a field of the table's current record into
 * printed text. It also trims trailing white space.
 */
#include "printing/fieldvalue.h"

#include "platform/dbase/table.h"
#include "printing/reportrenderer.h"
#include "settings/datetext.h"

namespace gb::printing {

FieldKind fieldKindOf(char type) {
    switch (type) {
    case 'N':
    case 'F':
    case 'I':
    case 'Y': return FieldKind::Numeric;
    case 'M': return FieldKind::Memo;
    case 'B':
    case 'G': return FieldKind::Picture;
    case 'D': return FieldKind::Date;
    // Only 'D' prints as a date here. Any other letter is text.
    default: return FieldKind::Text;
    }
}

QString fieldText(const dbase::DbfTable &t, int column, FieldKind kind, int decimals,
                  const QString &datePattern, QChar dateSeparator) {
    switch (kind) {
    case FieldKind::Numeric:
        // An empty numeric field prints nothing rather than zero.
        return t.isEmpty(column)
                   ? QString()
                   : ReportRenderer::formatNumber(static_cast<long double>(t.asFloat(column)), decimals);
    case FieldKind::Date: {
        const QDate d = t.asDate(column);
        return d.isValid() ? settings::formatDate(d, datePattern, dateSeparator) : QString();
    }
    case FieldKind::Memo:
    case FieldKind::Picture: return QString();
    case FieldKind::Text: break;
    }
    return t.asString(column);
}

QString trimmedRight(QString s) {
    qsizetype n = s.size();
    // Only trailing white space goes, so a string of spaces ends up empty and leading spaces stay.
    while (n > 0 && s[n - 1].isSpace())
        --n;
    s.truncate(n);
    return s;
}

} // namespace gb::printing
