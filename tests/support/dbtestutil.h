#pragma once

#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

namespace gb::test {

// A table shaped like Gearbook's data table but small: a record number, a mark, a name, a
// price, a date, a memo and a binary column.
dbase::FieldList sampleFields();
enum SampleColumn { ColRecno = 0, ColMark, ColName, ColPrice, ColDate, ColFlag, ColNotes, ColPicture };

// Opens folder/name with the given mode and current tag.
void openTable(dbase::DbfTable &t, const QString &folder, const QString &name, bool exclusive = false,
               const QString &tag = QString());

// The bytes of a file; empty when it cannot be read.
QByteArray readAll(const QString &path);
// Replaces a file's bytes; a file that cannot be written ends the test program.
void writeAll(const QString &path, const QByteArray &bytes);
// The bytes of every file in a folder, to prove that a failed operation wrote nothing.
QMap<QString, QByteArray> snapshot(const QString &folder);

// Bytes written as hex digits, with or without spaces between them: hex("06 4c 61").
QByteArray hex(const char *digits);
// Bytes given one by one as numbers from 0 to 255.
QByteArray bytes(std::initializer_list<int> values);
// A 32-bit number as the four bytes the files hold, the lowest first.
QByteArray littleEndian32(uint32_t value);
// A string of the settings' value stream: the tag 06, a length byte and the bytes.
QByteArray taggedString(const QByteArray &text);

// Runs a program and returns its standard output; fails the test when it exits non-zero.
QByteArray runTool(const QString &program, const QStringList &args, int *exitCode = nullptr,
                   QByteArray *stdErr = nullptr);
bool haveProgram(const QString &program);

// A copy of the third-party sample tables in a writable folder.
QString copySamples(const QString &toFolder);

} // namespace gb::test
