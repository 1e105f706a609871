#pragma once

#include <QChar>
#include <QString>

namespace gb::dbase {
class DbfTable;
}

namespace gb::printing {

// How a field prints, by its column type.
enum class FieldKind { Text, Numeric, Date, Memo, Picture };
FieldKind fieldKindOf(char type);

// A field of the current record as reports and labels print it: numbers grouped with two
// decimals when the field has any, dates in the field's pattern, text as it stands; memos and
// pictures give no text.
QString fieldText(const dbase::DbfTable &table, int column, FieldKind kind, int decimals,
                  const QString &datePattern, QChar dateSeparator);

QString trimmedRight(QString s);

} // namespace gb::printing
