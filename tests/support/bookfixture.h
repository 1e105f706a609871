#pragma once

#include "app/folders.h"
#include "platform/dbase/table.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/scriptedprompt.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdint>
#include <memory>

namespace gb::test {

// The values of one record by column of the data table: a QString (text or memo), a number
// (double or int), a QDate or a QByteArray (a picture). A column left out stays empty.
using RecordValues = QMap<int, QVariant>;

// What the book's windows work on, made by hand: an installation in a scratch folder (as
// freshInstall lays it out), its database with the sort index, the user options, the record
// operations and a scripted prompt that answers every question while the fixture lives.
//
// The database, the sort index and the record operations are made again by start(); whatever
// keeps them by reference (pages, engines) must go before close() or the next start().
class BookFixture {
public:
    BookFixture();
    ~BookFixture();
    BookFixture(const BookFixture &) = delete;
    BookFixture &operator=(const BookFixture &) = delete;

    // --- the installation and the database
    // The scratch folder that holds the installation.
    QString root() const { return m_dir.path(); }
    // A file of the scratch folder, beside the installation.
    QString scratchPath(const QString &name) const { return m_dir.filePath(name); }
    // A file of the data folder.
    QString dataPath(const QString &name) const { return app::Folders::join(folders.dataFolder, name); }

    // Closes what is open, lays out a fresh installation in the scratch folder and starts().
    void install();
    // Closes what is open and makes a new prompt, the database and its sort index on the
    // installation as it is, the database not yet opened (so that handlers can be set first).
    void start();
    // Opens the database; what its first open reported is taken out of the prompt.
    bool openDatabase();
    // The options back to their defaults, a fresh installation and its database opened.
    bool open();
    // The record operations, the sort index and the database go, in that order. The prompt
    // stays until the next start().
    void close();

    ScriptedPrompt &prompt() { return *m_prompt; }
    store::Database &db() { return *m_db; }
    dbase::DbfTable &data() { return m_db->data(); }
    store::SortIndex &index() { return *m_index; }
    // The record operations on the sort index and the options, made at the first call after
    // start().
    store::RecordOps &ops();

    app::Folders folders;
    settings::UserOptions options;

    // --- records
    // Appends a record with these values and posts it; returns its record number.
    uint32_t addRecord(const RecordValues &values);
    // Appends one record per name (field 1), nothing else filled in.
    void addRecords(const QStringList &names);
    // A column of the data table's current row, of the kind addRecord takes: a QString for a
    // text or memo, a double for a number, a QDate, a QByteArray for a picture.
    QVariant value(int column) const;
    // The text of a column in every row of the data table, in its current order and range.
    QStringList texts(int column = store::kFirstFieldColumn);

    // --- the order
    // Sorts by one column, ascending, with the letter tabs option on or off; false when the
    // sort index cannot be applied.
    bool sortBy(int column, bool letterTabs);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<store::Database> m_db;
    std::unique_ptr<store::SortIndex> m_index;
    std::unique_ptr<store::RecordOps> m_ops;
};

} // namespace gb::test
