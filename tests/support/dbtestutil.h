#pragma once

#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace gb::test {

// A table shaped like Gearbook's data table but small: a record number, a mark, a name, a
// price, a date, a memo and a binary column.
dbase::FieldList sampleFields();
enum SampleColumn { ColRecno = 0, ColMark, ColName, ColPrice, ColDate, ColFlag, ColNotes, ColPicture };

// Opens folder/name with the given mode and current tag.
void openTable(dbase::DbfTable &t, const QString &folder, const QString &name, bool exclusive = false,
               const QString &tag = QString());

QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);
// The bytes of every file in a folder, to prove that a failed operation wrote nothing.
QMap<QString, QByteArray> snapshot(const QString &folder);

// Runs a program and returns its standard output; fails the test when it exits non-zero.
QByteArray runTool(const QString &program, const QStringList &args, int *exitCode = nullptr,
                   QByteArray *stdErr = nullptr);
bool haveProgram(const QString &program);

// A copy of the third-party sample tables in a writable folder.
QString copySamples(const QString &toFolder);

} // namespace gb::test
