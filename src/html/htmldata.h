#pragma once

#include "html/attributeset.h"
#include "html/datafield.h"
#include "html/pagedata.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace gb::html {

// An HTML report definition: where the pages go, which fields appear and how each looks, how
// records are laid out, and the three page levels. Copying one copies everything in it.
//
// The data folder holds the current definition (html1.dat) and the saved ones (htmls1.dat).
// Both start with the signature "@x9*3^" as a length byte and six characters and a version
// byte (1). html1.dat then holds one record, htmls1.dat 0x01, a record per definition, 0x00.
// A record: ReportName and ReportDir (tagged strings); ImgFormat, ImageFiles, ImgLetter,
// ReportType, GroupBy1, GroupBy2, L2FileLetter, L3FileLetter (1 byte each); a block of 840 bytes
// (offsets below); MainPage, L2Page and L3Page; the field list; LinkFields, UrlFields and
// Description as string lists.
struct HtmlData {
    static constexpr int kBlockSize = 840;
    static constexpr char kSignature[] = "@x9*3^";
    static constexpr uint8_t kVersion = 1;
    static inline const QString kCurrentFileName = QStringLiteral("html1.dat");
    static inline const QString kTemplatesFileName = QStringLiteral("htmls1.dat");
    // The group-by lists: "NONE" and at most one entry per field of the record.
    static constexpr uint8_t kMaxGroupBy = 23;
    static constexpr int32_t kMaxBorderWidth = 9;
    static constexpr int32_t kMinScreenWidthPer = 10;
    static constexpr int32_t kMaxScreenWidthPer = 100;
    static constexpr int32_t kMinScreenWidthPix = 20;
    static constexpr int32_t kMaxScreenWidthPix = 10000;

    enum ImageFormatChoice : uint8_t { Gif = 0, Jpeg = 1 };
    enum ImageFilesChoice : uint8_t { GenerateImageFiles = 0, NoImageFiles = 1 };
    enum ReportTypeChoice : uint8_t { OneLevel = 0, TwoLevels = 1, ThreeLevels = 2 };
    enum BodyFormatChoice : uint8_t { Plain = 0, Tabular = 1 };
    enum TableWidthChoice : uint8_t { AsNeeded = 0, PercentOfScreen = 1, InPixels = 2 };

    QString reportName; // the template name
    QStringList description;
    QString reportDir; // empty: "html" in the data folder
    uint8_t imgFormat = Gif;
    uint8_t imageFiles = GenerateImageFiles;
    uint8_t imgLetter = 'a'; // first character of record picture file names; 0: none
    uint8_t reportType = OneLevel;
    PageData mainPage;
    PageData l2Page;
    PageData l3Page;
    uint8_t l2FileLetter = 'a'; // 0: none
    uint8_t l3FileLetter = 'b'; // 0: none
    uint8_t groupBy1 = 0;       // position in the wizard's group-by list; 0 "NONE"
    uint8_t groupBy2 = 0;
    DataFields fields;
    QStringList linkFields; // labels used as link text, paired by position with urlFields
    QStringList urlFields;  // labels whose value is the link target

    // The block: BodyFormat (0), DataAttr (4: style 8, size 9, font 10, flags 266..269),
    // BorderWidth (272), DataTableColor (276), TableHeaders, TransTable, TableCentered,
    // TableWidth (280..283), ScreenWidthPer (284), ScreenWidthPix (288), LabelAttr (292: style
    // 296, size 297, font 298, flags 554..557), LabelTableColor (560), FieldLabels (564),
    // SeparateRecords (565), GroupHeaderAttr (568: style 572, size 573, font 574, flags
    // 830..833), IndividualAttr (834), DisplayGHeader (835), AlternateRows (836).
    uint8_t bodyFormat = Tabular;
    AttributeSet dataAttr;
    int32_t borderWidth = 1; // pixels
    Color dataTableColor = kSilver;
    bool tableHeaders = true;
    bool transTable = true;
    bool tableCentered = true;
    uint8_t tableWidth = AsNeeded;
    int32_t screenWidthPer = 100;
    int32_t screenWidthPix = 800;
    AttributeSet labelAttr;
    Color labelTableColor = kSilver; // header cells and every second row
    bool fieldLabels = true;         // plain layout
    bool separateRecords = true;     // plain layout
    AttributeSet groupHeaderAttr;
    bool individualAttr = false; // each field uses its own looks
    bool displayGHeader = false;
    bool alternateRows = false;

    bool operator==(const HtmlData &) const = default;

    // The page level: 0 main, 1 level 2, 2 level 3 (anything else: the main page).
    PageData &page(int level);
    const PageData &page(int level) const;

    // --- the record
    void writeTo(settings::ValueWriter &out) const;
    // Reads the items in order; throws settings::StreamError where the data breaks off, the
    // items read before it kept and the rest left as they were. Values out of their ranges
    // are held to them.
    void readFrom(settings::ValueReader &in);

    // --- html1.dat
    // The file's bytes: the signature, the version and the record.
    QByteArray serialise() const;
    // True when the signature matched and the record was read whole; a wrong signature reads
    // nothing.
    bool parse(QByteArrayView data);
    // A missing or unreadable file reads nothing and gives false.
    bool load(const QString &path);
    // Replaces the file; false when it could not be written.
    bool save(const QString &path) const;

    // folder joined with a file name, html1.dat unless told.
    static QString pathIn(const QString &folder, const QString &fileName = kCurrentFileName);

    // Reads the signature and the version; false (nothing more read) when the signature does
    // not match.
    static bool readHead(settings::ValueReader &in);
    static void writeHead(settings::ValueWriter &out);
};

} // namespace gb::html
