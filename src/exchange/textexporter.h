#pragma once

#include "exchange/exchangeresult.h"
#include "exchange/progress.h"
#include "exchange/recordview.h"
#include "exchange/textoptions.h"
#include "exchange/valueformat.h"

#include <QByteArray>
#include <QStringList>

namespace gb::exchange {

// Export to a text file: one line per record, ending in CR LF; the chosen fields in their order
// separated by the separator; with a delimiter every value enclosed in it, a delimiter inside a
// value doubled; a memo as 0x03, its lines joined by CR LF, 0x03; dates in the field's own date
// format, numbers plain with the system's decimal separator. Windows-1252.
class TextExporter {
public:
    // Texts the user sees.
    static inline const QString kCaption = QStringLiteral("Exporting. Please Wait...");
    static QString cannotCreate(const QString &path);

    TextExporter(const store::RecordSchema &schema, TextOptions options,
                 ValueStyle style = ValueStyle::system());

    // Writes the records of the view into path; an existing file is overwritten. Throws
    // ExchangeError when the options cannot make a file or the file cannot be made; the
    // result notes every value that will not read back as it was (without a delimiter, a value
    // that holds the separator or a line end).
    ExchangeResult run(const RecordView &view, const QString &path, const Progress &progress = {}) const;

    // One record's line without its line end, from the values of the chosen fields in their
    // order (memos with their lines joined by "\n"). Adds to notes what will not read back as it
    // was, naming the field.
    QByteArray line(const QStringList &values, QStringList *notes = nullptr) const;

private:
    const store::RecordSchema &m_schema;
    TextOptions m_options;
    ValueFormat m_format;
};

// The caption of the progress window while a letter is exported: "Exporting. Please Wait... (B)".
QString letterCaption(const QString &caption, char letter);

} // namespace gb::exchange
