#pragma once

#include "platform/dbase/fielddef.h"

#include <QByteArray>
#include <memory>

namespace gb::dbase {

// What a key expression reads from a row.
class RowView {
public:
    virtual ~RowView() = default;
    // The field's raw bytes in the record buffer (length = the field's length).
    virtual QByteArrayView fieldBytes(int field) const = 0;
    // The whole text of a memo field, Windows-1252 bytes; empty when the field has no memo.
    // May throw EngineError when the memo cannot be read.
    virtual QByteArray memoText(int field) const = 0;
};

// A dBASE index key expression compiled against a table's columns: column names, + and -,
// UPPER, SUBSTR, MLINE, DTOS, STR(x, len, dec), date constants such as {12/31/3099}, string
// and number literals. Character results are fixed-width keys compared byte by byte.
//
// Also understood: LEFT, RIGHT, TRIM/RTRIM, LTRIM, VAL, DTOC, IIF with the comparisons
// = == <> # != < <= > >= $ and .AND. .OR. .NOT. .T. .F., ALIAS->COLUMN. Function names may be
// shortened to four letters. Numbers are exact decimals (nine decimals kept); an empty date
// counts as Julian day 0 in arithmetic. MLINE(memo, n) is the n-th line of the memo, always
// kMemoLineWidth bytes wide.
class KeyExpression {
public:
    KeyExpression();
    ~KeyExpression();
    KeyExpression(const KeyExpression &);
    KeyExpression &operator=(const KeyExpression &);
    KeyExpression(KeyExpression &&) noexcept;
    KeyExpression &operator=(KeyExpression &&) noexcept;

    static constexpr int kMaxKeyLength = 100; // bytes of a character key
    static constexpr int kMemoLineWidth = 50; // bytes of an MLINE() value (the memo width)

    // Throws DbError naming the expression and what is wrong with it.
    static KeyExpression compile(const QByteArray &text, const FieldList &fields);

    bool isValid() const;
    const QByteArray &text() const;
    // 'C' character, 'N' numeric, 'D' date: the key type of a tag built on it.
    char type() const;
    // Width in bytes of an evaluated key (for 'N' and 'D' the width of their index key form).
    int length() const;
    // Evaluates over a row; the result has exactly length() bytes. For 'N' and 'D' results the
    // bytes are the dBASE IV MDX key forms of those types.
    QByteArray evaluate(const RowView &row) const;
    // Indexes of the fields the expression reads.
    QVector<int> fieldsUsed() const;

private:
    struct Impl;
    std::shared_ptr<const Impl> d;
};

// Orders two keys of a tag's key type: memcmp for 'C', by value for 'N' and 'D'.
//
// 'N' keys (12 bytes) are dBASE IV MDX numbers: byte 0 is 0x34 plus the number of digits
// before the decimal point (less than 0x34 for values below 0.1: 0x33 for 0.05), byte 1 holds
// the sign in bit 7 (set when negative), the number of digits stored in bits 2-6 and bit 0
// set; bytes 2-11 are up to 20 digits as packed BCD, high nibble first, without leading zeros
// nor trailing zeros after the decimal point. 20.5 is 36 0D 20 50 00..., zero is 34 01 00...
// 'D' keys (8 bytes) are the Julian day number as a little-endian IEEE double; 0 for an
// empty date.
int compareKeys(char keyType, const char *a, const char *b, int length);

} // namespace gb::dbase
