#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace gb::dbase {

// Comma-separated values as RFC 4180 has them: quoted fields may hold commas, quotes ("")
// and line breaks.
class CsvReader {
public:
    explicit CsvReader(QTextStream &in) : m_in(in) {}
    // The next row; false at the end of the input.
    bool readRow(QStringList &row);

private:
    QTextStream &m_in;
};

QString csvField(const QString &value);
QString csvRow(const QStringList &values); // without the line end

} // namespace gb::dbase
