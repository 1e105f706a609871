#pragma once

#include "html/htmldata.h"
#include "html/itemlist.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace gb::html {

// The saved HTML report definitions (htmls1.dat), in file order.
class HtmlList : public ItemList<HtmlData> {
public:
    // Frees every definition, then reads the file. A definition is kept only when it was read
    // whole. True when the file was read to its end, or when there is no file (nothing to
    // lose); false after a wrong signature or a break, so that a caller knows writing the list
    // back would lose what could not be read.
    bool load(const QString &path);
    bool parse(QByteArrayView data);
    // Replaces the file with the whole list; false when it could not be written.
    bool save(const QString &path) const;
    QByteArray serialise() const;

    // The first definition of this name, letter case not counted; -1 when there is none.
    int indexOfName(const QString &name) const;
    QStringList names() const;
};

} // namespace gb::html
