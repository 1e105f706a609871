#pragma once

#include <QString>
#include <QStringList>

namespace gb::editors {

// A lookup list table (list1.dbf .. list5.dbf in the database folder): column 0 holds the
// item, the production index tag IDX orders the items.
inline const QString kListTag = QStringLiteral("IDX");
constexpr int kListItemColumn = 0;

// The message shown when a missing list table cannot be made from the template; path is the
// list table's full path in the system's form.
inline QString cannotCreateListMessage(const QString &path) {
    return QStringLiteral("Error! Could not create a list file: \r") + path;
}

struct LookupListRead {
    bool ok = false;    // false: the table could not be opened or read
    bool found = false; // the table file exists
    QStringList items;  // in the order of tag IDX
    QString error;      // the engine's message when not ok
};

// Reads every item of folder/fileName, opened shared, in the order of tag IDX. A table without
// that tag is read in file order and sorted the way the tag sorts (by character code).
// Never throws.
LookupListRead readLookupList(const QString &folder, const QString &fileName);

// Makes folder/fileName as a copy of the template list table at templatePath (its memo and
// index files travel with it). False when the copy fails; a table already there is left alone
// and counts as made.
bool createLookupList(const QString &templatePath, const QString &folder, const QString &fileName,
                      QString *error = nullptr);

} // namespace gb::editors
