/*
 * Holds the record template names and keeps their file in step: the file is read on construction,
 * rewritten after each add or delete, and written again when the object goes.
 */
#include "settings/recordtemplates.h"

#include "settings/smallfiles.h"

namespace gb::settings {

// The file has the layout of labels.dat: lines of Windows-1252 text ended by CR LF.

TRecordTemplateList::TRecordTemplateList(const QString &path) : m_path(path) {
    loadLabels(m_path, m_names);
}

TRecordTemplateList::~TRecordTemplateList() {
    Save();
}

bool TRecordTemplateList::Save() const {
    return saveLabels(m_path, m_names);
}

bool TRecordTemplateList::AddName(const QString &name) {
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
        return false;
    // Append first so Save writes the new name; on failure the same name comes off the end,
    // leaving the list unchanged.
    m_names.append(name);
    if (Save())
        return true;
    m_names.removeLast();
    return false;
}

int TRecordTemplateList::Find(const QString &name) const {
    return int(m_names.indexOf(name));
}

void TRecordTemplateList::DeleteAt(int index) {
    if (index < 0 || index >= m_names.size())
        return;
    m_names.removeAt(index);
    Save();
}

} // namespace gb::settings
