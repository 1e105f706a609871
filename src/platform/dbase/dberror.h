#pragma once

#include <QString>
#include <stdexcept>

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

} // namespace gb::dbase
