#pragma once

#include <QByteArray>
#include <QVector>

namespace gb::dbase {

// One column of a table as its field descriptor gives it.
struct FieldDef {
    QByteArray name; // as stored, at most 10 characters, upper case for tables we create
    char type = 'C'; // 'C' character, 'N'/'F' numeric, 'D' date, 'L' logical, 'M' memo, 'B' binary, ...
    int length = 0;
    int decimals = 0;
    int offset = 0; // byte offset of the value in the record, counted after the deletion flag

    bool isMemoLike() const { return type == 'M' || type == 'B' || type == 'G'; }
};

using FieldList = QVector<FieldDef>;

} // namespace gb::dbase
