#pragma once

#include "html/attributeset.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace gb::settings {
class ValueReader;
class ValueWriter;
} // namespace gb::settings

namespace gb::html {

// A page header or footer: either made of a title, a picture and text with their looks, or
// copied in from an HTML file.
//
// Stored as a block of 1308 bytes, then Lines as a string list. The block: Source (0), HtmlFile
// (short string at 1), Title (257), TitleAttr (516: colour, style 520, size 521, font 522, flags
// 778..781), Picture (782), PictureAlign (1038), TextAttr (1040: style 1044, size 1045, font
// 1046, flags 1302..1305).
struct HeaderFooterData {
    static constexpr int kBlockSize = 1308;
    enum SourceChoice : uint8_t { DefinedAttributes = 0, HtmlFileSource = 1 };
    enum AlignChoice : uint8_t { AlignLeft = 0, AlignRight = 1, AboveTitle = 2, BelowTitle = 3 };

    HeaderFooterData() { titleAttr.style = 2; } // "Heading 2"

    uint8_t source = DefinedAttributes;
    QString htmlFile; // copied in when source is HtmlFileSource
    QString title;
    AttributeSet titleAttr;
    QString picture;
    uint8_t pictureAlign = AlignLeft;
    AttributeSet textAttr;
    QStringList lines; // the text, which may hold HTML

    bool operator==(const HeaderFooterData &) const = default;

    void writeTo(settings::ValueWriter &out) const;
    // Throws settings::StreamError where the data breaks off; the block is taken whole or not
    // at all, and values out of their ranges are held to them.
    void readFrom(settings::ValueReader &in);
};

} // namespace gb::html
