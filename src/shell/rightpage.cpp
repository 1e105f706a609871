#include "shell/rightpage.h"

#include "app/ignorederror.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "settings/options.h"
#include "shell/leftpage.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

namespace gb::shell {

using dbase::DbError;
using dbase::DbfTable;

RightPage::RightPage(store::Database &database, store::SortIndex &index, store::RecordOps &recordOps,
                     LeftPage &leftPage, const settings::UserOptions &options,
                     const store::RecordSchema &schema, RecordEditors &editors)
    : m_db(database), m_index(index), m_ops(recordOps), m_left(leftPage), m_options(options), m_store(schema),
      m_editors(editors) {
    m_db.setOwnCursors({[this] { letGoForExclusiveUse(); }, [this] { retakeAfterExclusiveUse(); }});
}

RightPage::~RightPage() {
    m_db.setOwnCursors({});
    closeEditTable();
}

QString RightPage::captionProblem(const QStringList &captions, const QString &text) {
    if (text.trimmed().isEmpty())
        return kEmptyLabel;
    for (const QString &c : captions)
        if (c.compare(text, Qt::CaseInsensitive) == 0)
            return kDuplicateLabel;
    return QString();
}

// ---------------------------------------------------------------- the edit table

bool RightPage::openEditTable() {
    closeEditTable();
    if (!m_db.data().isOpen())
        return false;
    return openEditCursor();
}

bool RightPage::openEditCursor() {
    closeEditTable();
    const DbfTable &data = m_db.data(); // open, or closed for a moment by an exclusive use
    m_edit.setFolder(data.folder());
    m_edit.setFileName(data.fileName());
    m_edit.setExclusive(false);
    m_edit.setCurrentTag(QString());
    m_edit.afterInsert = [this](DbfTable &t) { m_db.assignRecordNumber(t); };
    // The data table's own handler (the filter mark), as it is when a row is posted.
    m_edit.beforePost = [this](DbfTable &t) {
        if (m_db.data().beforePost)
            m_db.data().beforePost(t);
    };
    try {
        m_edit.open();
    } catch (const DbError &) {
        return false;
    }
    return true;
}

void RightPage::closeEditTable() {
    m_edit.close();
    m_inUse = false;
}

void RightPage::letGoForExclusiveUse() {
    m_reopenAfterExclusiveUse = m_edit.isOpen();
    if (m_reopenAfterExclusiveUse)
        closeEditTable(); // the editors keep what they show, saved or not
}

void RightPage::retakeAfterExclusiveUse() {
    if (!m_reopenAfterExclusiveUse)
        return;
    m_reopenAfterExclusiveUse = false;
    const bool wasInUse = m_inUse;
    if (!openEditCursor())
        return;
    if (!m_new && m_row != 0 && onShownRow()) {
        if (wasInUse) {
            loadCurrent(); // held by another user before: shown as it is now
        } else if (!readOnly) {
            try {
                m_edit.edit();
            } catch (const DbError &) {
                m_inUse = true; // taken by another user in the meantime
            }
        }
    }
    notify();
}

bool RightPage::onShownRow() {
    if (!m_edit.isOpen() || m_row == 0)
        return false;
    try {
        // A row held in edit mode is the one on disk (nobody else may change it); any other is
        // read again, since another user may have changed or deleted it.
        if (m_edit.recno() != m_row || m_edit.state() != DbfTable::State::Edit) {
            if (m_edit.state() != DbfTable::State::Browse)
                m_edit.cancel();
            m_edit.gotoRecno(m_row);
        }
        return uint32_t(m_edit.asInteger(store::kRecordNumberColumn)) == m_recordNumber;
    } catch (const DbError &) {
        return false;
    }
}

void RightPage::releaseEdit() {
    m_edit.cancel();
}

// ---------------------------------------------------------------- state

int64_t RightPage::recordCount() const {
    DbfTable &data = m_db.data();
    if (!data.isOpen())
        return 0;
    try {
        return data.rowCount();
    } catch (const DbError &) {
        return 0;
    }
}

QString RightPage::statusText() const {
    if (m_new)
        return kNewRecord;
    if (readOnly)
        return kReadOnlyAccess;
    return m_inUse ? kRecordInUse : kReadWriteAccess;
}

RightPage::Enabled RightPage::enabled() const {
    Enabled e;
    e.editors = !readOnly && !m_inUse && m_edit.isOpen();
    e.undo = e.deleteRecord = e.replaceWithTemplate = e.editors;
    e.paste = e.editors && m_ops.bufferFilled();
    e.copy = e.newRecord = e.import = e.exportRecords = e.replace = !readOnly;
    e.maintenance = !readOnly && maintenanceAllowed;
    e.previous = canGoPrevious();
    e.next = canGoNext();
    return e;
}

bool RightPage::letterTabs() const {
    return m_index.letterRangesInUse();
}

void RightPage::notify() {
    m_left.currentRecordNumber = m_recordNumber;
    if (changed)
        changed();
}

// ---------------------------------------------------------------- entering and leaving

bool RightPage::moveDataTo(int64_t position) {
    if (position < 1 || position > int64_t(INT32_MAX))
        return false;
    try {
        return store::RecordOps::gotoRecord(m_db.data(), int(position - 1));
    } catch (const DbError &) {
        return false;
    }
}

bool RightPage::showRecord(int64_t position) {
    DbfTable &data = m_db.data();
    if (!data.isOpen() || !m_edit.isOpen()) {
        prompt().error(kNotOpen);
        return false;
    }
    if (!m_saved) {
        const int64_t before = recordCount();
        // The record asked for, so that it is still the one shown when the save below files
        // a new record in front of it.
        uint32_t target = 0;
        if (position >= 1 && position <= before && moveDataTo(position))
            target = data.recno();
        if (!saveOrDiscard()) {
            notify(); // the left page shows the record that stays
            return false;
        }
        const int64_t after = recordCount();
        if (target == 0) {
            position += after - before; // the new record again, say
        } else if (!(moveDataTo(position) && data.recno() == target)) {
            // The record saved moved by one place at most (filed elsewhere, added or gone),
            // so the one asked for is a neighbour now.
            for (const int64_t p : {position - 1, position + 1})
                if (moveDataTo(p) && data.recno() == target) {
                    position = p;
                    break;
                }
        }
    }
    releaseEdit();
    m_new = m_inUse = false;
    m_saved = false;
    const int64_t count = recordCount();
    if (position >= 1 && position <= count && moveDataTo(position)) {
        try {
            m_row = 0;
            m_edit.gotoRecno(data.recno());
            m_row = data.recno();
        } catch (const DbError &e) {
            prompt().error(e.message());
            enterNewRecordState();
            followOnLeftPage();
            notify();
            return true;
        }
        m_position = position;
        loadCurrent();
    } else {
        enterNewRecordState();
    }
    followOnLeftPage();
    notify();
    return true;
}

void RightPage::enterNewRecordState() {
    releaseEdit();
    m_new = true;
    m_inUse = false;
    m_position = recordCount() + 1;
    m_recordNumber = 0;
    m_row = 0;
    m_letter = 0;
    RecordStore::clear(m_editors);
}

void RightPage::loadCurrent() {
    if (m_new) {
        RecordStore::clear(m_editors);
        m_recordNumber = 0;
        m_row = 0;
        m_letter = 0;
        return;
    }
    m_inUse = false;
    if (m_row != 0)
        onShownRow(); // back on its row; a row gone meanwhile leaves the cursor where it was
    if (!readOnly && m_edit.state() == DbfTable::State::Browse) {
        try {
            m_edit.edit();
        } catch (const DbError &) {
            // Held by another user (or gone meanwhile): shown, but not written.
            m_inUse = true;
        }
    }
    m_store.load(m_edit, m_editors, false);
    try {
        m_recordNumber = uint32_t(m_edit.asInteger(store::kRecordNumberColumn));
    } catch (const DbError &) {
        m_recordNumber = 0;
    }
    m_letter = m_index.firstLetter(m_edit);
}

bool RightPage::saveOrDiscard() {
    if (readOnly || m_inUse || !m_edit.isOpen())
        return true;
    const bool empty = RecordStore::isEmpty(m_editors);
    if (!empty && !m_store.requiredFieldsPresent(m_editors)) {
        const bool leave = prompt().ask({QString(), kRequiredEmpty, Prompt::Icon::Warning,
                                         Prompt::Yes | Prompt::No}) == Prompt::Yes;
        if (leave)
            releaseEdit();
        return leave;
    }
    bool ok = true;
    if (empty) {
        // Nothing is stored: a new record is dropped, an emptied one keeps what it had.
        releaseEdit();
    } else if (m_new) {
        try {
            m_edit.append();
            ok = m_store.store(m_edit, m_editors, m_index, 0, false);
        } catch (const DbError &) {
            ok = false;
        }
        if (!ok)
            releaseEdit();
    } else {
        ok = onShownRow() && m_store.store(m_edit, m_editors, m_index, m_letter, false);
    }
    if (!ok) {
        ok = prompt().ask({QString(), kCouldNotUpdate, Prompt::Icon::Warning, Prompt::Yes | Prompt::No}) ==
             Prompt::Yes;
        if (ok)
            releaseEdit();
    } else if (!empty) {
        // Stored: from now on it is the row it was written to, under the letter it has now.
        try {
            m_new = false;
            m_row = m_edit.recno();
            m_recordNumber = uint32_t(m_edit.asInteger(store::kRecordNumberColumn));
            m_letter = m_index.firstLetter(m_edit);
        } catch (const DbError &e) {
            app::ignoreError(Q_FUNC_INFO, e);
        }
    }
    m_saved = ok;
    return ok;
}

bool RightPage::saveBeforeCommand() {
    const bool wasNew = m_new;
    const int64_t before = recordCount();
    if (!m_saved && !saveOrDiscard())
        return false;
    m_saved = true;
    if (wasNew)
        return showRecord(before + 1); // the record just stored, or a new record again
    if (!m_inUse && !readOnly && m_edit.isOpen() && m_row != 0) {
        // The record stays on the page, held for editing again.
        loadCurrent();
        m_saved = false;
        notify();
    }
    return true;
}

void RightPage::followOnLeftPage() {
    if (m_new)
        return;
    const int lines = qMax(1, m_left.linesPerPage);
    const int64_t index = m_position - 1;
    if (index < m_left.first)
        m_left.first = int(index);
    else if (index >= m_left.first + lines)
        m_left.first = int(index - lines + 1);
}

// ---------------------------------------------------------------- record commands

bool RightPage::newRecord() {
    if (!m_db.data().isOpen() || !m_edit.isOpen()) {
        prompt().error(kNotOpen);
        return false;
    }
    if (m_new && m_saved) {
        RecordStore::clear(m_editors);
        notify();
        return true;
    }
    return showRecord(recordCount() + 1);
}

void RightPage::undo() {
    if (m_new) {
        RecordStore::clear(m_editors);
    } else if (m_edit.isOpen() && m_row != 0) {
        // Read afresh, also after a failed save left the row in edit mode with the edits.
        releaseEdit();
        loadCurrent();
    }
    notify();
}

bool RightPage::copyRecord() {
    if (RecordStore::isEmpty(m_editors)) {
        prompt().warning(store::RecordOps::kEmptyNotCopied);
        return false;
    }
    DbfTable &buffer = m_db.copyBuffer();
    bool ok = false;
    try {
        buffer.first();
        if (buffer.eof())
            buffer.append();
        ok = m_store.store(buffer, m_editors);
    } catch (const DbError &) {
        ok = false;
    }
    if (!ok)
        buffer.cancel(); // a row appended for the copy is not left pending
    if (ok)
        m_ops.markBufferFilled();
    notify();
    return ok;
}

void RightPage::pasteRecord() {
    if (!m_ops.bufferFilled() || readOnly || m_inUse)
        return;
    DbfTable &buffer = m_db.copyBuffer();
    try {
        buffer.first();
        if (buffer.eof())
            return;
    } catch (const DbError &) {
        return;
    }
    m_store.load(buffer, m_editors, false);
    m_saved = false;
    notify();
}

bool RightPage::deleteRecord() {
    if (RecordStore::isEmpty(m_editors))
        return false;
    if (m_inUse) {
        prompt().error(store::RecordOps::kInUseNotDeleted);
        return false;
    }
    if (readOnly)
        return false;
    if (m_options.deleteMode != settings::UserOptions::DeleteMode::Immediate &&
        !(confirmDelete && confirmDelete())) {
        prompt().information(store::RecordOps::kNotDeleted);
        return false;
    }
    if (m_new) {
        RecordStore::clear(m_editors);
        notify();
        return true;
    }
    const int letter = m_letter;
    if (!onShownRow()) { // gone meanwhile
        prompt().error(store::RecordOps::kInUseNotDeleted);
        return false;
    }
    try {
        if (m_edit.state() != DbfTable::State::Edit)
            m_edit.edit();
        m_edit.deleteRecord();
    } catch (const DbError &) {
        prompt().error(store::RecordOps::kInUseNotDeleted);
        return false;
    }
    try {
        m_edit.saveChanges();
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e); // the row is deleted; only the flush to disk failed
    }
    if (letter != 0)
        m_index.adjustLetterCounts(letter, 0);
    m_saved = true;
    return showRecord(m_position);
}

bool RightPage::canGoPrevious() const {
    const int64_t count = recordCount();
    if (count == 0 && readOnly)
        return false;
    if (m_position > 1)
        return true;
    if (!letterTabs())
        return false;
    for (int l = m_left.currentLetter - 1; l >= 'A'; --l)
        if (m_index.letterCounts[size_t(l - 'A')] > 0)
            return true;
    return false;
}

bool RightPage::canGoNext() const {
    const int64_t count = recordCount();
    if (m_new || (count == 0 && readOnly))
        return false;
    if (m_position < count)
        return true;
    if (!letterTabs())
        return false;
    for (int l = m_left.currentLetter + 1; l <= 'Z'; ++l)
        if (m_index.letterCounts[size_t(l - 'A')] > 0)
            return true;
    return false;
}

void RightPage::switchLetter(char letter) {
    m_left.currentLetter = letter;
    m_left.first = 0;
    try {
        m_index.applyLetterRange(letter);
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e);
    }
}

bool RightPage::previous() {
    if (!m_saved && !saveOrDiscard())
        return false;
    m_saved = true;
    const int64_t count = recordCount();
    if (m_position > 1)
        return showRecord(qMin(m_position - 1, qMax<int64_t>(count, 1)));
    if (!letterTabs())
        return showRecord(1);
    int target = 0;
    for (int l = m_left.currentLetter - 1; l >= 'A' && !target; --l)
        if (m_index.letterCounts[size_t(l - 'A')] > 0)
            target = l;
    if (!target) // none before: the last record of the first letter that has any
        for (int l = 'A'; l <= 'Z' && !target; ++l)
            if (m_index.letterCounts[size_t(l - 'A')] > 0)
                target = l;
    if (!target)
        return showRecord(1);
    if (target != m_left.currentLetter)
        switchLetter(char(target));
    return showRecord(qMax<int64_t>(1, recordCount()));
}

bool RightPage::next() {
    if (!m_saved && !saveOrDiscard())
        return false;
    m_saved = true;
    const int64_t count = recordCount();
    if (m_position < count)
        return showRecord(m_position + 1);
    if (!letterTabs())
        return showRecord(qMax<int64_t>(count, 1));
    int target = 0;
    for (int l = m_left.currentLetter + 1; l <= 'Z' && !target; ++l)
        if (m_index.letterCounts[size_t(l - 'A')] > 0)
            target = l;
    if (!target) // none after: the first record of the last letter that has any
        for (int l = 'Z'; l >= 'A' && !target; --l)
            if (m_index.letterCounts[size_t(l - 'A')] > 0)
                target = l;
    if (!target)
        return showRecord(qMax<int64_t>(count, 1));
    if (target != m_left.currentLetter)
        switchLetter(char(target));
    return showRecord(1);
}

void RightPage::recordSetChanged() {
    if (m_new)
        m_position = recordCount() + 1;
    else if (letterTabs() && m_letter != m_left.currentLetter)
        m_position = 0; // filed under another letter: no need to look
    else if (m_recordNumber != 0)
        m_position = positionOf(m_recordNumber);
}

int64_t RightPage::positionOf(uint32_t recordNumber) {
    const int64_t index = m_ops.indexOf(recordNumber, recordNumber == m_recordNumber ? m_row : 0);
    return index < 0 ? 0 : index + 1;
}

bool RightPage::synchronise() {
    if (m_new)
        return false;
    if (!m_saved && !saveOrDiscard())
        return false;
    m_saved = true;
    const uint32_t number = m_recordNumber;
    if (letterTabs() && m_letter >= 'A' && m_letter <= 'Z')
        switchLetter(char(m_letter));
    int64_t position = positionOf(number);
    if (position == 0 && onShownRow() && letterTabs()) {
        // Filed under another letter now (another user changed it): that letter's page.
        const int letter = m_index.firstLetter(m_edit);
        if (letter >= 'A' && letter <= 'Z' && letter != m_left.currentLetter) {
            switchLetter(char(letter));
            position = positionOf(number);
        }
    }
    if (position == 0 && !onShownRow()) {
        // Deleted by another user meanwhile: its neighbour, where it stood.
        prompt().information(store::RecordOps::kRecordGone);
        position = qBound<int64_t>(1, m_position, qMax<int64_t>(1, recordCount()));
    } else if (position == 0) {
        position = qMax<int64_t>(1, recordCount());
    }
    const int lines = qMax(1, m_left.linesPerPage);
    m_left.first = int(((position - 1) / lines) * lines);
    // Shown again from the table, held for editing.
    m_saved = true;
    const int first = m_left.first;
    const bool ok = showRecord(position);
    m_left.first = first;
    notify();
    return ok;
}

void RightPage::loadTemplate(const DbfTable &templateTable) {
    m_fromTemplate = true;
    m_store.load(templateTable, m_editors, true);
    m_fromTemplate = false;
    notify();
}

} // namespace gb::shell
