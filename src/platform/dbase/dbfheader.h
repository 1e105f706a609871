#pragma once

#include "platform/dbase/fielddef.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

namespace gb::dbase {

// The header of a table file (.dbf): the 32-byte file header and the field descriptors.
struct DbfHeader {
    static constexpr int kFileHeaderSize = 32;
    static constexpr int kFieldDescriptorSize = 32;
    static constexpr int kMaxRecordLength = 65535;
    static constexpr int kMaxFields = 255;

    // Bytes of the file header we keep up to date ourselves.
    static constexpr int kOffsetDate = 1;
    static constexpr int kOffsetRecordCount = 4;
    static constexpr int kOffsetIncomplete = 14;   // set while a change is half done
    static constexpr int kOffsetIndexedCount = 16; // record count the production index was last kept for
    static constexpr int kOffsetMdxFlag = 28;
    static constexpr int kOffsetLanguage = 29;

    static constexpr uint8_t kLanguageAnsi = 0x57; // Windows ANSI, code page 1252

    uint8_t version = 0x03;
    QDate lastUpdate;
    uint32_t recordCount = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint8_t incomplete = 0;
    uint32_t indexedCount = 0;
    uint8_t mdxFlag = 0;
    uint8_t languageDriver = kLanguageAnsi;
    FieldList fields;

    bool isFoxPro() const { return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5; }
    bool hasMemoFile() const;
    bool isDBase4Memo() const { return version == 0x8B || version == 0x8E || (version & 0x07) == 0x04; }
    int fieldIndex(QByteArrayView name) const; // case-insensitive; -1 when absent

    // Validates the header against the file size; DbError naming the file at path when the header
    // lies. Whether the file holds the records the header counts is for the reader to judge.
    static DbfHeader parse(const QByteArray &bytes, int64_t fileSize, const QString &path);
    // Number of bytes parse() needs to see: the file header tells how long the whole header is.
    static int headerLengthFrom(const QByteArray &first32);

    // A header for a new table with these columns (offsets and the record length are computed).
    // DbError when a column is not valid for a table of the engine.
    static DbfHeader forNewTable(FieldList fields, bool productionIndex);
    QByteArray serialize() const;
    // The 32-byte file header alone (what changes while a table is in use).
    QByteArray serializeFileHeader() const;
};

// Reading and writing one column's value in a record buffer (the buffer starts with the
// deletion flag; FieldDef::offset counts from the byte after it).
namespace fieldcodec {

QByteArrayView raw(const FieldDef &f, const QByteArray &record);
bool isEmpty(const FieldDef &f, const QByteArray &record);
QByteArray text(const FieldDef &f, const QByteArray &record);         // right-trimmed bytes
QByteArrayView textView(const FieldDef &f, const QByteArray &record); // the same, in place
std::optional<double> number(const FieldDef &f, const QByteArray &record);
QDate date(const FieldDef &f, const QByteArray &record);
// Block number of a memo or binary column; 0 when it has none.
uint32_t memoBlock(const FieldDef &f, const QByteArray &record);

void setText(const FieldDef &f, QByteArray &record, QByteArrayView bytes); // cut or padded
void setNumber(const FieldDef &f, QByteArray &record, double value);       // DbError when too wide
// A number given as plain decimal text ([-]digits[.digits]) written as setNumber() writes its
// value, without reading it as a double: false, the record untouched, for other text, more
// decimals than the field keeps, more than 15 digits shown, or too wide a value.
bool setPlainNumber(const FieldDef &f, QByteArray &record, QByteArrayView text);
void setDate(const FieldDef &f, QByteArray &record, const QDate &date);
void setLogical(const FieldDef &f, QByteArray &record, std::optional<bool> value);
void setMemoBlock(const FieldDef &f, QByteArray &record, uint32_t block);
void clear(const FieldDef &f, QByteArray &record);
QString formatNumber(double value, int decimals);

} // namespace fieldcodec

} // namespace gb::dbase
