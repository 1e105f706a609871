#pragma once

#include <QString>

namespace gb::settings {
class ValueReader;
class ValueWriter;
} // namespace gb::settings

namespace gb::html {

// One item of a page menu. Stored as the tagged strings Text, Hint, Link and Picture (each cut
// to 255 characters on reading), then ShowText as one byte.
struct HtmlMenuItem {
    // The text of an item the menu editor adds.
    static inline const QString kNewItemText = QStringLiteral("Menu Item");

    QString text;
    QString hint; // written as the picture's ALT text
    QString link; // e.g. "A.HTM"
    QString picture;
    bool showText = true;

    bool operator==(const HtmlMenuItem &) const = default;

    void writeTo(settings::ValueWriter &out) const;
    void readFrom(settings::ValueReader &in);
};

} // namespace gb::html
