#pragma once

#include "html/attributeset.h"
#include "html/itemlist.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace gb::settings {
class ValueReader;
class ValueWriter;
} // namespace gb::settings

namespace gb::html {

// One field of an HTML report: found by its label in the field caption list, with its own
// caption, column width and looks.
//
// Stored as a block of 1060 bytes: FieldName (short string at 0), Caption (256), Width (512),
// LabelAttr (516: colour, style 520, size 521, font 522, flags 778..781), DataAttr (784: style
// 788, size 789, font 790, flags 1046..1049), Decimals (1050), Total (1051), LabelTableColor
// (1052), DataTableColor (1056).
struct DataField {
    static constexpr int kBlockSize = 1060;
    static constexpr uint8_t kMaxDecimals = 9;

    DataField() = default;
    // A field as the wizard selects it: both names are the label.
    explicit DataField(const QString &label) : fieldName(label), caption(label) {}

    QString fieldName;
    QString caption;
    int32_t width = 0; // pixels, 0: the browser decides
    AttributeSet labelAttr;
    AttributeSet dataAttr;
    uint8_t decimals = 2;
    bool total = false;
    Color labelTableColor = kSilver;
    Color dataTableColor = kSilver;

    bool operator==(const DataField &) const = default;

    QByteArray block() const;
    // Reads a block of kBlockSize bytes; values out of their ranges are held to them.
    static DataField fromBlock(const QByteArray &block);
};

// The selected fields, in report order.
class DataFields : public ItemList<DataField> {
public:
    // 0x01, one block per field, 0x00. A field without a name cannot be found and would end the
    // list where it stands, so it is left out.
    void writeTo(settings::ValueWriter &out) const;
    // Frees the fields once the list starts; a break keeps the fields read whole before it.
    void readFrom(settings::ValueReader &in);
};

} // namespace gb::html
