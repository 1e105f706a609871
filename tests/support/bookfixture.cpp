/*
 * Builds a throwaway installation in a temporary folder and the database objects the book's tests
 * work on, then adds, reads and sorts records through them. start() drops the old objects and
 * makes a new prompt, database and sort index, in that order, because the index keeps the database
 * by reference. close() drops them in the reverse order. The record operations are made only when
 * ops() is first called. open() is install() plus openDatabase() with default options.
 */
#include "support/bookfixture.h"

#include "support/freshinstall.h"

#include <QDate>

namespace gb::test {

BookFixture::BookFixture() {
    if (!m_dir.isValid())
        qFatal("no scratch folder: %s", qPrintable(m_dir.errorString()));
}

BookFixture::~BookFixture() {
    close();
    // The prompt is reset only after close() has dropped the database objects, so it is still in
    // place while they are destroyed.
    m_prompt.reset();
}

void BookFixture::install() {
    close();
    folders = freshInstall(m_dir.path());
    start();
}

void BookFixture::start() {
    close();
    // A retry pause of 0 keeps the database's retries from making the tests wait.
    store::Database::setRetryPauseForTesting(0);
    m_prompt.reset(); // before the next one installs itself
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_db = std::make_unique<store::Database>(folders);
    // The index holds *m_db by reference, so it is made after the database, and close() drops it
    // first.
    m_index = std::make_unique<store::SortIndex>(*m_db);
}

bool BookFixture::openDatabase() {
    if (!m_db->openDatabase())
        return false;
    // Whatever the first open reported is cleared here, so a test sees only the prompts asked
    // after opening.
    m_prompt->shown.clear();
    return true;
}

bool BookFixture::open() {
    // The options go back to their defaults before install(), so a RecordOps made later by ops()
    // is built on the defaults.
    options = settings::UserOptions();
    install();
    return openDatabase();
}

void BookFixture::close() {
    // RecordOps refers to both the index and the database, and the index refers to the database,
    // so each goes before what it refers to.
    m_ops.reset();
    m_index.reset();
    m_db.reset();
}

store::RecordOps &BookFixture::ops() {
    if (!m_ops)
        m_ops = std::make_unique<store::RecordOps>(*m_db, *m_index, options);
    return *m_ops;
}

uint32_t BookFixture::addRecord(const RecordValues &values) {
    dbase::DbfTable &t = m_db->data();
    t.append();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QVariant &v = it.value();
        // Int, LongLong and Double all go through setFloat, so {column, 3} stores 3.0. Any other
        // type, a QString included, is stored as its toString() text.
        switch (v.typeId()) {
        case QMetaType::QDate: t.setDate(it.key(), v.toDate()); break;
        case QMetaType::QByteArray: t.setBytes(it.key(), v.toByteArray()); break;
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong: t.setFloat(it.key(), v.toDouble()); break;
        default: t.setString(it.key(), v.toString()); break;
        }
    }
    t.post();
    // The number is read from the record number column of the posted row.
    return uint32_t(t.asInteger(store::kRecordNumberColumn));
}

void BookFixture::addRecords(const QStringList &names) {
    for (const QString &name : names)
        addRecord({{store::kFirstFieldColumn, name}});
}

QVariant BookFixture::value(int column) const {
    const dbase::DbfTable &t = m_db->data();
    // The type letter picks the getter: 'D' gives a date, 'N' or 'F' a float, 'B' or 'G' bytes,
    // and anything else, such as 'C' or 'M', a string.
    switch (t.field(column).type) {
    case 'D': return t.asDate(column);
    case 'N':
    case 'F': return t.asFloat(column);
    case 'B':
    case 'G': return t.asBytes(column);
    default: return t.asString(column);
    }
}

QStringList BookFixture::texts(int column) {
    QStringList out;
    dbase::DbfTable &t = m_db->data();
    // Walks the table's own cursor from the first row to eof, so the cursor is left at eof
    // afterwards.
    for (t.first(); !t.eof(); t.next())
        out << t.asString(column);
    return out;
}

bool BookFixture::sortBy(int column, bool letterTabs) {
    m_index->letterTabsOption = letterTabs;
    // Only the first entry of the choice is set, to the column; the other three are 0.
    m_index->choice = {column, 0, 0, 0};
    return m_index->applySortIndex();
}

} // namespace gb::test
