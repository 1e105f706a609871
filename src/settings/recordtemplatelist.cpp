/*
 * Keeps the record template names in memory and mirrors them to their file: the constructor loads
 * it, each change saves at once, and the destructor saves once more.
 */
#include "settings/recordtemplatelist.h"

#include "settings/smallfiles.h"

namespace gb::settings {

// The file has the layout of labels.dat: lines of Windows-1252 text ended by CR LF.

RecordTemplateList::RecordTemplateList(const QString &path) : m_path(path) {
    loadLabels(m_path, m_names);
}

RecordTemplateList::~RecordTemplateList() {
    save();
}

bool RecordTemplateList::save() const {
    return saveLabels(m_path, m_names);
}

bool RecordTemplateList::addName(const QString &name) {
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
        return false;
    // The name is appended before saving so the file gets it; if the save fails, removeLast puts
    // the list back as it was.
    m_names.append(name);
    if (save())
        return true;
    m_names.removeLast();
    return false;
}

int RecordTemplateList::find(const QString &name) const {
    return int(m_names.indexOf(name));
}

void RecordTemplateList::deleteAt(int index) {
    if (index < 0 || index >= m_names.size())
        return;
    m_names.removeAt(index);
    save();
}

} // namespace gb::settings
