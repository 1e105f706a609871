/*
 * Writes and reads an HTML report definition as one record. The record holds two short strings,
 * eight single bytes, an 840-byte block laid out by the offsets below, the three pages, the field
 * list and three string lists. serialise() and parse() add the signature and version in front,
 * while load() and save() move those bytes from and to a file. readFrom() must take the items in
 * exactly writeTo()'s order, and each value it reads is held to its range or default.
 */
#include "html/htmldata.h"

#include "app/folders.h"
#include "html/rawblock.h"
#include "settings/safefile.h"
#include "settings/valuestream.h"

#include <QtGlobal>

namespace gb::html {

using settings::StreamError;
using settings::ValueReader;
using settings::ValueWriter;

namespace {

enum Offset {
    BodyFormat = 0,
    DataAttr = 4,
    BorderWidth = 272,
    DataTableColor = 276,
    TableHeaders = 280,
    TransTable = 281,
    TableCentered = 282,
    TableWidth = 283,
    ScreenWidthPer = 284,
    ScreenWidthPix = 288,
    LabelAttr = 292,
    LabelTableColor = 560,
    FieldLabels = 564,
    SeparateRecords = 565,
    GroupHeaderAttr = 568,
    IndividualAttr = 834,
    DisplayGHeader = 835,
    AlternateRows = 836,
};

// A file-name letter: none (0), or a letter or digit; anything else (a path separator, a
// control character) is the default.
uint8_t fileLetter(uint8_t value, uint8_t fallback) {
    // Only ASCII letters and digits are accepted, so the letter can start a file name: '/' gives
    // the fallback, while 0 stays 0.
    const bool letter =
        (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') || (value >= '0' && value <= '9');
    return value == 0 || letter ? value : fallback;
}

} // namespace

PageData &HtmlData::page(int level) {
    // Level 1 gives l2Page and level 2 gives l3Page; page(0), page(-1) and page(7) all give
    // mainPage.
    return level == 1 ? l2Page : level == 2 ? l3Page : mainPage;
}

const PageData &HtmlData::page(int level) const {
    return level == 1 ? l2Page : level == 2 ? l3Page : mainPage;
}

void HtmlData::writeTo(ValueWriter &out) const {
    writeShortString(out, reportName);
    writeShortString(out, reportDir);
    // The eight single bytes, in the order readFrom() takes them back.
    for (const uint8_t b :
         {imgFormat, imageFiles, imgLetter, reportType, groupBy1, groupBy2, l2FileLetter, l3FileLetter})
        out.writeRawByte(b);

    RawBlock b(kBlockSize);
    b.putByte(BodyFormat, bodyFormat);
    b.putAttributes(DataAttr, dataAttr);
    b.putInt32(BorderWidth, borderWidth);
    b.putColor(DataTableColor, dataTableColor);
    b.putFlag(TableHeaders, tableHeaders);
    b.putFlag(TransTable, transTable);
    b.putFlag(TableCentered, tableCentered);
    b.putByte(TableWidth, tableWidth);
    b.putInt32(ScreenWidthPer, screenWidthPer);
    b.putInt32(ScreenWidthPix, screenWidthPix);
    b.putAttributes(LabelAttr, labelAttr);
    b.putColor(LabelTableColor, labelTableColor);
    b.putFlag(FieldLabels, fieldLabels);
    b.putFlag(SeparateRecords, separateRecords);
    b.putAttributes(GroupHeaderAttr, groupHeaderAttr);
    b.putFlag(IndividualAttr, individualAttr);
    b.putFlag(DisplayGHeader, displayGHeader);
    b.putFlag(AlternateRows, alternateRows);
    out.writeRaw(b.bytes());

    // The pages go in a fixed order of main, level 2 and level 3, followed by the fields and the
    // three lists.
    for (const PageData *p : {&mainPage, &l2Page, &l3Page})
        p->writeTo(out);
    fields.writeTo(out);
    for (const QStringList *list : {&linkFields, &urlFields, &description})
        writeStringList(out, *list);
}

void HtmlData::readFrom(ValueReader &in) {
    reportName = readShortString(in);
    reportDir = readShortString(in);
    // A choice byte out of range becomes a default: an unknown image format reads as Gif, and an
    // unknown report type as OneLevel.
    imgFormat = choiceOr(in.readRawByte(), Jpeg, Gif);
    imageFiles = choiceOr(in.readRawByte(), NoImageFiles, GenerateImageFiles);
    // Letters fall back to their declared defaults, 'a' for the image and level-2 letters and 'b'
    // for level 3.
    imgLetter = fileLetter(in.readRawByte(), 'a');
    reportType = choiceOr(in.readRawByte(), ThreeLevels, OneLevel);
    // A group-by position above kMaxGroupBy becomes 0, "NONE".
    groupBy1 = choiceOr(in.readRawByte(), kMaxGroupBy, 0);
    groupBy2 = choiceOr(in.readRawByte(), kMaxGroupBy, 0);
    l2FileLetter = fileLetter(in.readRawByte(), 'a');
    l3FileLetter = fileLetter(in.readRawByte(), 'b');

    // The whole block is taken before any of its values is set.
    const RawBlock b(in.readRaw(kBlockSize));
    // Only Plain and Tabular exist, so an unknown format falls back to Tabular.
    bodyFormat = choiceOr(b.byte(BodyFormat), Tabular, Tabular);
    dataAttr = b.attributes(DataAttr);
    // Numbers are clamped, not defaulted: a border of 42 reads as 9 and one of -3 as 0. Screen
    // widths keep to 10..100 percent and 20..10000 pixels.
    borderWidth = qBound(0, b.int32(BorderWidth), kMaxBorderWidth);
    dataTableColor = b.color(DataTableColor);
    tableHeaders = b.flag(TableHeaders);
    transTable = b.flag(TransTable);
    tableCentered = b.flag(TableCentered);
    tableWidth = choiceOr(b.byte(TableWidth), InPixels, AsNeeded);
    screenWidthPer = qBound(kMinScreenWidthPer, b.int32(ScreenWidthPer), kMaxScreenWidthPer);
    screenWidthPix = qBound(kMinScreenWidthPix, b.int32(ScreenWidthPix), kMaxScreenWidthPix);
    labelAttr = b.attributes(LabelAttr);
    labelTableColor = b.color(LabelTableColor);
    fieldLabels = b.flag(FieldLabels);
    separateRecords = b.flag(SeparateRecords);
    groupHeaderAttr = b.attributes(GroupHeaderAttr);
    individualAttr = b.flag(IndividualAttr);
    displayGHeader = b.flag(DisplayGHeader);
    alternateRows = b.flag(AlternateRows);

    for (PageData *p : {&mainPage, &l2Page, &l3Page})
        p->readFrom(in);
    fields.readFrom(in);
    for (QStringList *list : {&linkFields, &urlFields, &description})
        readStringList(in, *list);
}

bool HtmlData::readHead(ValueReader &in) {
    // A wrong signature returns before the version byte is read.
    if (in.readBareString() != QByteArrayView(kSignature))
        return false;
    in.readRawByte(); // the version, which every reader so far takes as it comes
    return true;
}

void HtmlData::writeHead(ValueWriter &out) {
    out.writeBareString(QByteArray(kSignature));
    out.writeRawByte(kVersion);
}

QByteArray HtmlData::serialise() const {
    ValueWriter out;
    writeHead(out);
    writeTo(out);
    return out.data();
}

bool HtmlData::parse(QByteArrayView data) {
    // The reader works on its own copy of the bytes.
    ValueReader in(data.toByteArray());
    try {
        if (!readHead(in))
            return false;
        readFrom(in);
    } catch (const StreamError &) {
        return false; // what was read before the break stays
    }
    return true;
}

bool HtmlData::load(const QString &path) {
    QByteArray bytes;
    // An unreadable file leaves this definition untouched.
    if (!settings::readWholeFile(path, bytes))
        return false;
    return parse(bytes);
}

bool HtmlData::save(const QString &path) const {
    return settings::replaceFile(path, serialise());
}

QString HtmlData::pathIn(const QString &folder, const QString &fileName) {
    return app::Folders::join(folder, fileName);
}

} // namespace gb::html
