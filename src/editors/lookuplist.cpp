/*
 * Reads the items of a lookup list table, and makes a missing list table by copying a template.
 * readLookupList gathers column 0 of every row in tag IDX order when the tag exists, and otherwise
 * sorts the items by character code afterwards. Any database error empties the items and keeps the
 * engine's message. createLookupList copies the template only when no file of that name exists, in
 * any letter case.
 */
#include "editors/lookuplist.h"

#include "app/folders.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"

#include <algorithm>

namespace gb::editors {

LookupListRead readLookupList(const QString &folder, const QString &fileName) {
    LookupListRead result;
    // Checked before the try, so found is reported even when opening the table fails.
    result.found = dbase::fileExistsNoCase(folder, fileName);
    try {
        dbase::DbfTable table;
        table.setFolder(folder);
        table.setFileName(fileName);
        table.open();
        bool hasTag = false;
        for (const dbase::TagInfo &tag : table.tags())
            hasTag = hasTag || tag.name.compare(kListTag, Qt::CaseInsensitive) == 0;
        if (hasTag)
            table.setCurrentTag(kListTag);
        // A table with no column at all gives an empty list that still counts as ok.
        if (table.fieldCount() > kListItemColumn) {
            for (table.first(); !table.eof(); table.next())
                result.items << table.asString(kListItemColumn);
        }
        table.close();
        if (!hasTag)
            std::sort(result.items.begin(), result.items.end(),
                      [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; });
        result.ok = true;
    } catch (const dbase::DbError &e) {
        // Rows read before the error are dropped, so a failed read never returns a partial list.
        result.items.clear();
        result.error = e.message();
    }
    return result;
}

bool createLookupList(const QString &templatePath, const QString &folder, const QString &fileName,
                      QString *error) {
    if (dbase::fileExistsNoCase(folder, fileName))
        return true;
    try {
        dbase::engine::copyTable(templatePath, app::Folders::join(folder, fileName));
        return true;
    } catch (const dbase::DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

} // namespace gb::editors
