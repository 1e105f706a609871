/*
 * Maps record field numbers to and from the captions a user sees, decides whether import may be
 * offered, makes the exchange folder and turns a name the user typed into a table file name.
 * exchangeableFields gives the list that fieldsOfLabels searches, so a label that names a picture
 * field never matches. exchangeFolder throws ExchangeError when the folder is missing and cannot
 * be made.
 */
#include "exchange/exchangefields.h"

#include "app/folders.h"
#include "exchange/exchangeresult.h"
#include "store/recordschema.h"
#include "store/session.h"

#include <QDir>
#include <QFileInfo>

namespace gb::exchange {

QVector<int> exchangeableFields() {
    QVector<int> out;
    for (const store::FieldDescriptor &f : store::recordFields())
        if (f.kind != store::FieldKind::Picture)
            out << f.number;
    return out;
}

QStringList fieldLabels(const store::RecordSchema &schema, const QVector<int> &fields) {
    QStringList out;
    for (int n : fields)
        out << schema.caption(n);
    return out;
}

// The result follows the order of the labels, not field numbers. A label matching several captions
// takes the first field in number order, and a label given twice yields its field twice.
QVector<int> fieldsOfLabels(const store::RecordSchema &schema, const QStringList &labels) {
    QVector<int> out;
    const QVector<int> fields = exchangeableFields();
    for (const QString &label : labels)
        for (int n : fields)
            if (schema.caption(n).compare(label, Qt::CaseInsensitive) == 0) {
                out << n;
                break;
            }
    return out;
}

bool importAllowed(const store::Session &session, const app::Folders &folders) {
    return !session.isReadOnly(folders.databaseFolder, folders.publicDataFolder());
}

QString exchangeFolder(const app::Folders &folders) {
    const QString folder = app::Folders::join(folders.dataFolder, kExchangeFolderName);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw ExchangeError(
            QStringLiteral("Could not make the folder %1").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

QString dbfFileName(const QString &userName) {
    QString name = userName.trimmed();
    // Both kinds of folder separator: a name typed as on Windows is a bare name too.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // The name is cut at its first full stop, not its last, so "a.b.dbf" gives "A.DBF".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    name = name.trimmed();
    // A name left empty after the cuts gives an empty string, for example "dir/" or ".dbf". So
    // does a name still holding a drive colon or a wildcard.
    if (name.isEmpty() || name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('*')) ||
        name.contains(QLatin1Char('?')))
        return QString();
    return name.toUpper() + QStringLiteral(".DBF");
}

} // namespace gb::exchange
