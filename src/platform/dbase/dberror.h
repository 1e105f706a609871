#pragma once

#include <QLoggingCategory>
#include <QString>
#include <exception>
#include <stdexcept>

// The engine's log: failures it cannot throw (closing a file, cancelling an edit) are written
// there as warnings, under the category "gearbook.dbase".
Q_DECLARE_LOGGING_CATEGORY(lcDbase)

namespace gb::dbase {

// Any failure of a table or of the engine. The message names the file and what is wrong.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The narrower engine errors, such as a memo that cannot be read.
class EngineError : public DbError {
public:
    using DbError::DbError;
};

// The table or row is held by another user: an open that conflicts with someone else's open
// mode, or a row locked by another cursor or process. Nothing is wrong with the files.
class DbLockError : public DbError {
public:
    using DbError::DbError;
};

// How every message of the engine names a file: its full path, with the system's separators.
QString displayPath(const QString &path);
// "<the file's full path>: <what>", the form of every message about a file.
QString fileMessage(const QString &path, const QString &what);

// Writes a failure that is not thrown to the engine's log: what was being done, and the error.
void logFailure(const QString &what, const std::exception &error) noexcept;

} // namespace gb::dbase
