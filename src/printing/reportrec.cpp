/*
 * Packs, streams and reads report definitions. A column is a 32-bit word: the low half holds the
 * field, plus kInLine when the column is in line, and the high half holds the width. writeTo and
 * readFrom handle every member in one fixed order, with strings as code page 1252 text and the
 * columns as a list of 16-bit pairs offset by kStoredOffset. readCurrent and writeCurrent wrap
 * them for the single current file. The measure helpers normalise margin and size texts to the
 * system decimal separator and read them as numbers.
 */
#include "printing/reportrec.h"

#include "platform/text/codepage.h"
#include "settings/safefile.h"
#include "settings/valuestream.h"

#include <QLocale>

namespace gb::printing {

using settings::StreamError;
using settings::ValueReader;
using settings::ValueWriter;

namespace {

// Falls back to "." when the locale gives no separator; only the first character of a longer one
// is used.
QChar systemDecimal() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

void writeText(ValueWriter &out, const QString &text) {
    out.writeBareString(text::toCp1252(text));
}

QString readText(ValueReader &in) {
    return text::fromCp1252(in.readBareString());
}

} // namespace

void ReportRec::addColumn(int field, int width) {
    // The field is clamped to 0..99 so it can never reach the in-line flag. The width is clamped
    // to kMaxWidth so it still fits 16 bits after the offset. For example, addColumn(5, 250)
    // stores 5 | (250 << 16).
    const uint32_t low = uint32_t(qBound(0, field, int(kInLine) - 1));
    const uint32_t high = uint32_t(qBound(0, width, kMaxWidth));
    columns.append(low | (high << 16));
}

void ReportRec::setInLine(int index, bool on) {
    if (index < 0 || index >= columns.size())
        return;
    // Only the low half changes. kInLine is added or removed only when the flag is not already in
    // the requested state, so repeated calls never stack it.
    uint32_t low = columns[index] & 0xFFFF;
    if (on && low < kInLine)
        low += kInLine;
    else if (!on && low >= kInLine)
        low -= kInLine;
    columns[index] = (columns[index] & 0xFFFF0000u) | low;
}

bool ReportRec::isInLine(int index) const {
    return index >= 0 && index < columns.size() && (columns[index] & 0xFFFF) >= kInLine;
}

int ReportRec::columnField(int index) const {
    if (index < 0 || index >= columns.size())
        return 0;
    const int low = int(columns[index] & 0xFFFF);
    // For example, a low half of 103 is field 3, printed in line with the column before.
    return low >= int(kInLine) ? low - int(kInLine) : low;
}

int ReportRec::columnWidth(int index) const {
    if (index < 0 || index >= columns.size())
        return 0;
    return int(columns[index] >> 16);
}

void ReportRec::writeTo(ValueWriter &out) const {
    writeText(out, name);
    out.writeRawInt32(fieldNames);
    out.writeRawInt32(layout);
    out.writeRawInt32(grid);
    out.writeRawInt32(totals);
    writeText(out, spare);
    writeText(out, fontName);
    out.writeRawByte(fontStyle);
    out.writeRawInt32(fontSize);
    for (const QString *s : {&marginLeft, &marginRight, &marginTop, &marginBottom, &pageHeight, &pageWidth})
        writeText(out, *s);
    out.writeRawInt32(paperSize);
    out.writeRawInt32(orientation);
    writeText(out, title);
    out.writeRawInt32(titleMode);
    out.writeRawInt32(pageNumbers);
    out.writeRawByte(units);
    out.writeRawInt32(fontColor);
    out.writeListStart();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Each column is written as the field plus 20, plus 100 when in line, so field 3 in line
        // is written as 123. A width of 250 is written as 270.
        const int field = columnField(int(i)) + kStoredOffset + (isInLine(int(i)) ? int(kInLine) : 0);
        out.writeRawInt16(int16_t(uint16_t(field)));
        // Widths are capped at kMaxWidth first, so adding the offset never passes 0xFFFF.
        out.writeRawInt16(int16_t(uint16_t(qMin(columnWidth(int(i)), kMaxWidth) + kStoredOffset)));
    }
    out.writeListEnd();
}

void ReportRec::readFrom(ValueReader &in) {
    name = readText(in);
    fieldNames = in.readRawInt32();
    layout = in.readRawInt32();
    grid = in.readRawInt32();
    totals = in.readRawInt32();
    spare = readText(in);
    fontName = readText(in);
    fontStyle = in.readRawByte();
    fontSize = in.readRawInt32();
    for (QString *s : {&marginLeft, &marginRight, &marginTop, &marginBottom, &pageHeight, &pageWidth})
        *s = readText(in);
    paperSize = in.readRawInt32();
    orientation = in.readRawInt32();
    title = readText(in);
    titleMode = in.readRawInt32();
    pageNumbers = in.readRawInt32();
    units = in.readRawByte();
    fontColor = in.readRawInt32();
    in.readListStart();
    columns.clear();
    while (!in.atListEnd()) {
        // Words are read as unsigned before the offset comes off. A stored 123 gives field 103, so
        // the column is in line at index 3. A stored field below 20 becomes negative and the
        // column is dropped, and a width below 20 becomes 0.
        const int field = int(uint16_t(in.readRawInt16())) - kStoredOffset;
        const int width = int(uint16_t(in.readRawInt16())) - kStoredOffset;
        const bool inLine = field >= int(kInLine);
        const int index = inLine ? field - int(kInLine) : field;
        // A column that names no field of the record cannot be printed: it is left out.
        if (index < 0 || index >= kFieldCount)
            continue;
        addColumn(index, qMax(0, width));
        // addColumn takes only the field, so the in-line flag is set on the column just appended.
        setInLine(columnCount() - 1, inLine);
    }
    in.readListEnd();
}

QByteArray ReportRec::serialise() const {
    ValueWriter out;
    writeTo(out);
    return out.data();
}

void ReportRec::readCurrent(const QString &path) {
    // Clearing first means a missing or broken file never leaves earlier columns behind; every
    // other member keeps its value.
    columns.clear();
    QByteArray bytes;
    if (!settings::readWholeFile(path, bytes))
        return;
    ValueReader in(bytes);
    try {
        readFrom(in);
    } catch (const StreamError &) {
        // What was read before the break stays; the rest keeps its values.
    }
}

bool ReportRec::writeCurrent(const QString &path) const {
    return settings::replaceFile(path, serialise());
}

QString ReportRec::defaultSizeText(double value) {
    // 8.5 gives "8.5", or "8,5" under a comma locale. The 'g' format drops trailing zeros, so 11.0
    // gives "11".
    QString text = QString::number(value, 'g', 3);
    text.replace(QLatin1Char('.'), systemDecimal());
    return text;
}

double ReportRec::readMeasure(const QString &text) {
    // For example, "1,5 in" normalises to 1.5 with the system separator and reads as 1.5; "abc"
    // normalises to empty and reads as 0.
    const QString normal = normalisedMeasure(text);
    if (normal.isEmpty())
        return 0;
    QString plain = normal;
    plain.replace(systemDecimal(), QLatin1Char('.'));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok ? v : 0;
}

QString ReportRec::normalisedMeasure(const QString &text) {
    const QChar decimal = systemDecimal();
    QString out;
    bool separatorSeen = false;
    // Scanning from the right makes the rightmost separator the decimal one and drops the rest.
    // Under a dot locale, "1.234,5" becomes "1234.5".
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            out.prepend(c);
        } else if (!separatorSeen && (c == QLatin1Char('.') || c == QLatin1Char(',') || c == decimal)) {
            out.prepend(decimal);
            separatorSeen = true;
        }
    }
    // For example, ".5" becomes "0.5".
    if (out.startsWith(decimal))
        out.prepend(QLatin1Char('0'));
    return out;
}

} // namespace gb::printing
