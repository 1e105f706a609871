/*
 * Keeps one family's named templates in order and ties each to a payload file in the data folder.
 * The list file goes through serialise/parse over a value stream, and loadList/saveList wrap them
 * with whole-file read and replace. addTemplate, loadByName and deleteAt reach the payload files
 * through payloadPath and the family's virtual savePayload/loadPayload, while m_items holds only
 * names and file names. A parse that breaks off keeps the entries read before the break.
 */
#include "settings/templatelist.h"

#include "platform/text/codepage.h"
#include "settings/safefile.h"
#include "settings/valuestream.h"

#include <QFile>
#include <QSet>

namespace gb::settings {

QString TemplateList::payloadPath(const QString &fileName) const {
    // Only a bare file name is joined to the folder. Anything that could point elsewhere gives an
    // empty path, which callers take as "no file".
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return QString();
    if (m_dataFolder.isEmpty())
        return fileName;
    // With folder "/data", "tml3.flt" gives "/data/tml3.flt", and "/data/" gives the same result
    // with no double slash.
    if (m_dataFolder.endsWith(QLatin1Char('/')))
        return m_dataFolder + fileName;
    return m_dataFolder + QLatin1Char('/') + fileName;
}

// --- the list file -------------------------------------------------------------------------------

QByteArray TemplateList::serialise() const {
    ValueWriter w;
    w.writeListStart();
    for (const TemplateEntry &t : m_items) {
        w.writeString(t.name);
        w.writeString(t.fileName);
    }
    w.writeListEnd();
    return w.data();
}

void TemplateList::parse(QByteArrayView data) {
    // The list is cleared before reading, so a stream that fails at once leaves it empty rather
    // than mixed with old entries.
    m_items.clear();
    ValueReader r(data.toByteArray());
    try {
        r.readListStart();
        while (!r.atListEnd()) {
            TemplateEntry t;
            t.name = r.readString();
            // The file name is cut to 12 characters, the length nextFileName ever makes.
            t.fileName = r.readString().left(kMaxFileNameLength);
            // An entry is appended only after both strings were read, so a stream that ends
            // mid-entry adds no half entry.
            m_items.append(t);
        }
        r.readListEnd();
    } catch (const StreamError &) {
        // What was read whole stays; the rest is lost without a word.
    }
}

void TemplateList::loadList(const QString &path) {
    m_items.clear();
    QByteArray data;
    if (readWholeFile(path, data))
        parse(data);
}

bool TemplateList::saveList(const QString &path) const {
    return replaceFile(path, serialise());
}

// --- the templates -------------------------------------------------------------------------------

QString TemplateList::nextFileName() const {
    QSet<QString> used;
    for (const TemplateEntry &t : m_items)
        used.insert(t.fileName);
    // The lowest free number wins, so numbers freed by deletions are used again. With tml1 and
    // tml3 in use, the next name is tml2.
    for (int n = 1; n <= kMaxFileNumber; ++n) {
        const QString name =
            (QStringLiteral("tml") + QString::number(n) + payloadExt()).left(kMaxFileNameLength);
        if (!used.contains(name))
            return name;
    }
    return QString();
}

bool TemplateList::addTemplate(const QString &name) {
    // The name as the list file will hold it, so that what is compared is what is kept.
    const QString stored = text::fromCp1252(text::toCp1252(name));
    // The name is looked up in its stored form, so two names that differ only in characters that
    // become '?' count as the same.
    if (indexOfName(stored) >= 0)
        return false;
    const QString fileName = nextFileName();
    if (fileName.isEmpty())
        return false;
    // The payload is written before the entry is appended, so a failed save leaves the list
    // unchanged.
    if (!savePayload(payloadPath(fileName)))
        return false;
    m_items.append(TemplateEntry{stored, fileName});
    return true;
}

int TemplateList::indexOfName(const QString &name) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name)
            return i;
    return -1;
}

bool TemplateList::loadByName(const QString &name) {
    const int index = indexOfName(name);
    if (index < 0)
        return false;
    const QString path = payloadPath(m_items[index].fileName);
    // An empty path, from a list-file entry that is not a bare name, fails without calling
    // loadPayload.
    return !path.isEmpty() && loadPayload(path);
}

void TemplateList::deleteAt(int index) {
    if (index < 0 || index >= m_items.size())
        return;
    // The path is taken before removeAt, because the entry is gone afterwards. The result of
    // QFile::remove is not checked.
    const QString path = payloadPath(m_items[index].fileName);
    m_items.removeAt(index);
    if (!path.isEmpty())
        QFile::remove(path);
}

QStringList TemplateList::names() const {
    QStringList names;
    for (const TemplateEntry &t : m_items)
        names << t.name;
    return names;
}

} // namespace gb::settings
