#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace gb::settings {
class ValueReader;
class ValueWriter;
} // namespace gb::settings

namespace gb::printing {

// One report definition: which fields a printed report shows, in which order and width, and
// how its pages look. The program keeps one current definition (rep.dat) and any number of
// named ones (report.dat), both in the user's data folder.
//
// rep.dat holds, untagged and little-endian: Name (length byte and text), FieldNames, Layout,
// Grid and Totals (4 bytes each), Spare, FontName (strings), FontStyle (1 byte), FontSize (4),
// the margins left, right, top, bottom and the page height and width (strings), PaperSize,
// Orientation (4 each), Title (string), TitleMode, PageNumbers (4 each), Units (1), FontColor
// (4), then 0x01, per column two 16-bit words (field + 20, plus 100 in line; width + 20) and
// 0x00.
struct ReportRec {
    // The choices, by their position in the report dialog.
    enum FieldNamesChoice : int32_t { PrintFieldNames = 0, NoFieldNames = 1 };
    enum LayoutChoice : int32_t { Columns = 0, Rows = 1 };
    enum GridChoice : int32_t { PrintGrid = 0, NoGrid = 1 };
    enum TotalsChoice : int32_t { TotalNumbers = 0, NoTotals = 1 };
    enum PaperChoice : int32_t { Letter = 0, Legal = 1, A4 = 2, Envelope10 = 3, CustomPaper = 4 };
    enum OrientationChoice : int32_t { Portrait = 0, Landscape = 1 };
    enum TitleChoice : int32_t { TitleFirstPage = 0, TitleAllPages = 1 };
    enum PageNumberChoice : int32_t { NoPageNumbers = 0, PageNumbersTop = 1, PageNumbersBottom = 2 };
    enum UnitChoice : uint8_t { Inches = 0, Centimeters = 1 };
    enum FontStyleBit : uint8_t { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };

    // The packed column word: low half the field (0 = field 1) plus kInLine when the column is
    // printed on the line of the one before, high half the width in hundredths of the unit.
    static constexpr uint32_t kInLine = 100;
    static constexpr int kFieldCount = 23;
    // Stored widths and fields are offset by 20 in 16 bits.
    static constexpr int kStoredOffset = 20;
    static constexpr int kMaxWidth = 0xFFFF - kStoredOffset;

    QString name;
    int32_t fieldNames = PrintFieldNames;
    int32_t layout = Columns;
    int32_t grid = PrintGrid;
    int32_t totals = TotalNumbers;
    QString spare = QStringLiteral("20");
    QString fontName = QStringLiteral("Arial");
    uint8_t fontStyle = 0;
    int32_t fontSize = 10;
    QString marginLeft = QStringLiteral("1");
    QString marginRight = QStringLiteral("1");
    QString marginTop = QStringLiteral("1");
    QString marginBottom = QStringLiteral("1");
    QString pageHeight = defaultSizeText(8.5);
    QString pageWidth = QStringLiteral("11");
    int32_t paperSize = Letter;
    int32_t orientation = Portrait;
    QString title;
    int32_t titleMode = TitleFirstPage;
    int32_t pageNumbers = PageNumbersBottom;
    uint8_t units = Inches;
    int32_t fontColor = 0; // 0x00BBGGRR
    QList<uint32_t> columns;

    bool operator==(const ReportRec &) const = default;

    // --- the columns
    int columnCount() const { return int(columns.size()); }
    // Adds a column of field (0 = field 1) and width; widths past the stored range are capped.
    void addColumn(int field, int width);
    void setInLine(int index, bool on);
    bool isInLine(int index) const;
    int columnField(int index) const; // 0 past the end
    int columnWidth(int index) const; // 0 past the end
    void clearColumns() { columns.clear(); }

    // --- the value stream
    void writeTo(settings::ValueWriter &out) const;
    // Reads the items in order; throws settings::StreamError where the data breaks off, the
    // items read before it kept. Columns naming no field of the record are left out.
    void readFrom(settings::ValueReader &in);
    QByteArray serialise() const;

    // --- rep.dat
    // Clears the columns, then reads the file; a missing or broken file stops silently.
    void readCurrent(const QString &path);
    // Replaces the file; false when it could not be written.
    bool writeCurrent(const QString &path) const;

    // A measure as new definitions write it: up to 3 significant digits, the system's decimal
    // separator ("1", "8.5", "11").
    static QString defaultSizeText(double value);
    // A margin or size text read as a number: only the digits and the decimal separator
    // count, and the separator may be "." or "," whatever the system's is (the rightmost one
    // met is taken); a text that gives no number is 0.
    static double readMeasure(const QString &text);
    // The text as an edit box shows it: from the right, digits stay, the first "." or "," met
    // becomes the system's separator, anything else goes; a leading separator gets a "0".
    static QString normalisedMeasure(const QString &text);
};

} // namespace gb::printing
