/*
 * Describes the columns of the three template tables and makes any of them that is missing from
 * the program folder. Each field list is built from small field definitions. makeTemplate creates
 * a table under a scratch name, opens it alone to add its index tags, lets it close at the end of
 * the block, and only then renames it to its real name. ensureTemplateTables runs this for the
 * data, catalog and list templates in turn and skips each one whose file is already there.
 */
#include "store/tableschema.h"

#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"

#include <QFileInfo>

namespace gb::store {

using dbase::DbfTable;
using dbase::FieldDef;
using dbase::FieldList;

namespace {

// Length and decimals stay 0 unless given, as for the date, memo and binary columns below.
FieldDef column(const char *name, char type, int length = 0, int decimals = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

void makeTemplate(const QString &folder, const QString &fileName, const FieldList &fields,
                  const QList<QPair<QString, QString>> &tags) {
    // A file of that name in any letter case counts as complete and is left untouched, so repeated
    // calls make nothing new.
    if (dbase::fileExistsNoCase(folder, fileName))
        return;
    // Made under a scratch name and renamed when complete, so that a template is never left
    // half made.
    const QString scratch = QStringLiteral("new$") + fileName;
    dbase::engine::createTable(folder, scratch, fields, true);
    {
        // The inner block ends t's life before the rename, so this table no longer holds the
        // scratch file open when it is renamed.
        DbfTable t;
        t.setFolder(folder);
        t.setFileName(scratch);
        t.setExclusive(true);
        t.open();
        for (const auto &[name, expression] : tags)
            t.addTag(name, expression, {});
    }
    dbase::engine::renameTable(folder, scratch, fileName);
}

} // namespace

// List order is column order. RECNUM at 0 and FMARK at 1 match kRecordNumberColumn and
// kFilterMarkColumn, and the field numbered n in the trailing comments lands in column n + 1, so
// reordering these entries moves every data column position.
FieldList dataTemplateFields() {
    return {
        column("RECNUM", 'N', 10),      // record number
        column("FMARK", 'C', 1),        // filter mark
        column("NAME", 'C', 50),        // 1 Name
        column("PRODUCER", 'C', 40),    // 2 Producer
        column("CATEGORY", 'C', 40),    // 3 Category
        column("SYMBOL", 'C', 40),      // 4 Item Symbol
        column("SERIAL", 'C', 40),      // 5 Serial #
        column("PURCHASED", 'D'),       // 6 Purchase Date
        column("INSTALLED", 'D'),       // 7 Installation Date
        column("WARRANTY", 'C', 40),    // 8 Warranty Expiry Date
        column("PRICE", 'N', 15, 2),    // 9 Price
        column("SPICTURE", 'B'),        // 10 Small Picture
        column("PHONE", 'C', 40),       // 11 Phone Support
        column("EMAIL", 'C', 100),      // 12 Email Support
        column("INTERNET", 'C', 200),   // 13 Internet
        column("SHORTNOTE", 'C', 100),  // 14 Short Note
        column("STATUS", 'C', 60),      // 15 Status
        column("CUSTOM1", 'C', 60),     // 16 Custom 1
        column("CUSTOM2", 'C', 100),    // 17 Custom 2
        column("CUSTOM3", 'N', 15, 2),  // 18 Custom 3
        column("CUSTOM4", 'C', 60),     // 19 Custom 4
        column("CUSTOM5", 'D'),         // 20 Custom 5
        column("ATTACHMENT", 'C', 254), // 21 Attachment
        column("NOTES", 'M'),           // 22 Notes
        column("LPICTURE", 'B'),        // 23 Picture
    };
}

// The order must match the kCatalog…Column positions 0 to 3; DBNAME's width of 80 matches the edit
// dialog's name limit.
FieldList catalogTemplateFields() {
    return {column("FILENAME", 'C', 12), column("DBNAME", 'C', 80), column("DESCRIPT", 'C', 250),
            column("COUNTER", 'N', 12)};
}

FieldList listTemplateFields() {
    return {column("ITEM", 'C', 100)};
}

// The catalog's tag is named IDX0, the name the load dialog selects before it opens a catalog.
void ensureTemplateTables(const QString &programFolder) {
    makeTemplate(
        programFolder, kDataTemplate, dataTemplateFields(),
        {{QStringLiteral("IDX0"), kDataTag0Expression}, {QStringLiteral("IDX1"), kDataTag1Expression}});
    makeTemplate(programFolder, kCatalogTemplate, catalogTemplateFields(),
                 {{QStringLiteral("IDX0"), kCatalogTagExpression}});
    makeTemplate(programFolder, kListTemplate, listTemplateFields(),
                 {{QStringLiteral("IDX"), kListTagExpression}});
}

} // namespace gb::store
