/*
 * Moves the columns of the header the caller set to and from a template file, emptying the header
 * before every load.
 */
#include "settings/headertemplatelist.h"

namespace gb::settings {

bool HeaderTemplateList::savePayload(const QString &path) {
    return m_header && saveHeaderColumns(path, m_header->headerColumns());
}

bool HeaderTemplateList::loadPayload(const QString &path) {
    if (!m_header)
        return false;
    m_header->setHeaderColumns({});
    QList<HeaderColumn> columns;
    const bool ok = loadHeaderColumns(path, columns);
    m_header->setHeaderColumns(columns);
    return ok;
}

} // namespace gb::settings
