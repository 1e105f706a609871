#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace gb::exchange {

// An export or import that could not start (a file that cannot be made or opened, no separator,
// no field chosen, a table of another structure): nothing was written. The text is the one to
// show.
class ExchangeError : public std::runtime_error {
public:
    explicit ExchangeError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// What an export or import did. Records read from the source, written to the target, refused
// (not written, each with its reason) and the ones written with something not kept as it was
// (a value that is no number or date, a value cut to its column, a character the file or the
// table cannot hold), each noted.
struct ExchangeResult {
    // Texts the user sees.
    static inline const QString kImportedSuccessfully = QStringLiteral("Data Imported Successfully!!!");
    static inline const QString kExportedSuccessfully = QStringLiteral("Data Exported Successfully to: ");

    // At most this many reasons and notes are kept; the counts go on.
    static constexpr int kKeptLines = 200;

    qint64 read = 0;
    qint64 written = 0;
    qint64 refused = 0;
    qint64 noted = 0; // notes, one per value not kept as it was
    QStringList refusals;
    QStringList notes;
    bool cancelled = false;
    QString path; // the file written or read

    void refuse(const QString &reason);
    void note(const QString &what);
    // True when every record read was written as it was and nothing was cancelled.
    bool complete() const { return !cancelled && refused == 0 && noted == 0; }
    // "Records read: 10, written: 9, refused: 1." (with the notes and the cancel when there are).
    QString counts() const;
    // After an import: "Data Imported Successfully!!!" when it is complete, else the counts with
    // the first reasons and notes.
    QString importMessage() const;
    // Every reason and note, one a line, with a last line when some were not kept.
    QStringList details() const;
};

// Where a record came from or went to, for reasons and notes: "Line 12" or "Record 7".
QString lineText(qint64 line);
QString recordText(qint64 record);

} // namespace gb::exchange
