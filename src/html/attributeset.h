#pragma once

#include <QString>
#include <cstdint>

namespace gb::html {

// Colours are 0x00BBGGRR, or a system colour value that the page generator turns into a plain
// colour.
using Color = uint32_t;
constexpr Color kSilver = 0x00C0C0C0;

// The look of a piece of text. A new set is black, "Normal" style and size, no font and no
// attributes.
struct AttributeSet {
    static constexpr uint8_t kMaxStyle = 6; // 0 "Normal", 1..6 "Heading 1".."Heading 6"
    static constexpr uint8_t kMaxSize = 7;  // 0 "Normal", 1..7 "Size 1 (Smallest)".."Size 7 (Largest)"

    Color color = 0;
    uint8_t style = 0;
    uint8_t size = 0;
    QString fontName; // empty: none
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool centered = false;

    bool operator==(const AttributeSet &) const = default;
};

} // namespace gb::html
