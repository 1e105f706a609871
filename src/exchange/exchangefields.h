#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace gb::app {
struct Folders;
}
namespace gb::store {
struct RecordSchema;
struct Session;
} // namespace gb::store

namespace gb::exchange {

// The fields an export or import can take: every field of the record but the pictures, in
// number order.
QVector<int> exchangeableFields();
// Their labels (the user's captions), in the order given.
QStringList fieldLabels(const store::RecordSchema &schema, const QVector<int> &fields);
// The fields of these labels, compared without regard to case; a label that names no
// exchangeable field is left out.
QVector<int> fieldsOfLabels(const store::RecordSchema &schema, const QStringList &labels);

// Import appends records: it is not offered to a user whose access to the current database is
// read-only.
bool importAllowed(const store::Session &session, const app::Folders &folders);

// The folder of DBF exports and imports, "EXPIMP" in the data folder; made when it is missing.
// Throws ExchangeError when it cannot be made.
QString exchangeFolder(const app::Folders &folders);
inline const QString kExchangeFolderName = QStringLiteral("EXPIMP");

// The table file a user's name stands for: the bare file name (any folder part is dropped, so
// nothing outside the exchange folder is reached), cut at its first full stop, in upper case,
// with ".DBF". Empty when nothing is left of the name.
QString dbfFileName(const QString &userName);

} // namespace gb::exchange
