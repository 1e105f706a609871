/*
 * Keeps serialised pages end to end in one temporary file, with parallel lists of offsets and
 * sizes. A page that cannot be written stays in memory and is marked by a negative offset. page()
 * reads one record back, parses it and caches the last one parsed.
 */
#include "printing/pagestore.h"

namespace gb::printing {

PageStore::PageStore() {
    if (m_dir.isValid()) {
        m_file.setFileName(m_dir.filePath(QStringLiteral("pages.bin")));
        // If the open fails, the file name is cleared; the file stays closed, so onDisk reports
        // false and every page goes to memory.
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            m_file.setFileName(QString());
    }
}

PageStore::~PageStore() = default;

void PageStore::addPage(const PageRecord &page) {
    const QByteArray bytes = page.serialise();
    if (m_file.isOpen()) {
        const qint64 at = m_file.size();
        if (m_file.seek(at) && m_file.write(bytes) == bytes.size()) {
            m_offsets.append(at);
            m_sizes.append(bytes.size());
            return;
        }
        // The disk is full: this page stays in memory.
    }
    // Memory pages are numbered −1, −2, …, which can never be file offsets; page() recovers the
    // list index as −1 − offset.
    m_offsets.append(-1 - m_inMemory.size());
    m_sizes.append(bytes.size());
    m_inMemory.append(bytes);
}

PageRecord PageStore::page(int index) const {
    if (index < 0 || index >= pageCount())
        return PageRecord();
    if (index == m_cachedIndex)
        return m_cached;
    QByteArray bytes;
    const qint64 at = m_offsets[index];
    if (at < 0) {
        bytes = m_inMemory.value(-1 - at);
    } else if (m_file.isOpen() && m_file.seek(at)) {
        bytes = m_file.read(m_sizes[index]);
    }
    PageRecord page;
    // Bytes that cannot be read or parsed give an empty page, and that page is not cached.
    if (!page.parse(bytes))
        return PageRecord();
    m_cachedIndex = index;
    m_cached = page;
    return page;
}

} // namespace gb::printing
