#pragma once

#include "printing/pagerecord.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <memory>

namespace gb::printing {

// Where a print job puts its finished pages.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void addPage(const PageRecord &page) = 0;
};

// The pages of a job kept for the preview: each page is written to a file in a private
// temporary folder as it is finished, so that a long report holds one page (and its pictures)
// in memory at a time. The folder goes with the store.
class PageStore : public PageSink {
public:
    PageStore();
    ~PageStore() override;
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    // False when the temporary folder or its file could not be made; pages then are kept in
    // memory.
    bool onDisk() const { return m_file.isOpen(); }
    void addPage(const PageRecord &page) override;
    int pageCount() const { return int(m_sizes.size()); }
    // Page index (from 0); an empty page outside the store.
    PageRecord page(int index) const;

private:
    QTemporaryDir m_dir;
    mutable QFile m_file;
    QList<qint64> m_offsets;
    QList<qint64> m_sizes;
    QList<QByteArray> m_inMemory; // without a file
    mutable int m_cachedIndex = -1;
    mutable PageRecord m_cached;
};

} // namespace gb::printing
