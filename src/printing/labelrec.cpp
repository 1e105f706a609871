/*
 * Reads and writes one label definition in the label.dat layout through ValueReader and
 * ValueWriter, converting text to and from code page 1252. writeTo and readFrom walk the members
 * in the same fixed order, so a member added to one must be added to the other at the same point.
 * Writing replaces empty header lines and renumbers the field entries' lines so that neither ends
 * its list early. Reading undoes the blank-line substitution and accepts a record that stops
 * before the later items.
 */
#include "printing/labelrec.h"

#include "platform/text/codepage.h"
#include "settings/valuestream.h"

#include <QLocale>

namespace gb::printing {

using settings::StreamError;
using settings::ValueReader;
using settings::ValueWriter;

namespace {

// Written in place of an empty header line, whose zero length byte would otherwise read as the end
// of the list.
const QString kBlankLine = QStringLiteral(" ");

void writeText(ValueWriter &out, const QString &text) {
    out.writeBareString(text::toCp1252(text));
}

QString readText(ValueReader &in) {
    return text::fromCp1252(in.readBareString());
}

int32_t stored(int32_t entry) {
    return entry + LabelRec::kStoredOffset;
}

} // namespace

// The first character of the system's decimal point replaces each '.', so "0.5" becomes "0,5"
// under a comma locale.
QString LabelRec::decimalText(const char *text) {
    const QString point = QLocale::system().decimalPoint();
    QString out = QString::fromLatin1(text);
    if (!point.isEmpty())
        out.replace(QLatin1Char('.'), point.front());
    return out;
}

QList<int32_t> LabelRec::storableFields() const {
    QList<int32_t> out;
    int32_t line = 0;
    qsizetype i = 0;
    while (i < labelFields.size()) {
        // One group: the entries that share the line number of the first.
        const int32_t groupLine = labelFields[i] / kLinePitch;
        qsizetype end = i + 1;
        while (end < labelFields.size() && labelFields[end] / kLinePitch == groupLine)
            ++end;
        auto fits = [&](int32_t candidate) {
            for (qsizetype k = i; k < end; ++k)
                if ((stored(labelFields[k] % kLinePitch + kLinePitch * candidate) & 0xFF) == 0)
                    return false;
            return true;
        };
        // Numbers only rise, so the order of the groups is kept. Entries that share a line number
        // but are not next to each other form separate groups and so get different lines.
        ++line;
        while (!fits(line))
            ++line;
        for (qsizetype k = i; k < end; ++k)
            out << labelFields[k] % kLinePitch + kLinePitch * line;
        i = end;
    }
    return out;
}

void LabelRec::writeTo(ValueWriter &out) const {
    writeText(out, name);
    out.writeListStart();
    for (const int32_t entry : storableFields())
        out.writeRawInt32(stored(entry));
    out.writeListEnd();
    out.writeRawInt32(stockKind);
    out.writeRawInt32(labelShape);
    // These thirteen strings must stay in the same order as in readFrom.
    for (const QString *s : {&stockName, &labelWidth, &labelHeight, &pitchAcross, &pitchDown, &sheetLeft,
                             &sheetTop, &across, &down, &fromLabel, &bodyLeft, &bodyTop, &bodyFontName})
        writeText(out, *s);
    out.writeRawByte(bodyFontStyle);
    out.writeRawInt32(bodyFontSize);
    out.writeListStart();
    for (const QString &line : headerLines)
        writeText(out, line.isEmpty() ? kBlankLine : line);
    out.writeListEnd();
    writeText(out, headerLeft);
    writeText(out, headerTop);
    writeText(out, headerFontName);
    out.writeRawByte(headerFontStyle);
    out.writeRawInt32(headerFontSize);
    writeText(out, logoFile);
    writeText(out, logoLeft);
    writeText(out, logoTop);
    // From here on come the later items, which readFrom accepts as missing.
    out.writeRawInt32(orientation);
    out.writeRawByte(units);
    out.writeRawInt32(headerFontColor);
    out.writeRawInt32(bodyFontColor);
    writeText(out, pageWidth);
    writeText(out, pageHeight);
    out.writeRawInt32(paperSize);
    out.writeRawInt32(recordsPerLabel);
}

void LabelRec::readFrom(ValueReader &in) {
    name = readText(in);
    in.readListStart();
    labelFields.clear();
    while (!in.atListEnd()) {
        // An entry stored below the offset names no field (the renderer and the dialogs skip
        // it): it is left out, as writing would number its line into a real one.
        const int32_t value = in.readRawInt32();
        if (value >= kStoredOffset)
            labelFields << value - kStoredOffset;
    }
    in.readListEnd();
    stockKind = in.readRawInt32();
    labelShape = in.readRawInt32();
    for (QString *s : {&stockName, &labelWidth, &labelHeight, &pitchAcross, &pitchDown, &sheetLeft, &sheetTop,
                       &across, &down, &fromLabel, &bodyLeft, &bodyTop, &bodyFontName})
        *s = readText(in);
    bodyFontStyle = in.readRawByte();
    bodyFontSize = in.readRawInt32();
    in.readListStart();
    headerLines.clear();
    while (!in.atListEnd()) {
        const QString line = readText(in);
        headerLines << (line == kBlankLine ? QString() : line);
    }
    in.readListEnd();
    headerLeft = readText(in);
    headerTop = readText(in);
    headerFontName = readText(in);
    headerFontStyle = in.readRawByte();
    headerFontSize = in.readRawInt32();
    logoFile = readText(in);
    logoLeft = readText(in);
    logoTop = readText(in);

    // The later items: all of them or none.
    const LabelRec defaults;
    // The later items go into a scratch record and are copied only once all of them have been
    // read, so a break partway never leaves some of them read and others as they were before.
    try {
        LabelRec later;
        later.orientation = in.readRawInt32();
        later.units = in.readRawByte();
        later.headerFontColor = in.readRawInt32();
        later.bodyFontColor = in.readRawInt32();
        later.pageWidth = readText(in);
        later.pageHeight = readText(in);
        later.paperSize = in.readRawInt32();
        later.recordsPerLabel = in.readRawInt32();
        orientation = later.orientation;
        units = later.units;
        headerFontColor = later.headerFontColor;
        bodyFontColor = later.bodyFontColor;
        pageWidth = later.pageWidth;
        pageHeight = later.pageHeight;
        paperSize = later.paperSize;
        recordsPerLabel = later.recordsPerLabel;
    } catch (const StreamError &) {
        orientation = defaults.orientation;
        units = defaults.units;
        headerFontColor = defaults.headerFontColor;
        bodyFontColor = defaults.bodyFontColor;
        pageWidth = defaults.pageWidth;
        pageHeight = defaults.pageHeight;
        paperSize = defaults.paperSize;
        recordsPerLabel = defaults.recordsPerLabel;
    }
}

// A fresh writer holds only this definition's own items, without the 0x01 and 0x00 that frame the
// list in label.dat.
QByteArray LabelRec::serialise() const {
    ValueWriter out;
    writeTo(out);
    return out.data();
}

} // namespace gb::printing
