#pragma once

#include "html/htmltext.h"
#include "html/recordsource.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace gb::html {

struct HtmlData;
struct PageData;
struct DataField;

// What a column holds, as record bodies write it.
enum class ValueKind { Text, Numeric, Date, Memo, Picture, Other };
ValueKind valueKindOf(char columnType);

// The group trackers a site shares between its pages and its record blocks: the last group
// values seen and the two page counters.
struct GroupTrackers {
    // A value no record holds: the trackers before the first record.
    static inline const QString kNoGroup = QStringLiteral("\x01\x02\x03");
    QString lastGroup1 = kNoGroup;
    QString lastGroup2 = kNoGroup;
    int counter1 = 1;
    int counter2 = 1;
    void reset() { *this = GroupTrackers(); }
};

// The records of a site written into its pages: record blocks (a table, or a run of
// paragraphs), one row or paragraph group per record, one cell or paragraph per selected field,
// links made from field values, record pictures written as files, column totals, alternate row
// colours and group headers. The table is read on its current record.
//
// Everything a record holds is page text, never markup: values, memo lines and group headers
// are escaped; what the user wrote (captions) is written as it stands.
class RecordBody {
public:
    // siteFolder receives the record pictures.
    RecordBody(const HtmlData &definition, const RecordSource &source, const QString &siteFolder,
               GroupTrackers &trackers);

    // Whether any selected field could be found in the record.
    bool hasFields() const { return !m_fields.isEmpty(); }
    // The column of the 1st- or 2nd-level group field (level 1 or 2); -1 when none is set.
    int groupColumn(int level) const { return level == 1 ? m_group1 : m_group2; }
    // The value as text of a group field of the current record; empty without one.
    QString groupValue(int level) const;

    // Opens a block on a page of the level page: group headers and the table start (tabular)
    // or the value look (plain). Returns whether blockEnd must close that look.
    bool blockStart(PageWriter &out, const PageData &page);
    // The current record as record number n.
    void record(PageWriter &out, qint64 n);
    // Closes the block: the totals row and the table end (tabular), or the value look.
    void blockEnd(PageWriter &out, bool opened);

    // Values that could not be read or pictures that could not be written.
    int errorCount() const { return m_errors; }
    // The record picture files written, full paths.
    const QStringList &picturesWritten() const { return m_pictures; }

    // The value as text of a column: text without its trailing blanks, a number as the record
    // stores it, a date in the field's format; empty for anything else.
    QString valueText(int column) const;

private:
    struct Field {
        const DataField *def = nullptr;
        int position = 0; // of its label in the caption list, from 0
        int column = 0;
        ValueKind kind = ValueKind::Other;
        int linkColumn = -1; // the column whose value is the link target
        bool labelCentered = false;
        LookLines labelLook;
        LookLines valueLook;
        QString headerColor;    // BGCOLOR of the header cell, empty for none
        QString alternateColor; // BGCOLOR of every second row
        QString valueColor;     // BGCOLOR of the value cell, empty for none
        QString cellTag;        // "<TD" or "<TD ALIGN=RIGHT"
        QByteArray cellLine;    // the cell tag with its colour, ">" and the line end, encoded
        QByteArray alternateCellLine;
        QString datePattern;
        long double total = 0;
    };

    void tableStart(PageWriter &out, const PageData &page);
    void label(PageWriter &out, const Field &f) const;
    void value(PageWriter &out, Field &f, qint64 n);
    QString numberText(long double value, int decimals) const;
    QString dateText(const QDate &date, const QString &pattern) const;
    QString pictureFile(const Field &f, qint64 n) const;

    const HtmlData &m_def;
    RecordSource m_source;
    QString m_siteFolder;
    GroupTrackers &m_trackers;
    QVector<Field> m_fields;
    int m_group1 = -1;
    int m_group2 = -1;
    bool m_tabular = true;
    bool m_anyTotal = false;
    LookLines m_dataLook;
    LookLines m_groupHeaderLook;
    QString m_dataFontTag;
    QString m_groupSeparator;
    QString m_decimalPoint;
    int m_rows = 0;
    int m_errors = 0;
    QStringList m_pictures;
};

} // namespace gb::html
