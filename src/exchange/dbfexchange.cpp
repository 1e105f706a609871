/*
 * Exports records to a DBF of the program's own structure and imports such a file back. Export
 * resolves the path in the exchange folder and deletes an existing file only when overwrite allows
 * it. It copies the empty data template, opens the copy exclusively and copies every column of
 * each record of the view by position. Import opens the source shared and checks its structure
 * against the template fields before anything is appended. It then lets RecordWriter append each
 * record. Database errors met before the first record become ExchangeError; errors on single
 * records are refused in the result and the run goes on.
 */
#include "exchange/dbfexchange.h"

#include "app/folders.h"
#include "exchange/exchangefields.h"
#include "exchange/recordwriter.h"
#include "exchange/textexporter.h"
#include "exchange/textimporter.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"
#include "store/tableschema.h"

#include <QDir>
#include <QFileInfo>

namespace gb::exchange {

using dbase::DbfTable;

// A name that leaves no file name throws here instead of giving a path.
QString DbfExporter::targetPath(const QString &name) const {
    const QString file = dbfFileName(name);
    if (file.isEmpty())
        throw ExchangeError(kCannotCreate);
    return app::Folders::join(exchangeFolder(m_folders), file);
}

// Such a name simply gives false. The lookup ignores case, so a file differing only in case counts
// as existing.
bool DbfExporter::exists(const QString &name) const {
    const QString file = dbfFileName(name);
    return !file.isEmpty() && dbase::fileExistsNoCase(exchangeFolder(m_folders), file);
}

QString DbfExporter::successMessage(const QString &path) {
    return ExchangeResult::kExportedSuccessfully + QLatin1Char('\n') + QDir::toNativeSeparators(path);
}

ExchangeResult DbfExporter::run(const RecordView &view, const QString &name, bool overwrite,
                                const Progress &progress) const {
    const QString path = targetPath(name);
    const QString folder = QFileInfo(path).absolutePath();
    const QString file = QFileInfo(path).fileName();
    try {
        // The check ignores case, so a file of the same name in other case is also deleted or
        // refused.
        if (dbase::fileExistsNoCase(folder, file)) {
            if (!overwrite)
                throw ExchangeError(kCannotCreate);
            dbase::engine::deleteTable(folder, file);
        }
        // The new table is a copy of the data template. Any database error from deleting or
        // copying is reported as kCannotCreate.
        dbase::engine::copyTable(app::Folders::join(m_folders.programFolder, store::kDataTemplate), path);
    } catch (const dbase::DbError &) {
        throw ExchangeError(kCannotCreate);
    }
    DbfTable target;
    target.setFolder(folder);
    target.setFileName(file);
    target.setExclusive(true);
    try {
        target.open();
    } catch (const dbase::DbError &) {
        throw ExchangeError(kCannotCreate);
    }
    // Only the number of columns is compared, since every column is copied by its position.
    if (target.fieldCount() != view.table->fieldCount())
        throw ExchangeError(kCannotCreate);

    ExchangeResult result;
    result.path = path;
    ViewWalk walk(view);
    const qint64 total = walk.gaugeTotal();
    progress.setCaption(TextExporter::kCaption);
    const int columns = target.fieldCount();
    const bool finished = walk.run(
        [&] {
            ++result.read;
            // A failed record cancels its pending append and is refused with its number. The
            // callback still returns true, so the walk goes on.
            try {
                target.append();
                for (int c = 0; c < columns; ++c)
                    target.copyField(c, *view.table, c);
                target.post();
                ++result.written;
            } catch (const dbase::DbError &e) {
                target.cancel();
                result.refuse(recordText(result.read) + QStringLiteral(": ") + e.message());
            }
            return true;
        },
        [&] {
            // A false return from progress stops the walk, which then reports that it did not
            // finish.
            return progress.go({result.read, walk.gaugePosition(result.read), total});
        },
        [&](char letter) { progress.setCaption(letterCaption(TextExporter::kCaption, letter)); });
    // A failure to save is recorded in the result rather than thrown, and the table is still
    // closed.
    try {
        target.saveChanges();
    } catch (const dbase::DbError &e) {
        result.refuse(e.message());
    }
    target.close();
    result.cancelled = !finished;
    return result;
}

QString DbfImporter::notOurs(const QString &path, const QString &problem) {
    return QStringLiteral("The file %1 is not a table of this program (%2); nothing was imported.")
        .arg(QDir::toNativeSeparators(path), problem);
}

QString DbfImporter::sourcePath(const QString &name) const {
    const QString file = dbfFileName(name);
    if (file.isEmpty())
        throw ExchangeError(kCannotOpen);
    return app::Folders::join(exchangeFolder(m_folders), file);
}

// Returns the first difference found: the column count, then each column's name ignoring case,
// then its kind. F and N count as the same kind, and widths are not compared. For example, a file
// of 12 columns against a template of 14 gives "12 columns instead of 14".
QString DbfImporter::structureProblem(const dbase::FieldList &fields) {
    const dbase::FieldList ours = store::dataTemplateFields();
    if (fields.size() != ours.size())
        return QStringLiteral("%1 columns instead of %2").arg(fields.size()).arg(ours.size());
    auto kind = [](char t) { return t == 'F' ? 'N' : t; };
    for (qsizetype i = 0; i < ours.size(); ++i) {
        const dbase::FieldDef &a = fields.at(i);
        const dbase::FieldDef &b = ours.at(i);
        if (QString::fromLatin1(a.name).compare(QString::fromLatin1(b.name), Qt::CaseInsensitive) != 0)
            return QStringLiteral("column %1 is %2 instead of %3")
                .arg(i + 1)
                .arg(QString::fromLatin1(a.name), QString::fromLatin1(b.name));
        if (kind(a.type) != kind(b.type))
            return QStringLiteral("column %1 is of type %2 instead of %3")
                .arg(QString::fromLatin1(b.name))
                .arg(QLatin1Char(a.type))
                .arg(QLatin1Char(b.type));
    }
    return QString();
}

ExchangeResult DbfImporter::run(DbfTable &table, const QString &name, const Progress &progress) const {
    const QString path = sourcePath(name);
    const QString folder = QFileInfo(path).absolutePath();
    const QString file = QFileInfo(path).fileName();
    // The lookup ignores case, like the exporter's.
    if (!dbase::fileExistsNoCase(folder, file))
        throw ExchangeError(kCannotOpen);
    DbfTable source;
    source.setFolder(folder);
    source.setFileName(file);
    // The source is opened shared, since it is only read.
    source.setExclusive(false);
    try {
        source.open();
    } catch (const dbase::DbError &) {
        throw ExchangeError(kCannotOpen);
    }
    const QString problem = structureProblem(source.fields());
    if (!problem.isEmpty())
        throw ExchangeError(notOurs(path, problem));

    ExchangeResult result;
    result.path = path;
    progress.setCaption(TextImporter::kCaption);
    const qint64 total = source.rowCount();
    const int columns = qMin(source.fieldCount(), table.fieldCount());
    RecordWriter writer(table, nullptr, result);
    // The record count serves as both the count and the position, scaled by the source's row
    // count.
    const auto step = [&] { return progress.go({result.read, result.read, total}); };
    for (source.first(); !source.eof(); source.next()) {
        ++result.read;
        const QString where = recordText(result.read);
        writer.add(
            [&](QStringList &notes) {
                // Fields are copied by position from kFirstFieldColumn up to the narrower of the
                // two tables. For example, a text column 40 wide going into one 30 wide gets a
                // note only when its actual value is longer than 30.
                for (int c = store::kFirstFieldColumn; c < columns; ++c) {
                    table.copyField(c, source, c);
                    const dbase::FieldDef &from = source.field(c);
                    const dbase::FieldDef &to = table.field(c);
                    if (from.type == 'C' && from.length > to.length && source.asString(c).size() > to.length)
                        notes << where +
                                     QStringLiteral(": the value of column %1 is cut to its %2 characters")
                                         .arg(QString::fromLatin1(to.name))
                                         .arg(to.length);
                }
            },
            where);
        // When goOn returns false, the import stops and is marked cancelled; finish() is still
        // called before the source is closed.
        if (!writer.goOn(step)) {
            result.cancelled = true;
            break;
        }
    }
    writer.finish(result.cancelled, step);
    source.close();
    return result;
}

} // namespace gb::exchange
