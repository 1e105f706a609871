#pragma once

#include <QChar>
#include <QString>
#include <QVector>

namespace gb::exchange {

// The choices of a text file: the fields in their order, the byte between values and the one
// around them. Bytes are Windows-1252.
struct TextOptions {
    // Texts the user sees.
    static inline const QString kNoSeparator =
        QStringLiteral("Please choose the character that separates the fields.");
    static inline const QString kNoFields = QStringLiteral("Please include at least one field.");
    static inline const QString kSameCharacters =
        QStringLiteral("The fields cannot be separated and delimited by the same character.");
    static inline const QString kBadCharacter =
        QStringLiteral("Line ends and the memo marks cannot separate or delimit the fields.");

    static constexpr char kTab = '\t';
    static constexpr char kComma = ',';
    static constexpr char kQuote = '"';

    QVector<int> fields;   // field numbers, in the order of the file
    char separator = kTab; // 0: none chosen
    char delimiter = 0;    // 0: values are not enclosed

    // The byte of a character the user typed: its Windows-1252 byte, 0 for an empty text or a
    // character Windows-1252 cannot hold.
    static char byteOf(const QString &typed);

    // Throws ExchangeError with the message when the choices cannot make or read a file.
    void check() const;
};

} // namespace gb::exchange
