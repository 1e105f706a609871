/*
 * Builds the left page's lines and paging state over the database's data table, whose order and
 * range the sort index sets. fill reads linesPerPage rows from position first, turning each header
 * caption into a field number and formatted text. The paging methods only move first or the
 * current letter; the caller fills again when they return true. With letter tabs in use, paging
 * past either end of a letter's rows moves to the neighbouring letter.
 */
#include "shell/leftpage.h"

#include "app/ignorederror.h"
#include "platform/dbase/dberror.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QLocale>
#include <cmath>

namespace gb::shell {

using dbase::DbfTable;

namespace {

// Fields 6, 7 and 20 are the date fields, in that order in date.dat.
int dateSlot(int field) {
    // Any other field falls back to the first date format.
    switch (field) {
    case 6: return 0;
    case 7: return 1;
    case 20: return 2;
    default: return 0;
    }
}

} // namespace

// Only references are kept, so the database and index must outlive the page.
LeftPage::LeftPage(store::Database &database, store::SortIndex &index) : m_db(database), m_index(index) {}

bool LeftPage::letterTabsInUse() const {
    return m_index.letterRangesInUse();
}

int64_t LeftPage::recordCount() const {
    DbfTable &t = m_db.data();
    return t.isOpen() ? t.rowCount() : 0;
}

int LeftPage::fieldOfCaption(const QString &caption) const {
    const qsizetype i = fieldCaptions.indexOf(caption);
    // Captions map to fields by position, index 0 being field 1; an unknown caption gives 0, which
    // fieldText turns into empty text.
    return i < 0 ? 0 : int(i) + 1;
}

QString LeftPage::fieldText(int field, bool &rightAligned) const {
    rightAligned = false;
    const DbfTable &t = m_db.data();
    // Field n sits in column n + 1 because column 0 holds the record number.
    const int column = field + 1;
    if (field < 1 || column >= t.fieldCount())
        return QString();
    const dbase::FieldDef &f = t.field(column);
    switch (f.type) {
    case 'D': {
        const QDate d = t.asDate(column);
        return d.isValid() ? d.toString(settings::qtDatePattern(dateFormats[size_t(dateSlot(field))]))
                           : QString();
    }
    case 'M':
    case 'B':
    case 'G': return QString();
    case 'N':
    case 'F':
    case 'I':
    case 'Y': {
        rightAligned = true;
        if (t.isEmpty(column))
            return QString();
        // Locale separators, two decimals when the column defines any, else none: 1234.5 in a
        // column with decimals shows as "1,234.50" in an English locale.
        return QLocale().toString(t.asFloat(column), 'f', f.decimals > 0 ? 2 : 0);
    }
    default: return t.asString(column);
    }
}

QVector<LeftPage::Line> LeftPage::fill() {
    // At least one line even when linesPerPage is 0 or less; lines left unfilled stay empty.
    QVector<Line> lines(qMax(1, linesPerPage));
    selectedLine = -1;
    DbfTable &t = m_db.data();
    if (!t.isOpen())
        return lines;
    const int64_t count = t.rowCount();
    if (first >= count)
        return lines;
    // Walk from the nearer end of the record set.
    if (first <= count / 2) {
        t.first();
        t.moveBy(first);
    } else {
        t.last();
        // From the end: with 100 rows and first 90, moving back 9 from the last row lands on
        // position 90.
        t.moveBy(-int(count - 1 - first));
    }
    // Stops early at the end of the set; the remaining lines stay empty.
    for (int i = 0; i < lines.size() && !t.eof() && t.hasRow(); ++i) {
        Line &line = lines[i];
        for (int c = 0; c < headerCaptions.size(); ++c) {
            bool right = false;
            QString text;
            try {
                text = fieldText(fieldOfCaption(headerCaptions[c]), right);
            } catch (const dbase::DbError &e) {
                // A field that cannot be read leaves only its column blank, so the rest of the
                // line still shows.
                app::ignoreError(Q_FUNC_INFO, e);
            }
            if (c > 0)
                text.prepend(QLatin1Char(' '));
            line.texts << text;
            line.rightAligned << right;
        }
        line.recordNumber = uint32_t(t.asInteger(store::kRecordNumberColumn));
        // Record number 0 never selects a line.
        if (line.recordNumber != 0 && line.recordNumber == currentRecordNumber)
            selectedLine = i;
        t.next();
    }
    if (letterTabsInUse())
        m_index.letterCounts[size_t(currentLetter - 'A')] = count;
    return lines;
}

LeftPage::Buttons LeftPage::buttons() const {
    const int64_t count = recordCount();
    const bool tabs = letterTabsInUse();
    Buttons b;
    b.first = first != 0;
    b.last = first + linesPerPage < count;
    // On the first page, Page Up stays enabled when a letter before this one exists, since pageUp
    // then moves to it.
    b.pageUp = first != 0 || (tabs && currentLetter != 'A');
    b.pageDown = first + linesPerPage < count || (tabs && currentLetter != 'Z');
    return b;
}

bool LeftPage::firstPage() {
    if (first == 0)
        return false;
    first = 0;
    return true;
}

bool LeftPage::pageUp() {
    if (first > 0) {
        first = qMax(0, first - linesPerPage);
        return true;
    }
    if (letterTabsInUse() && currentLetter > 'A') {
        selectLetter(char(currentLetter - 1));
        // The previous letter opens on its last page; the page changed even when that is its first
        // page.
        lastPage();
        return true;
    }
    return false;
}

bool LeftPage::pageDown() {
    if (first + linesPerPage < recordCount()) {
        first += linesPerPage;
        return true;
    }
    if (letterTabsInUse() && currentLetter < 'Z') {
        selectLetter(char(currentLetter + 1));
        return true;
    }
    return false;
}

bool LeftPage::lastPage() {
    const int64_t count = recordCount();
    // Start of the last page: 25 rows with 10 per page give 20; 30 rows give 30, which equals the
    // count and so steps back to 20; no rows give 0.
    int64_t last = linesPerPage * (count / linesPerPage);
    if (last == count && last > 0)
        last -= linesPerPage;
    if (last == first)
        return false;
    first = int(last);
    return true;
}

bool LeftPage::selectLetter(char letter) {
    currentLetter = letter;
    first = 0;
    return m_index.applyLetterRange(letter);
}

QString LeftPage::positionText(int64_t position) {
    if (position <= 0)
        return QString();
    // Only the last six digits show: 1234567 becomes "234567".
    return QString::number(position).right(6);
}

QString LeftPage::percentText(int64_t position, int64_t count) {
    // A new record or a position outside the count shows 100%.
    if (count <= 0 || position <= 0 || position > count)
        return QStringLiteral("100%");
    // Rounded to the nearest percent: 1 of 3 gives 33%.
    const int64_t pct = qMin<int64_t>(100, std::llround(double(position) * 100.0 / double(count)));
    return QString::number(pct) + QLatin1Char('%');
}

} // namespace gb::shell
