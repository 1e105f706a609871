#pragma once

#include "settings/smallfiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace gb::settings {

// A named copy of the colour block.
struct ColorTemplate {
    QString name;
    ColorIndexes colors{};
    bool operator==(const ColorTemplate &) const = default;
};

// The colour schemes saved as templates, color_t.tml in the data folder. Nothing is written but
// by SaveList; each use reads the file afresh into a list of its own.
//
// File: a value-stream list whose items are untagged: per scheme the name as a bare short string
// (at most 255 bytes) and the 27 bytes of its block.
class ColorTemplateList {
public:
    static inline const QString kFileName = QStringLiteral("color_t.tml");
    static constexpr int kMaxNameLength = 255;

    // Forgets every scheme, then reads the file. A file that is missing or cannot be read leaves
    // the list empty; one that breaks off keeps the schemes read whole before that.
    void loadList(const QString &path);
    // Replaces the file with the whole list; false when it could not be written.
    bool saveList(const QString &path) const;
    QByteArray serialise() const;
    void parse(QByteArrayView data);

    // Appends a scheme; false when one of exactly this name exists. The name is kept as the file
    // holds it: Windows-1252, at most 255 characters. An empty name, which the file would read
    // as the end of the list, is refused as well.
    bool addScheme(const QString &name, const ColorIndexes &colors);
    // The first scheme of exactly this name; -1 when there is none.
    int indexOfName(const QString &name) const;
    // An index outside the list does nothing.
    void deleteAt(int index);

    const ColorTemplate &items(int index) const { return m_items.at(index); }
    int count() const { return int(m_items.size()); }
    QStringList names() const;

private:
    QList<ColorTemplate> m_items;
};

} // namespace gb::settings
