#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace gb::settings {
class ValueReader;
class ValueWriter;
} // namespace gb::settings

namespace gb::printing {

// One label definition: the fields of each label line, the label stock's geometry, the texts,
// fonts and logo printed on every label, and the page. The current definition lives for the
// program run; named ones are saved in label.dat in the user's data folder.
//
// label.dat holds, untagged and little-endian, per definition: Name (length byte and text);
// 0x01, each field entry + 20 as 32 bits, 0x00; StockKind, LabelShape (4 each); StockName, the
// label width and height, the pitches across and down, the sheet's left and top, Across, Down,
// FromLabel, BodyLeft, BodyTop, BodyFontName (strings); BodyFontStyle (1); BodyFontSize (4);
// 0x01, the header lines (strings), 0x00; HeaderLeft, HeaderTop, HeaderFontName (strings);
// HeaderFontStyle (1); HeaderFontSize (4); LogoFile, LogoLeft, LogoTop (strings); then the
// later items Orientation (4), Units (1), HeaderFontColor, BodyFontColor (4 each), PageWidth,
// PageHeight (strings), PaperSize, RecordsPerLabel (4 each).
//
// Two values would end a list early when written as they are: an empty header line (its zero
// length byte) and a field entry whose low byte is zero. An empty line is written as one space
// and a lone space reads back as an empty line (both print as a blank line); the label lines
// are numbered afresh on writing, skipping a number that would give a zero low byte (only the
// order of the numbers and which entries share one count).
struct LabelRec {
    enum StockKindChoice : int32_t { AveryNorthAmerica = 0, AveryEurope = 1, CustomStock = 2 };
    enum ShapeChoice : int32_t { RoundRect = 0, Rectangle = 1, Round = 2 };
    enum OrientationChoice : int32_t { Portrait = 0, Landscape = 1 };
    enum UnitChoice : uint8_t { Inches = 0, Centimeters = 1 };
    enum PaperChoice : int32_t { Letter = 0, Legal = 1, A4 = 2, CustomPaper = 3 };

    static constexpr int32_t kLinePitch = 100; // entry = field + 100 × line
    static constexpr int32_t kStoredOffset = 20;

    QString name;
    QList<int32_t> labelFields;
    int32_t stockKind = AveryNorthAmerica;
    int32_t labelShape = RoundRect;
    QString stockName = QStringLiteral("AV 12_294");
    QString labelWidth, labelHeight, pitchAcross, pitchDown, sheetLeft, sheetTop;
    QString across, down;
    QString fromLabel = QStringLiteral("1");
    QString bodyLeft = decimalText("0.5");
    QString bodyTop = decimalText("0.5");
    QString bodyFontName = QStringLiteral("Arial");
    uint8_t bodyFontStyle = 1;
    int32_t bodyFontSize = 10;
    QStringList headerLines;
    QString headerLeft = decimalText("0.2");
    QString headerTop = decimalText("0.2");
    QString headerFontName = QStringLiteral("Arial");
    uint8_t headerFontStyle = 0;
    int32_t headerFontSize = 8;
    QString logoFile;
    QString logoLeft = decimalText("2.0");
    QString logoTop = decimalText("0.2");
    int32_t orientation = Portrait;
    uint8_t units = Inches;
    int32_t headerFontColor = 0; // 0x00BBGGRR
    int32_t bodyFontColor = 0;
    QString pageWidth, pageHeight;
    int32_t paperSize = Letter;
    int32_t recordsPerLabel = 1;

    bool operator==(const LabelRec &) const = default;

    // The field entries with their lines numbered 1, 2, 3 ... in order, a number skipped where
    // an entry of that line would be stored with a zero low byte.
    QList<int32_t> storableFields() const;

    void writeTo(settings::ValueWriter &out) const;
    // Throws settings::StreamError where the data breaks off before the orientation; a break in
    // the later items leaves them at their defaults.
    void readFrom(settings::ValueReader &in);
    QByteArray serialise() const;

    // A default decimal text ("0.5") with the system's decimal separator.
    static QString decimalText(const char *text);
};

} // namespace gb::printing
