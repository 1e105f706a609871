/*
 * Turns a typed character into its single Windows-1252 byte and validates a set of text choices,
 * throwing ExchangeError with the user message of the first rule that fails.
 */
#include "exchange/textoptions.h"

#include "exchange/exchangeresult.h"
#include "platform/text/codepage.h"

namespace gb::exchange {

char TextOptions::byteOf(const QString &typed) {
    if (typed.isEmpty())
        return 0;
    const QString first = typed.left(1);
    const QByteArray b = text::toCp1252(first);
    // The round trip rejects a character that does not encode to exactly one byte or does not
    // decode back to itself, so it yields 0.
    if (b.size() != 1 || text::fromCp1252(b) != first)
        return 0;
    return b.at(0);
}

void TextOptions::check() const {
    if (separator == 0)
        throw ExchangeError(kNoSeparator);
    if (fields.isEmpty())
        throw ExchangeError(kNoFields);
    // A zero separator has already thrown, so this only catches two equal nonzero bytes.
    if (separator == delimiter)
        throw ExchangeError(kSameCharacters);
    for (char c : {separator, delimiter})
        if (c == '\r' || c == '\n' || c == '\x03')
            throw ExchangeError(kBadCharacter);
}

} // namespace gb::exchange
