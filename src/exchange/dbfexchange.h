#pragma once

#include "exchange/exchangeresult.h"
#include "exchange/progress.h"
#include "exchange/recordview.h"

#include "platform/dbase/fielddef.h"

namespace gb::app {
struct Folders;
}
namespace gb::dbase {
class DbfTable;
}

namespace gb::exchange {

// Export to a DBF file: a table of the program's own structure in the exchange folder, made as
// a copy of the empty data template, every column of every record of the view copied.
class DbfExporter {
public:
    // Texts the user sees.
    static inline const QString kAlreadyExists =
        QStringLiteral("File Already Exists!!! Do you want to Overwrite it?");
    static inline const QString kCannotCreate = QStringLiteral("Could Not Create A File For Export!!!");

    explicit DbfExporter(const app::Folders &folders) : m_folders(folders) {}

    // The path a name the user gave stands for: the exchange folder (made when it is missing),
    // the bare name cut at its first full stop, in upper case, ".DBF". Throws ExchangeError
    // (kCannotCreate) when nothing is left of the name.
    QString targetPath(const QString &name) const;
    bool exists(const QString &name) const;

    // Writes the records of the view into the table the name stands for. An existing one is
    // replaced only with overwrite (the answer to kAlreadyExists); without it, or when it cannot
    // be deleted or the new one made, ExchangeError with kCannotCreate.
    ExchangeResult run(const RecordView &view, const QString &name, bool overwrite,
                       const Progress &progress = {}) const;

    // "Data Exported Successfully to: ", a line break and the path.
    static QString successMessage(const QString &path);

private:
    const app::Folders &m_folders;
};

// Import from a DBF file of the exchange folder: every record appended to the current table,
// the fields copied by position. A table whose structure is not the program's is refused before
// anything is appended.
class DbfImporter {
public:
    // Texts the user sees.
    static inline const QString kCannotOpen = QStringLiteral("File Could Not Be Open!!!");
    static QString notOurs(const QString &path, const QString &problem);

    explicit DbfImporter(const app::Folders &folders) : m_folders(folders) {}

    // The path a name the user gave stands for in the exchange folder.
    QString sourcePath(const QString &name) const;
    // What makes these columns other than those of a data table; empty when they are the same
    // (names and kinds; widths may differ, a value that does not fit is noted).
    static QString structureProblem(const dbase::FieldList &fields);

    // Appends every record of the table the name stands for to table. Throws ExchangeError
    // (kCannotOpen) when it is not there or cannot be opened, and notOurs() when its structure
    // is not the program's.
    ExchangeResult run(dbase::DbfTable &table, const QString &name, const Progress &progress = {}) const;

private:
    const app::Folders &m_folders;
};

} // namespace gb::exchange
