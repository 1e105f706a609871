#pragma once

#include "settings/smallfiles.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace gb::store {
class Database;
class SortIndex;
} // namespace gb::store

namespace gb::shell {

// What the left page shows and how it pages, apart from its widgets: the current record set
// is the data table in its current order and range (letter, filter or whole table).
class LeftPage {
public:
    static inline const QString kNotOpen = QStringLiteral("Database is not Open! Cannot display details.");

    struct Line {
        uint32_t recordNumber = 0; // column 0 of the record; 0 for an empty line
        QStringList texts;         // one per header column
        QVector<bool> rightAligned;
        bool isEmpty() const { return texts.isEmpty(); }
    };
    struct Buttons {
        bool first = false, pageUp = false, pageDown = false, last = false;
    };

    LeftPage(store::Database &database, store::SortIndex &index);

    // The captions of the header's columns, left to right, and the captions of the 23 fields.
    QStringList headerCaptions;
    QStringList fieldCaptions;
    settings::DateFormats dateFormats{};

    int linesPerPage = 10; // at least 1
    int first = 0;         // position of the first line's record in the record set
    char currentLetter = 'A';
    uint32_t currentRecordNumber = 0; // of the record on the right page

    bool letterTabsInUse() const;
    // Rows in the record set. Asking again is cheap: the table keeps what it counted of its index
    // until the index changes, so a refresh (page fill, buttons, letter count) counts only once.
    int64_t recordCount() const;

    // Fills linesPerPage lines from "first"; the line showing the current record is
    // selectedLine (-1 when none).
    QVector<Line> fill();
    int selectedLine = -1;
    Buttons buttons() const;

    // Paging. Each returns whether the page changed and must be shown again.
    bool firstPage();
    bool pageUp();
    bool pageDown();
    bool lastPage();
    // Current letter := letter, first := 0, the letter range applied; false when no letter
    // range could be applied (the tabs are then greyed).
    bool selectLetter(char letter);

    // The text of one field for a line: dates in their format, numbers with separators,
    // memos blank. rightAligned is set for numbers.
    QString fieldText(int field, bool &rightAligned) const;

    // The record counter of the right page's speed bar: position (from 1; 0 for a new record)
    // and percentage of the record count.
    static QString positionText(int64_t position);
    static QString percentText(int64_t position, int64_t count);

private:
    int fieldOfCaption(const QString &caption) const;

    store::Database &m_db;
    store::SortIndex &m_index;
};

} // namespace gb::shell
