#pragma once

#include <QString>
#include <QStringList>

namespace gb::settings {

// The names of the record templates, records.tml in the data folder: one name a line, CR LF, in
// list order. The template on line i (from 0) is record i + 2 of the copy buffer's table, behind
// the copy buffer's own record. The list does not refuse duplicates; its users do.
class RecordTemplateList {
public:
    static inline const QString kFileName = QStringLiteral("records.tml");

    // Reads the file; a missing or unreadable file leaves the list empty.
    explicit RecordTemplateList(const QString &path);
    // Writes the file once more.
    ~RecordTemplateList();
    RecordTemplateList(const RecordTemplateList &) = delete;
    RecordTemplateList &operator=(const RecordTemplateList &) = delete;

    // Appends the name and writes the file at once. False, with the list as it was, for a name
    // that would not survive the file (one holding a line break) or when the file could not be
    // written.
    bool addName(const QString &name);
    // The first name that equals name exactly; -1 when there is none.
    int find(const QString &name) const;
    // Takes the name out and writes the file at once; an index outside the list does nothing.
    void deleteAt(int index);
    // Writes the whole list; false when the file could not be written.
    bool save() const;

    const QStringList &names() const { return m_names; }
    QString items(int index) const { return m_names.value(index); }
    int count() const { return int(m_names.size()); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    QStringList m_names;
};

} // namespace gb::settings
