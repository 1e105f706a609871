#pragma once

#include "settings/smallfiles.h"
#include "settings/templatelist.h"

namespace gb::settings {

// What a header template works on: the columns of a column header, in display order.
class HeaderColumnsTarget {
public:
    virtual ~HeaderColumnsTarget() = default;
    virtual QList<HeaderColumn> headerColumns() const = 0;
    virtual void setHeaderColumns(const QList<HeaderColumn> &columns) = 0;
};

// headers.tml: templates of the record list's column header, one .hdr file each in the format
// of header.dat. Several headers may share the list: the caller points it at the header before
// each save, load or delete.
class HeaderTemplateList : public TemplateList {
public:
    explicit HeaderTemplateList(const QString &dataFolder = QString()) : TemplateList(dataFolder) {}
    void setHeader(HeaderColumnsTarget *header) { m_header = header; }
    HeaderColumnsTarget *header() const { return m_header; }

    QString payloadExt() const override { return QStringLiteral(".hdr"); }
    // False while no header is set.
    bool savePayload(const QString &path) override;
    // The header is cleared first; when the file cannot be read whole it keeps the columns
    // read before the fault (none for a missing file) and the result is false.
    bool loadPayload(const QString &path) override;

private:
    HeaderColumnsTarget *m_header = nullptr;
};

} // namespace gb::settings
