#pragma once

#include "platform/dbase/fielddef.h"

#include <QString>

namespace gb::store {

// Column positions of a data table (and of the copy buffer).
constexpr int kRecordNumberColumn = 0;
constexpr int kFilterMarkColumn = 1;
constexpr int kFirstFieldColumn = 2; // field n is in column n + 1
constexpr int kFieldCount = 23;

// Column positions of the catalog.
constexpr int kCatalogFileColumn = 0;
constexpr int kCatalogNameColumn = 1;
constexpr int kCatalogDescriptionColumn = 2;
constexpr int kCatalogCounterColumn = 3;

// The template tables installed beside the program: every data table, the copy buffer, each
// catalog and each lookup list starts as a copy of one of them.
dbase::FieldList dataTemplateFields();
dbase::FieldList catalogTemplateFields();
dbase::FieldList listTemplateFields();

inline const QString kDataTemplate = QStringLiteral("data.dbf");
inline const QString kCatalogTemplate = QStringLiteral("master.dbf");
inline const QString kListTemplate = QStringLiteral("list.dbf");

// The tags of the data template: entry order and name order, the keys the sort index builds
// for those two choices, so that they are found and reused.
inline const QString kDataTag0Expression = QStringLiteral("STR(RECNUM, 20, 4)");
inline const QString kDataTag1Expression = QStringLiteral("UPPER(NAME)");
inline const QString kCatalogTagExpression = QStringLiteral("FILENAME");
inline const QString kListTagExpression = QStringLiteral("ITEM");

// Makes any of the three template tables that is missing from the program folder, with its
// memo and index files. Throws DbError when one cannot be made.
void ensureTemplateTables(const QString &programFolder);

} // namespace gb::store
