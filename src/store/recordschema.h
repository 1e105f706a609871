#pragma once

#include "settings/smallfiles.h"
#include "store/tableschema.h"

#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace gb::store {

// What a record field holds and therefore which editor shows it.
enum class FieldKind {
    Text,       // one line of text
    Lookup,     // one line chosen from (or added to) a lookup list
    Date,       // a date; empty allowed
    Currency,   // an amount shown with kCurrencyFormat
    Phone,      // one line: a phone number
    Email,      // one line: an e-mail address
    Web,        // one line: an internet address
    Attachment, // one line: the path of an attached file
    Notes,      // several lines
    Picture,    // an image
};

// True for the kinds whose editor holds one line of text (lookups included).
bool isOneLineKind(FieldKind kind);

// One of the record's fields: what it is and where its editor sits on the right page.
struct FieldDescriptor {
    int number = 0; // 1 .. kFieldCount
    FieldKind kind = FieldKind::Text;
    QString caption;  // the caption until the user renames it (labels.dat)
    int tab = 1;      // the page of the right side it is on: 1 .. kTabCount
    QString listFile; // lookups: the table of the list, in the data folder
    QRect editor;     // left, top, width, height at 96 dpi
    int tabOrder = 0; // position in the tab order of its page
    QPoint captionAt; // where its caption sits, at 96 dpi
    QString hint;     // the tooltip of the editor; empty for none

    // The field's column in a data table (and the copy buffer).
    int column() const { return number + 1; }
};

constexpr int kTabCount = 4;
constexpr int kNameField = 1;

// The display format of currency editors.
inline const QString kCurrencyFormat = QStringLiteral(",0.00");
inline const QString kTextHint = QStringLiteral("Enter Text Here");

// The date fields in the order of date.dat: line k holds the format of kDateFields[k].
inline constexpr std::array<int, settings::kDateFieldCount> kDateFields = {6, 7, 20};
// The position of a field in kDateFields, -1 when it is not one of them.
int dateFieldPosition(int fieldNumber);

// "Part 1" .. "Part 4".
QString tabCaption(int tab);

// Every field in number order, and one of them (number 1 .. kFieldCount; anything else is a
// programming error and gives field 1).
const QVector<FieldDescriptor> &recordFields();
const FieldDescriptor &recordField(int number);
bool isFieldNumber(int number);

// The built-in captions in field order.
QStringList defaultCaptions();
// The captions as labels.dat gave them, made exactly kFieldCount long: an empty list gives the
// built-in captions; a shorter list is filled up with the built-in captions of the fields it
// does not reach; lines past the last field are dropped. A line that is present is kept as it
// is, even when it is blank.
QStringList completeCaptions(const QStringList &fromFile);

// The per-database and per-user parts of the record's shape: the captions, the date formats
// and the sets of fields with extra rules. Both sets are empty in this product; the rules work
// for any field put into them.
struct RecordSchema {
    QStringList captions = defaultCaptions(); // kFieldCount entries
    settings::DateFormats dateFormats{};      // one per entry of kDateFields
    // Fields that must not be left empty (see requiredFieldsPresent).
    QSet<int> requiredFields;
    // Date fields that get today's date when stored empty.
    QSet<int> todayStampedFields;

    void setCaptions(const QStringList &fromFile) { captions = completeCaptions(fromFile); }
    QString caption(int fieldNumber) const;
    // The format of a date field (settings::DateFormat; MonthDayYear for a line that is not
    // one of the formats, and for a field that is not a date field).
    int dateFormat(int fieldNumber) const;
    // The display pattern of that format, such as "mm/dd/yyyy".
    QString datePattern(int fieldNumber) const {
        return settings::dateFormatPattern(dateFormat(fieldNumber));
    }
};

} // namespace gb::store
