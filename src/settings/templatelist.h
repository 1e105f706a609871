#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace gb::settings {

// One saved template of a family: the name the user gave it and the file that holds what was
// saved (its payload), in the user's data folder.
struct TemplateEntry {
    QString name;     // unique within its list, compared exactly (letter case counts)
    QString fileName; // "tml", a number and the family's extension; at most 12 characters
    bool operator==(const TemplateEntry &) const = default;
};

// The named templates of one family (filters, headers, captions) in the order they were made.
// The list file (filters.tml, ...) is read at start-up and written when the program ends; the
// payload files are written and deleted at once, as templates are added and deleted.
//
// List file: a value-stream list holding, per template, the tagged strings Name and FileName.
class TemplateList {
public:
    static constexpr int kMaxFileNameLength = 12;
    static constexpr int kMaxFileNumber = 32000;

    explicit TemplateList(const QString &dataFolder = QString()) : m_dataFolder(dataFolder) {}
    virtual ~TemplateList() = default;
    TemplateList(const TemplateList &) = delete;
    TemplateList &operator=(const TemplateList &) = delete;

    // The folder of the payload files: the user's data folder.
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    const QString &dataFolder() const { return m_dataFolder; }
    // The payload file's path in the data folder; empty for a name that is not a plain file name
    // (a list file from elsewhere could name anything).
    QString payloadPath(const QString &fileName) const;

    // --- the family's payload
    // The payload file extension with its dot: ".flt", ".hdr" or ".lab".
    virtual QString payloadExt() const = 0;
    // Writes the family's current state to the file; true on success.
    virtual bool savePayload(const QString &path) = 0;
    // Replaces the family's current state by the file's content; true on success.
    virtual bool loadPayload(const QString &path) = 0;

    // --- the list file
    // Forgets every template, then reads the file. A file that is missing or cannot be read
    // leaves the list empty; one that breaks off keeps the templates read whole before that.
    void loadList(const QString &path);
    // Replaces the file with the whole list; false when it could not be written.
    bool saveList(const QString &path) const;
    QByteArray serialise() const;
    void parse(QByteArrayView data);

    // --- the templates
    // Saves the current state as a new template at the end of the list. False, with nothing
    // written, when the name is taken, every payload number is in use or the payload could not
    // be saved. The name is kept as the list file can hold it (characters outside Windows-1252
    // become '?').
    bool addTemplate(const QString &name);
    // The first template of exactly this name; -1 when there is none.
    int indexOfName(const QString &name) const;
    // Loads the payload of the template of this name; false when there is none or the load
    // failed.
    bool loadByName(const QString &name);
    // Takes template index out of the list and deletes its payload file (a missing file is no
    // error). An index outside the list does nothing.
    void deleteAt(int index);
    // The payload file name the next template gets: the smallest number from 1 up to 32000 that
    // no template uses; empty when all are used. Files on disk are not looked at.
    QString nextFileName() const;

    const TemplateEntry &items(int index) const { return m_items.at(index); }
    int count() const { return int(m_items.size()); }
    QStringList names() const;
    void clear() { m_items.clear(); }

private:
    QList<TemplateEntry> m_items;
    QString m_dataFolder;
};

} // namespace gb::settings
