/*
 * Moves a report field to and from its fixed 1060-byte block, using RawBlock to place each value
 * at the offsets below. A field list is written to and read from a settings stream as a start
 * mark, one block per field and an end mark. fromBlock() clamps the values that have limits.
 */
#include "html/datafield.h"

#include "html/rawblock.h"
#include "settings/valuestream.h"

#include <QtGlobal>

namespace gb::html {

namespace {

enum Offset {
    FieldName = 0,
    Caption = 256,
    Width = 512,
    LabelAttr = 516,
    DataAttr = 784,
    Decimals = 1050,
    Total = 1051,
    LabelTableColor = 1052,
    DataTableColor = 1056,
};

} // namespace

QByteArray DataField::block() const {
    RawBlock b(kBlockSize);
    b.putShortString(FieldName, fieldName);
    b.putShortString(Caption, caption);
    b.putInt32(Width, width);
    b.putAttributes(LabelAttr, labelAttr);
    b.putAttributes(DataAttr, dataAttr);
    b.putByte(Decimals, decimals);
    b.putFlag(Total, total);
    b.putColor(LabelTableColor, labelTableColor);
    b.putColor(DataTableColor, dataTableColor);
    return b.bytes();
}

DataField DataField::fromBlock(const QByteArray &bytes) {
    const RawBlock b(bytes);
    DataField f;
    f.fieldName = b.shortString(FieldName);
    f.caption = b.shortString(Caption);
    // A negative width becomes 0, and decimals above kMaxDecimals become kMaxDecimals.
    f.width = qMax(0, b.int32(Width));
    f.labelAttr = b.attributes(LabelAttr);
    f.dataAttr = b.attributes(DataAttr);
    f.decimals = qMin(b.byte(Decimals), kMaxDecimals);
    f.total = b.flag(Total);
    f.labelTableColor = b.color(LabelTableColor);
    f.dataTableColor = b.color(DataTableColor);
    return f;
}

void DataFields::writeTo(settings::ValueWriter &out) const {
    out.writeListStart();
    for (const DataField &f : *this)
        if (!shortStringBytes(f.fieldName).isEmpty())
            out.writeRaw(f.block());
    out.writeListEnd();
}

void DataFields::readFrom(settings::ValueReader &in) {
    in.readListStart();
    // The list is cleared only once its start has been read.
    clear();
    // A block starts with the length of its field name, never 0: a 0 there ends the list.
    while (!in.atListEnd())
        append(DataField::fromBlock(in.readRaw(DataField::kBlockSize)));
    in.readListEnd();
}

} // namespace gb::html
