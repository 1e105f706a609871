/*
 * Carries out the left page's record commands on the data table and the one-row copy buffer of a
 * Database. Every command first checks through lineIsCurrent that the line still shows the same
 * record, then positions the cursor with gotoRecord. When the target is the record shown on the
 * right page, the work is handed to rightPage; otherwise the row is edited and posted, and
 * cancelled on any DbError. Letter-tab counts are updated through m_letters around each paste and
 * delete. The caption lists of Quick View and View Copy Buffer come from valueList.
 */
#include "store/recordops.h"

#include "app/ignorederror.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "store/database.h"
#include "store/tableschema.h"

#include <algorithm>
#include <utility>

namespace gb::store {

using dbase::DbError;
using dbase::DbfTable;
using dbase::EngineError;

namespace {

// Puts the row into edit mode unless it is being edited or inserted already; edit takes the
// row's lock.
void ensureEditing(DbfTable &table) {
    // Calling edit only from Browse leaves a row that is already being inserted or edited in its
    // present mode.
    if (table.state() == DbfTable::State::Browse)
        table.edit();
}

// Columns 2 to the last of from's current row into to's row, which is put into edit mode.
void copyFields(DbfTable &to, const DbfTable &from) {
    // Only columns both tables have are copied; with 25 and 24 columns, last is 23.
    const int last = std::min(to.fieldCount(), from.fieldCount()) - 1;
    for (int c = kFirstFieldColumn; c <= last; ++c) {
        ensureEditing(to);
        to.copyField(c, from, c);
    }
}

// The index into DateFormats of a date column: fields 6, 7 and 20 (field n is column n + 1).
int dateFormatSlot(int column) {
    // Column 21 gives field 20 and slot 2; column 9 gives field 8 and -1.
    switch (column - 1) {
    case 6: return 0;
    case 7: return 1;
    case 20: return 2;
    default: return -1;
    }
}

} // namespace

RecordOps::RecordOps(Database &database, LetterTabs letterTabs, const settings::UserOptions &options)
    : m_db(database), m_letters(std::move(letterTabs)), m_options(options) {}

// ---------------------------------------------------------------- positions

bool RecordOps::gotoRecord(DbfTable &table, int index) {
    // A negative index leaves the cursor after the last row and reports no record.
    if (index < 0) {
        table.last();
        if (!table.eof())
            table.next();
        return false;
    }
    table.first();
    // Index 3 goes to the first row and moves three further; an empty table stays at eof and gives
    // false.
    if (index > 0 && !table.eof())
        table.moveBy(index);
    return !table.eof() && table.hasRow();
}

bool RecordOps::gotoRecord(int index) {
    return gotoRecord(m_db.data(), index);
}

bool RecordOps::lineIsCurrent(int index, LineRecord shown) {
    if (!shown)
        return true;
    DbfTable &data = m_db.data();
    try {
        // With no record at index, the line is current only if it showed none (0).
        if (!gotoRecord(data, index))
            return *shown == 0;
        // A line that showed 0 is stale once a record occupies that index.
        return *shown != 0 && uint32_t(data.asInteger(kRecordNumberColumn)) == *shown;
    } catch (const DbError &) {
        // A read failure counts as stale, so the command does nothing.
        return false;
    }
}

int64_t RecordOps::indexOf(uint32_t recordNumber, uint32_t recno) {
    DbfTable &data = m_db.data();
    if (recno != 0) {
        try {
            data.gotoRecno(recno);
            // A row that was reused or changed fails this check and falls through to the walk
            // below.
            if (uint32_t(data.asInteger(kRecordNumberColumn)) == recordNumber)
                return data.rank();
        } catch (const DbError &e) {
            app::ignoreError(Q_FUNC_INFO, e); // deleted meanwhile: looked for below
        }
    }
    try {
        int64_t index = 0;
        // The walk counts from the first row in the current order, so the result is the index the
        // commands take.
        for (data.first(); !data.eof() && data.hasRow(); data.next(), ++index)
            if (uint32_t(data.asInteger(kRecordNumberColumn)) == recordNumber)
                return index;
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e);
    }
    return -1;
}

void RecordOps::gotoCopyBuffer() {
    DbfTable &buffer = m_db.copyBuffer();
    buffer.first();
    if (buffer.eof()) {
        // The row is made when the database opens; should it be gone, a new one takes its place.
        buffer.append();
    }
}

bool RecordOps::isOnRightPage(const DbfTable &table) const {
    // No callback means no right page, so nothing is delegated.
    if (!rightPage.shownRecordNumber)
        return false;
    const int64_t shown = rightPage.shownRecordNumber();
    // A right page showing nothing (0) never matches, even a row whose number reads 0.
    return shown != 0 && shown == table.asInteger(kRecordNumberColumn);
}

// ---------------------------------------------------------------- copy and paste

RecordOps::Outcome RecordOps::copyToBuffer(int index, LineRecord shown) {
    DbfTable &data = m_db.data();
    DbfTable &buffer = m_db.copyBuffer();
    if (!lineIsCurrent(index, shown))
        return Outcome::Stale;
    try {
        if (!gotoRecord(data, index)) {
            prompt().warning(kEmptyNotCopied);
            return Outcome::NoRecord;
        }
        // The buffer row must be current before copyFields edits it; on a DbError its partial edit
        // is cancelled below.
        gotoCopyBuffer();
        copyFields(buffer, data);
        buffer.post();
    } catch (const DbError &) {
        buffer.cancel();
        return Outcome::Failed;
    }
    // Set only after a posted copy, so a failed first copy leaves paste unavailable.
    m_bufferFilled = true;
    if (bufferChanged)
        bufferChanged();
    return Outcome::Done;
}

RecordOps::Outcome RecordOps::pasteFromBuffer(int index, LineRecord shown) {
    if (!m_bufferFilled)
        return Outcome::BufferEmpty;
    if (!lineIsCurrent(index, shown))
        return Outcome::Stale;
    DbfTable &data = m_db.data();
    DbfTable &buffer = m_db.copyBuffer();
    try {
        const bool existing = gotoRecord(data, index);
        // An existing record shown on the right page is pasted by that page instead; nothing is
        // written here.
        if (existing && isOnRightPage(data) && rightPage.paste) {
            rightPage.paste();
            return Outcome::LeftToRightPage;
        }
        buffer.first();
        if (buffer.eof())
            return Outcome::Failed; // the buffer's row is gone: nothing to paste
        // A new record has no letter yet, so adjust moves it from 0 to its pasted letter; an
        // existing one moves from its old letter.
        int oldLetter = 0;
        if (existing) {
            oldLetter = m_letters.firstLetter ? m_letters.firstLetter() : 0;
        } else {
            // The empty place after the last record: a new record, which gets its number and
            // filter mark from the table's own handlers.
            data.append();
        }
        copyFields(data, buffer);
        data.post();
        if (m_letters.adjust)
            m_letters.adjust(oldLetter, m_letters.firstLetter ? m_letters.firstLetter() : 0);
    } catch (const DbError &) {
        data.cancel();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// ---------------------------------------------------------------- delete

RecordOps::Outcome RecordOps::deleteRecord(int index, const std::function<bool()> &confirm,
                                           LineRecord shown) {
    DbfTable &data = m_db.data();
    uint32_t recno = 0;
    if (!lineIsCurrent(index, shown))
        return Outcome::Stale;
    try {
        if (!gotoRecord(data, index)) {
            prompt().information(kEmptyNotDeleted);
            return Outcome::NoRecord;
        }
        if (isOnRightPage(data) && rightPage.deleteRecord) {
            rightPage.deleteRecord();
            return Outcome::LeftToRightPage;
        }
        recno = data.recno();
    } catch (const DbError &) {
        prompt().error(kInUseNotDeleted);
        return Outcome::Failed;
    }

    // In any mode but Immediate a confirmation is required; a missing confirm function counts as a
    // refusal.
    if (m_options.deleteMode != settings::UserOptions::DeleteMode::Immediate && !(confirm && confirm())) {
        prompt().information(kNotDeleted);
        return Outcome::NotConfirmed;
    }

    try {
        // The window asking for confirmation may have let the cursor move.
        if (data.recno() != recno || data.eof())
            data.gotoRecno(recno);
        if (!data.tryEdit()) { // takes the row's lock
            prompt().error(kInUseNotDeleted);
            return Outcome::Failed;
        }
        // Rechecked once the lock is held, because the first check ran before the question.
        if (shown && uint32_t(data.asInteger(kRecordNumberColumn)) != *shown) {
            data.cancel(); // another user's change while the question was open
            return Outcome::Stale;
        }
        // The letter is read while the row still exists, and its count is then moved to no letter.
        const int letter = m_letters.firstLetter ? m_letters.firstLetter() : 0;
        data.deleteRecord();
        if (m_letters.adjust)
            m_letters.adjust(letter, 0);
    } catch (const DbError &) {
        data.cancel();
        prompt().error(kInUseNotDeleted);
        return Outcome::Failed;
    }
    // Only a completed delete refreshes the list; every early return leaves it as it is shown.
    if (refreshLeftPage)
        refreshLeftPage();
    return Outcome::Done;
}

// ---------------------------------------------------------------- value lists

QString RecordOps::datePattern(int column, const settings::DateFormats &dateFormats) {
    const int slot = dateFormatSlot(column);
    // Column 8 (field 7) reads dateFormats[1]; any column outside the three passes format 0.
    return settings::qtDatePattern(slot >= 0 ? dateFormats[size_t(slot)] : 0);
}

QStringList RecordOps::valueList(const DbfTable &table, const settings::DateFormats &dateFormats) {
    QStringList items;
    for (int c = kFirstFieldColumn; c < table.fieldCount(); ++c) {
        const char type = table.field(c).type;
        QString text;
        try {
            switch (type) {
            // A memo that throws EngineError is reported with the text of the column after
            // kFirstFieldColumn. If even that read fails, the message goes out without it, and the
            // caption stays empty.
            case 'M': try { text = table.memoLines(c).value(0);
                } catch (const EngineError &) {
                    QString name;
                    try {
                        name = table.asString(kFirstFieldColumn + 1);
                    } catch (const DbError &e) {
                        app::ignoreError(Q_FUNC_INFO, e);
                    }
                    prompt().error(kCorruptMemo + name);
                }
                break;
            case 'D': {
                const QDate date = table.asDate(c);
                // An empty or invalid date gives an empty caption rather than a formatted null
                // date.
                if (date.isValid())
                    text = date.toString(datePattern(c, dateFormats));
                break;
            }
            case 'B':
            case 'G': text = kPicture + (table.isEmpty(c) ? kPictureEmpty : kPictureNotEmpty); break;
            default: text = table.asString(c);
            }
        } catch (const DbError &) {
            // Any other read error blanks only this caption, so the list keeps one entry per
            // column.
            text.clear();
        }
        // Captions longer than kValueCaptionLength are cut, not elided.
        items << text.left(kValueCaptionLength);
    }
    return items;
}

QStringList RecordOps::recordValues(int index, const settings::DateFormats &dateFormats, LineRecord shown) {
    // A stale line gives an empty list, the same as no record.
    if (!lineIsCurrent(index, shown))
        return {};
    try {
        if (!gotoRecord(m_db.data(), index))
            return {};
    } catch (const DbError &) {
        return {};
    }
    return valueList(m_db.data(), dateFormats);
}

QStringList RecordOps::copyBufferValues(const settings::DateFormats &dateFormats) {
    DbfTable &buffer = m_db.copyBuffer();
    try {
        buffer.first();
        // A missing buffer row gives an empty list; unlike gotoCopyBuffer, nothing is appended
        // here.
        if (buffer.eof())
            return {};
    } catch (const DbError &) {
        return {};
    }
    return valueList(buffer, dateFormats);
}

} // namespace gb::store
