#include "platform/dbase/table.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/table_p.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <unordered_map>
#include <vector>

// DbfTable: its index tags, the keys of its rows, building the tags again, and the check of
// table, memo and index.

namespace gb::dbase {

using namespace tableprivate;

void DbfTable::compileTags() {
    m_exprs.clear();
    for (const TagDef &t : m_mdx.tags()) {
        KeyExpression e;
        try {
            e = KeyExpression::compile(t.expression, m_header.fields);
        } catch (const DbError &error) {
            fail(QStringLiteral("the index tag %1: %2").arg(tagNameOf(t), error.message()));
        }
        if (e.type() != t.keyType || e.length() != t.keyLength)
            fail(QStringLiteral("the index tag %1 does not match its key expression %2")
                     .arg(tagNameOf(t), QString::fromLatin1(t.expression)));
        m_exprs.append(std::move(e));
    }
}

// Whether the table file changed after the last change that kept the index: another program
// wrote rows in place (an append shows in the record count as well). Our own changes, in this
// process or another, record the table file's time of change in the index as they end (see
// writeFileHeader), so this is one small read and one stat. An index that never had the time
// recorded (another program's) gives no sign.
bool DbfTable::tableChangedBehindIndex() const {
    if (!m_hasMdx)
        return false;
    const int64_t stamp = m_mdx.tableStamp();
    return stamp != 0 && stamp != m_dbf.modifiedNs();
}

void DbfTable::logIndexRebuiltAfterForeignChange() const {
    qCWarning(lcDbase,
              "%s: the table file was changed after its index was last written (by a program that "
              "does not keep the index, or by a change cut short); the index is built again",
              qUtf8Printable(displayPath(m_dbf.path())));
}

void DbfTable::checkIndexFreshness() {
    if (!m_hasMdx)
        return;
    const auto counted = [this] {
        return m_header.incomplete == 0 && m_header.indexedCount == m_header.recordCount;
    };
    bool changed = tableChangedBehindIndex();
    if (counted() && !changed)
        return;
    if (!m_dbf.isWritable()) {
        if (!counted())
            fail(QStringLiteral("its index is out of date and the table is read-only"));
        qCWarning(lcDbase,
                  "%s: the table file was changed after its index was last written, and the table is "
                  "read-only: rows may be missing from the index or found by their old keys",
                  qUtf8Printable(displayPath(m_dbf.path())));
        return;
    }
    UpdateGuard guard(*this, true);
    readHeader();
    changed = tableChangedBehindIndex(); // a writer may have been half-way through its change
    if (counted() && !changed)
        return;
    // A change was cut short, or another program changed the table without its index:
    // build every tag again from the rows.
    if (changed)
        logIndexRebuiltAfterForeignChange();
    m_mdx.refresh();
    compileTags();
    rebuildAllTags();
}

void DbfTable::refreshTags() {
    requireOpen();
    if (m_hasMdx) {
        m_mdx.refresh();
        compileTags();
        m_cursorTag = tagIndex();
    }
}

QVector<TagInfo> DbfTable::tags() const {
    QVector<TagInfo> out;
    if (!m_hasMdx)
        return out;
    for (const TagDef &t : m_mdx.tags()) {
        TagInfo i;
        i.name = tagNameOf(t);
        i.expression = QString::fromLatin1(t.expression);
        i.options.descending = t.descending;
        i.options.unique = t.unique;
        i.keyType = t.keyType;
        i.keyLength = t.keyLength;
        out.append(i);
    }
    return out;
}

int DbfTable::tagIndex() const {
    if (m_tagName.isEmpty() || !m_hasMdx)
        return -1;
    return m_mdx.findTag(m_tagName.toLatin1());
}

void DbfTable::addTag(const QString &name, const QString &expression, TagOptions options) {
    requireExclusive("adding an index tag");
    requireBrowse("add an index tag");
    const QByteArray n = name.toLatin1().toUpper();
    if (n.isEmpty() || n.size() > 10)
        fail(QStringLiteral("invalid tag name \"%1\"").arg(name));
    KeyExpression expr;
    try {
        expr = KeyExpression::compile(expression.toLatin1(), m_header.fields);
    } catch (const DbError &e) {
        fail(e.message());
    }
    if (!m_hasMdx) {
        const bool upper = m_fileName.endsWith(QLatin1String(".DBF"));
        const QString ip = QDir(m_folder).filePath(engine::stem(m_fileName) +
                                                   (upper ? QLatin1String(".MDX") : QLatin1String(".mdx")));
        MdxFile::create(ip, QFileInfo(m_dbf.path()).fileName().toLatin1());
        m_mdx.open(ip, true);
        m_hasMdx = true;
        m_header.mdxFlag = 1;
        m_header.indexedCount = m_header.recordCount;
        writeFileHeader();
    }
    if (m_mdx.findTag(n) >= 0)
        fail(QStringLiteral("the index tag %1 exists already").arg(name));
    TagDef def;
    def.name = n;
    def.expression = expression.toLatin1();
    def.keyType = expr.type();
    def.keyLength = expr.length();
    def.descending = options.descending;
    def.unique = options.unique;
    m_mdx.addTag(def, collectKeys(expr));
    m_exprs.append(std::move(expr));
    m_cursorTag = tagIndex();
}

void DbfTable::deleteTag(const QString &name) {
    requireExclusive("deleting an index tag");
    requireBrowse("delete an index tag");
    const int i = m_hasMdx ? m_mdx.findTag(name.toLatin1()) : -1;
    if (i < 0)
        fail(QStringLiteral("there is no index tag %1").arg(name));
    m_mdx.deleteTag(i);
    m_exprs.remove(i);
    if (m_tagName.compare(name, Qt::CaseInsensitive) == 0) {
        m_tagName.clear();
        m_cursor = MdxFile::Cursor();
    }
    m_cursorTag = tagIndex();
    if (m_cursorTag >= 0)
        m_cursor = MdxFile::Cursor(&m_mdx, m_cursorTag);
}

KeyBlock DbfTable::collectKeys(const KeyExpression &expr, KeyBlock *deletedKeys) const {
    KeyBlock entries(expr.length());
    const uint32_t count = diskRecordCount();
    entries.reserve(count);
    const int64_t recLen = m_header.recordLength;
    const int64_t perChunk = std::max<int64_t>(1, kScanChunk / recLen);
    QByteArray chunk;
    for (uint32_t start = 1; start <= count; start += uint32_t(perChunk)) {
        const int64_t n = std::min<int64_t>(perChunk, int64_t(count) - start + 1);
        chunk.resize(qsizetype(n * recLen));
        m_dbf.readExact(m_header.headerLength + int64_t(start - 1) * recLen, chunk.data(), n * recLen);
        for (int64_t i = 0; i < n; ++i) {
            const char *p = chunk.constData() + i * recLen;
            KeyBlock *into = &entries;
            if (*p == '*') {
                if (!deletedKeys)
                    continue;
                into = deletedKeys;
            }
            const QByteArray record = QByteArray::fromRawData(p, qsizetype(recLen));
            TableRowView view(*this, record, nullptr);
            const QByteArray key = expr.evaluate(view);
            if (key.size() != entries.keyLength())
                fail(QStringLiteral("the key expression %1 gave %2 bytes where its keys have %3")
                         .arg(QString::fromLatin1(expr.text()))
                         .arg(key.size())
                         .arg(entries.keyLength()));
            into->append(key.constData(), uint32_t(start + i));
        }
    }
    return entries;
}

std::vector<KeyBlock> DbfTable::emptyKeyBlocks(uint32_t rows) const {
    std::vector<KeyBlock> keys;
    keys.reserve(size_t(m_exprs.size()));
    for (const KeyExpression &expr : std::as_const(m_exprs)) {
        keys.emplace_back(expr.length());
        keys.back().reserve(rows);
    }
    return keys;
}

// Adds the keys of the row record (recordLength bytes) to keys, a block per tag.
void DbfTable::addRowKeys(std::vector<KeyBlock> &keys, const char *record, uint32_t recno) const {
    const QByteArray row = QByteArray::fromRawData(record, qsizetype(m_header.recordLength));
    TableRowView view(*this, row, nullptr);
    for (size_t t = 0; t < keys.size(); ++t) {
        const KeyExpression &expr = m_exprs[qsizetype(t)];
        const QByteArray key = expr.evaluate(view);
        if (key.size() != keys[t].keyLength())
            fail(QStringLiteral("the key expression %1 gave %2 bytes where its keys have %3")
                     .arg(QString::fromLatin1(expr.text()))
                     .arg(key.size())
                     .arg(keys[t].keyLength()));
        keys[t].append(key.constData(), recno);
    }
}

void DbfTable::rebuildAllTags(std::vector<KeyBlock> keys) {
    if (!m_hasMdx)
        return;
    UpdateGuard guard(*this, true);
    m_header.recordCount = diskRecordCount(); // never write back a count others have moved on from
    m_header.incomplete = 1;
    writeFileHeader();
    if (keys.size() != size_t(m_exprs.size())) {
        // The keys of every tag in one pass over the table file; the tags are built one after
        // the other from them.
        const uint32_t count = diskRecordCount();
        keys = emptyKeyBlocks(count);
        const int64_t recLen = m_header.recordLength;
        const int64_t perChunk = std::max<int64_t>(1, kScanChunk / recLen);
        QByteArray chunk;
        for (uint32_t start = 1; start <= count && !keys.empty(); start += uint32_t(perChunk)) {
            const int64_t n = std::min<int64_t>(perChunk, int64_t(count) - start + 1);
            chunk.resize(qsizetype(n * recLen));
            m_dbf.readExact(m_header.headerLength + int64_t(start - 1) * recLen, chunk.data(), n * recLen);
            for (int64_t i = 0; i < n; ++i) {
                const char *p = chunk.constData() + i * recLen;
                if (*p != '*')
                    addRowKeys(keys, p, uint32_t(start + i));
            }
        }
    }
    m_mdx.rebuildTags([&keys](int tag) { return std::move(keys[size_t(tag)]); });
    m_header.recordCount = diskRecordCount();
    m_header.indexedCount = m_header.recordCount;
    m_header.incomplete = 0;
    writeFileHeader();
}

// Under the exclusive update lock, before a change: a change that was cut short (here or in
// another process) left the flag set, and the index is built again before anything is
// written over it, so the flag is never cleared over a damaged index.
void DbfTable::rebuildIfIncomplete() {
    if (!m_hasMdx)
        return;
    uchar flag = 0;
    m_dbf.readExact(DbfHeader::kOffsetIncomplete, &flag, 1);
    if (flag != 0) {
        rebuildAllTags();
    } else if (tableChangedBehindIndex()) {
        // another program wrote rows in place while the table was open here
        logIndexRebuiltAfterForeignChange();
        rebuildAllTags();
    }
}

QByteArray DbfTable::keyFor(int tag, const QByteArray &record, const QHash<int, QByteArray> *memos) const {
    TableRowView view(*this, record, memos);
    return m_exprs[tag].evaluate(view);
}

void DbfTable::regenerateIndexes() {
    requireExclusive("regenerating the indexes");
    requireBrowse("regenerate the indexes");
    rebuildAllTags();
    first();
}

QStringList DbfTable::check() {
    requireOpen();
    QStringList problems;
    UpdateGuard guard(*this, false);
    const uint32_t count = diskRecordCount();
    const int64_t expected = m_header.headerLength + int64_t(count) * m_header.recordLength;
    if (m_dbf.size() < expected)
        problems << QStringLiteral("the table file is shorter than its %1 records").arg(count);
    if (m_header.incomplete)
        problems << QStringLiteral("a change to the table was not finished");
    // The blocks each memo of a row takes: none of them may be on the memo file's free list.
    struct MemoExtent {
        uint32_t block, blocks, recno;
        int field;
    };
    std::vector<MemoExtent> memos;
    const bool freeList = m_memo.isOpen() && m_memo.kind() == MemoFile::Kind::DBase4;
    QByteArray rec;
    for (uint32_t r = 1; r <= count; ++r) {
        readRecord(r, rec);
        if (rec[0] != ' ' && rec[0] != '*')
            problems << QStringLiteral("record %1 has an invalid deletion flag").arg(r);
        if (rec[0] == '*')
            continue;
        for (int i = 0; i < m_header.fields.size(); ++i) {
            const FieldDef &f = m_header.fields[i];
            if (!f.isMemoLike())
                continue;
            try {
                readMemo(f, rec);
                if (const uint32_t block = fieldcodec::memoBlock(f, rec); block != 0 && freeList)
                    memos.push_back({block, m_memo.valueBlocks(block), r, i});
            } catch (const DbError &e) {
                problems << QStringLiteral("record %1, column %2: %3")
                                .arg(r)
                                .arg(QString::fromLatin1(f.name), e.message());
            }
        }
    }
    if (freeList) {
        std::sort(memos.begin(), memos.end(),
                  [](const MemoExtent &a, const MemoExtent &b) { return a.block < b.block; });
        for (const auto &[start, blocks] : m_memo.freeRuns()) {
            // the memos that begin before the run's end, from the last one that begins before it
            auto it = std::lower_bound(memos.begin(), memos.end(), start,
                                       [](const MemoExtent &m, uint32_t b) { return m.block < b; });
            if (it != memos.begin())
                --it;
            for (; it != memos.end() && it->block < start + blocks; ++it) {
                if (it->block + it->blocks <= start)
                    continue;
                problems << QStringLiteral(
                                "memo blocks %1 to %2 are listed as free but hold the value of record %3, "
                                "column %4")
                                .arg(start)
                                .arg(start + blocks - 1)
                                .arg(it->recno)
                                .arg(QString::fromLatin1(m_header.fields[it->field].name));
            }
        }
    }
    for (int t = 0; t < m_exprs.size(); ++t) {
        const QString tag = tagNameOf(m_mdx.tags()[t]);
        for (const QString &p : m_mdx.check(t))
            problems << QStringLiteral("tag %1: %2").arg(tag, p);
        std::vector<std::pair<QByteArray, uint32_t>> expect, have;
        // Other dBASE programs leave the keys of a deleted row in the index, we take them out:
        // a deleted row may be there with its own key, or not at all.
        std::unordered_map<uint32_t, QByteArray> deletedKey;
        try {
            KeyBlock gone(m_exprs[t].length());
            const KeyBlock want = collectKeys(m_exprs[t], &gone);
            expect.reserve(want.size());
            for (size_t i = 0; i < want.size(); ++i)
                expect.emplace_back(QByteArray(want.key(i), want.keyLength()), want.recno(i));
            for (size_t i = 0; i < gone.size(); ++i)
                deletedKey.emplace(gone.recno(i), QByteArray(gone.key(i), gone.keyLength()));
        } catch (const DbError &e) {
            problems << QStringLiteral("tag %1: %2").arg(tag, e.message());
            continue;
        }
        MdxFile::Cursor c(&m_mdx, t);
        for (bool ok = c.first(); ok; ok = c.next()) {
            const auto d = deletedKey.find(c.recno());
            if (d != deletedKey.end() && d->second == c.key())
                continue;
            have.emplace_back(c.key(), c.recno());
        }
        std::sort(expect.begin(), expect.end());
        std::sort(have.begin(), have.end());
        if (expect != have)
            problems << QStringLiteral("tag %1: holds %2 keys where the table gives %3, or other keys")
                            .arg(tag)
                            .arg(have.size())
                            .arg(expect.size());
    }
    return problems;
}

} // namespace gb::dbase
