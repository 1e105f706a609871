/*
 * Turns the user's sort choice into a key expression, finds or adds a tag holding it on the data
 * table, and reopens the table in that tag. The choice is kept in a four-byte .idx file named
 * after the table, and saved is the order a failed apply falls back to. Because applySortIndex
 * closes the table before ensureTag reopens it to add a tag, the columns and tags seen while it
 * was open are cached in m_fields and m_tags. Ranges on the current tag then narrow the rows to a
 * filter mark and, with letter tabs, to one initial letter, and countLetters fills the per-letter
 * counts from those ranges.
 */
#include "store/sortindex.h"

#include "app/folders.h"
#include "app/ignorederror.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "settings/safefile.h"
#include "store/database.h"
#include "store/tableschema.h"

#include <QFile>

namespace gb::store {

using dbase::DbError;
using dbase::DbfTable;
using dbase::FieldDef;
using dbase::FieldList;

namespace {

// Groups field type letters by how a key part is built from them; any letter not listed is Other,
// which yields no key part and so no key.
enum class Kind { Text, Memo, Numeric, Date, Other };

Kind kindOf(const FieldDef &f) {
    switch (f.type) {
    case 'C': return Kind::Text;
    case 'M': return Kind::Memo;
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case '+': return Kind::Numeric;
    case 'D': return Kind::Date;
    default: return Kind::Other;
    }
}

bool textLike(Kind k) {
    return k == Kind::Text || k == Kind::Memo;
}

QString name(const FieldDef &f) {
    return QString::fromLatin1(f.name);
}

// Descending subtracts the value from a large constant so that a bigger number gives a smaller
// string, reversing its order in a key compared as text; ascending uses the caller's width with
// four decimals.
QString numericPart(const QString &n, bool descending, int width) {
    if (descending)
        return QStringLiteral("STR(999999999999999999-%1, 20, 4)").arg(n);
    return QStringLiteral("STR(%1, %2, 4)").arg(n).arg(width);
}

// Ascending DTOS gives YYYYMMDD, which sorts by date as text; descending counts days back from a
// fixed far date, so later dates come first.
QString datePart(const QString &n, bool descending) {
    if (descending)
        return QStringLiteral("STR({12/31/3099}-%1, 10, 0)").arg(n);
    return QStringLiteral("DTOS(%1)").arg(n);
}

// One part of a two-column key within a length budget; charged is what it takes of it.
QString budgetPart(const FieldDef &f, bool descending, int budget, int &charged) {
    const QString n = name(f);
    switch (kindOf(f)) {
    case Kind::Text:
        // A text longer than the budget is cut to it and upper-cased, charging the whole budget;
        // one that fits is used bare and charges its field length.
        if (f.length > budget) {
            charged = budget;
            return QStringLiteral("UPPER(SUBSTR(%1, 1, %2))").arg(n).arg(budget);
        }
        charged = f.length;
        return n;
    case Kind::Memo:
        // A memo gives its first line cut to the budget and always charges the full budget.
        charged = budget;
        return QStringLiteral("UPPER(SUBSTR(MLINE(%1, 1), 1, %2))").arg(n).arg(budget);
    // Example: with a budget of 59 a number charges 20; with 15 left it charges 15, and an
    // ascending STR is then 15 wide.
    case Kind::Numeric: charged = qMin(budget, 20); return numericPart(n, descending, charged);
    case Kind::Date:
        // A date part takes its real width (8 or 10) of the budget, so that a date followed by
        // a long text still makes a key the index can hold.
        charged = descending ? 10 : 8;
        return datePart(n, descending);
    case Kind::Other: break;
    }
    charged = 0;
    return QString();
}

} // namespace

SortIndex::SortIndex(Database &database) : m_db(database) {}

// Numbers and dates can flip their direction inside the expression, text cannot, so keys led by
// text reverse the whole tag instead. An out-of-range primary gives an empty Key.
SortIndex::Key SortIndex::buildKey(const Choice &c, const FieldList &fields) {
    Key key;
    const int p = c.primary;
    const int s = c.secondary;
    if (p < 0 || p >= fields.size())
        return key;
    const FieldDef &pf = fields[p];
    const Kind pk = kindOf(pf);
    const bool pDesc = c.primaryDescending != 0;

    // No usable secondary (below the first field column, the same as the primary, or past the last
    // field) means a one-column key.
    if (s < kFirstFieldColumn || s == p || s >= fields.size()) {
        const QString n = name(pf);
        switch (pk) {
        case Kind::Text:
            // A text of 100 or more characters keeps its first 99, the same total the two-column
            // budget of 59 plus the rest of 99 keeps to.
            key.expression = pf.length >= 100 ? QStringLiteral("UPPER(SUBSTR(%1, 1, 99))").arg(n)
                                              : QStringLiteral("UPPER(%1)").arg(n);
            key.descending = pDesc;
            break;
        case Kind::Memo:
            key.expression = QStringLiteral("UPPER(MLINE(%1, 1))").arg(n);
            key.descending = pDesc;
            break;
        // Numbers and dates carry their direction in the expression, so the tag stays ascending.
        case Kind::Numeric: key.expression = numericPart(n, pDesc, 20); break;
        case Kind::Date: key.expression = datePart(n, pDesc); break;
        case Kind::Other: break;
        }
        key.expression.truncate(kMaxExpressionLength);
        return key;
    }

    const FieldDef &sf = fields[s];
    const Kind sk = kindOf(sf);
    bool sDesc = c.secondaryDescending != 0;
    bool pDir = pDesc;
    // Both text: the tag is reversed as a whole, so the secondary takes the primary's direction
    // and its own flag is ignored.
    if (textLike(pk) && textLike(sk)) {
        sDesc = pDesc; // the secondary follows the primary; the tag as a whole is reversed
        key.descending = pDesc;
    } else if (textLike(pk)) {
        if (pDesc) {
            key.descending = true;
            sDesc = !sDesc;
        }
    } else if (textLike(sk) && sDesc) {
        key.descending = true;
        pDir = !pDir;
    }
    int chargedP = 0, chargedS = 0;
    // The primary may take up to 59 characters and the secondary what remains of 99; e.g. a
    // 30-character text primary charges 30, leaving 69, so an 80-character text secondary becomes
    // UPPER(SUBSTR(name, 1, 69)).
    const QString first = budgetPart(pf, pDir, 59, chargedP);
    const QString second = budgetPart(sf, sDesc, 99 - chargedP, chargedS);
    // A part that cannot be built (Other kind) voids the whole key.
    if (first.isEmpty() || second.isEmpty())
        return Key{};
    key.expression = (first + QLatin1Char('+') + second).left(kMaxExpressionLength);
    return key;
}

void SortIndex::resetChoice() {
    // Both the live and the saved choice go back to entry order, so choiceUnchanged holds
    // afterwards.
    choice = Choice{};
    saved = Choice{};
    keyExpression.clear();
    filteredKeyExpression.clear();
}

QString SortIndex::sortFilePath() const {
    return app::Folders::join(m_db.folders().databaseFolder,
                              dbase::engine::stem(m_db.fileName()) + QStringLiteral(".idx"));
}

bool SortIndex::loadChoice() {
    resetChoice();
    QFile f(dbase::resolvePathNoCase(m_db.folders().databaseFolder,
                                     dbase::engine::stem(m_db.fileName()) + QStringLiteral(".idx")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The bytes are primary column, primary flag, secondary column, secondary flag; any nonzero
    // flag byte reads as descending.
    const QByteArray b = f.read(4);
    if (b.size() < 4)
        return false; // a short file counts as none
    Choice c;
    c.primary = uchar(b[0]);
    c.primaryDescending = uchar(b[1]) ? 1 : 0;
    c.secondary = uchar(b[2]);
    c.secondaryDescending = uchar(b[3]) ? 1 : 0;
    // Columns the table does not have fall back to entry order and no secondary.
    const int columns = m_db.data().isOpen() ? m_db.data().fieldCount() : 25;
    // A primary past the columns or on the filter mark column resets every value to the defaults,
    // not just the primary.
    if (c.primary >= columns || c.primary == kFilterMarkColumn)
        c = Choice{};
    if (c.secondary >= columns)
        c.secondary = 0;
    choice = c;
    saved = c;
    return true;
}

bool SortIndex::writeChoice() const {
    // One byte per value, in the order loadChoice reads them.
    QByteArray b(4, '\0');
    b[0] = char(choice.primary);
    b[1] = char(choice.primaryDescending);
    b[2] = char(choice.secondary);
    b[3] = char(choice.secondaryDescending);
    return settings::replaceFile(sortFilePath(), b);
}

QString SortIndex::ensureTag() {
    DbfTable &t = m_db.data();
    // While the table is closed, as applySortIndex leaves it, the cached columns and tags stand
    // in; with no cached columns the data template's fields are used.
    FieldList fields = t.isOpen() ? t.fields() : m_fields;
    QVector<dbase::TagInfo> tags = t.isOpen() ? t.tags() : m_tags;
    if (fields.isEmpty())
        fields = dbase::FieldList(dataTemplateFields());
    const Key key = buildKey(choice, fields);
    keyExpression = key.expression;
    // The filtered key puts the filter mark column first, so a range on the mark alone selects the
    // marked records in key order; it is cut to the same cap as the plain key.
    filteredKeyExpression =
        (QString::fromLatin1(fields.value(kFilterMarkColumn).name) + QLatin1Char('+') + keyExpression)
            .left(kMaxExpressionLength);
    options.descending = key.descending;
    options.unique = false;
    // An empty key (entry order, or a column that yields none) adds no tag and returns an IDX name
    // numbered by the tag count.
    if (keyExpression.isEmpty())
        return QStringLiteral("IDX%1").arg(tags.size());
    const QString wanted = filterVariant ? filteredKeyExpression : keyExpression;
    // A tag is reused only when its direction matches and its expression matches exactly, case
    // included.
    for (const dbase::TagInfo &tag : tags)
        if (tag.options.descending == options.descending && tag.expression == wanted)
            return tag.name;

    // IDX/IDXF + the number of tags; when tags were deleted that name may be taken already,
    // and the next free number is used instead.
    const QString prefix = filterVariant ? QStringLiteral("IDXF") : QStringLiteral("IDX");
    auto taken = [&tags](const QString &name) {
        for (const dbase::TagInfo &tag : tags)
            if (tag.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Example: with tags IDX0, IDX2 and IDX3 the count is 3, IDX3 is taken, so IDX4 is used.
    int number = int(tags.size());
    while (taken(prefix + QString::number(number)))
        ++number;
    const QString tagName = prefix + QString::number(number);
    // After openTable, setExclusive(false) is called on the failure, exception and success paths
    // alike, so later opens of the table are shared.
    if (t.isOpen())
        t.close();
    // Only other users may keep the table from being opened exclusively, not this program.
    const Database::OwnCursorsAside aside(m_db);
    if (!m_db.openTable(t, m_db.fileName(), true)) {
        t.setExclusive(false);
        return QString();
    }
    // On a DbError the table is closed and made non-exclusive before rethrowing, so
    // applySortIndex's fallback reopens it from that state.
    try {
        t.addTag(tagName, wanted, options);
    } catch (const DbError &) {
        t.close();
        t.setExclusive(false);
        throw;
    }
    t.close();
    t.setExclusive(false);
    return tagName;
}

bool SortIndex::applySortIndex() {
    DbfTable &t = m_db.data();
    // The columns and tags are cached before closing because ensureTag reads them while the table
    // is closed.
    if (t.isOpen()) {
        m_fields = t.fields();
        m_tags = t.tags();
        t.close();
    }
    // The current tag is remembered for the fallback and cleared before ensureTag reopens the
    // table.
    const QString remembered = t.currentTag();
    t.setCurrentTag(QString());
    try {
        const QString tagName = ensureTag();
        // On success the table reopens shared in the tag, its columns and tags are re-cached, and
        // orderChanged is called when set.
        if (!tagName.isEmpty()) {
            t.setExclusive(false);
            t.setCurrentTag(tagName);
            t.open();
            t.refreshTags();
            m_fields = t.fields();
            m_tags = t.tags();
            m_db.recordColumnInfo();
            if (orderChanged)
                orderChanged();
            return true;
        }
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e);
    }
    // The previous order stays in force.
    try {
        // Reached on an empty tag name or a DbError: the table reopens in the remembered tag,
        // errors there are only logged, and the choice goes back to saved.
        t.close();
        t.setExclusive(false);
        t.setCurrentTag(remembered);
        t.open();
        m_db.recordColumnInfo();
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e);
    }
    restoreChoice();
    if (!m_db.startingUp())
        prompt().error(kCannotCreateIndex);
    return false;
}

bool SortIndex::letterRangesInUse() const {
    if (!letterTabsOption || printing)
        return false;
    const DbfTable &t = m_db.data();
    if (!t.isOpen() || choice.primary < kFirstFieldColumn || choice.primary >= t.fieldCount())
        return false;
    // Only 'C' columns qualify; memo and other types never get letter ranges.
    return t.field(choice.primary).type == 'C';
}

bool SortIndex::applyLetterRange(char letter) {
    DbfTable &t = m_db.data();
    if (!t.isOpen())
        return false;
    // The exact mark of the filter state, or none for All Records; a filtered tag's key starts
    // with the mark column, so the mark leads both bounds.
    const QString mark = filterState == FilterState::Normal     ? QStringLiteral("2")
                         : filterState == FilterState::Reversed ? QStringLiteral("0")
                                                                : QString();
    if (letterRangesInUse() && !t.currentTag().isEmpty()) {
        // 'A' starts at byte 1 and 'Z' ends at byte 0xFF, so values starting below 'A' or above
        // 'Z' fall into those two tabs, as firstLetter counts them; e.g. 'M' spans "M" to "M\xFF".
        const QByteArray lo = letter == 'A' ? QByteArray(1, '\x01') : QByteArray(1, letter);
        const QByteArray hi = letter == 'Z' ? QByteArray(1, '\xFF') : QByteArray(1, letter) + '\xFF';
        // A descending primary makes the tag run from high to low, so the bounds swap.
        const bool descending = choice.primaryDescending != 0;
        t.setRangeStart();
        if (!mark.isEmpty())
            t.setString(kFilterMarkColumn, mark);
        t.setBytes(choice.primary, descending ? hi : lo);
        t.setRangeEnd();
        if (!mark.isEmpty())
            t.setString(kFilterMarkColumn, mark);
        t.setBytes(choice.primary, descending ? lo : hi);
        t.applyRange();
        t.first();
        return true;
    }
    // Without a letter range only the mark range applies, and false tells the caller so.
    applyMarkRange();
    return false;
}

void SortIndex::applyFilterRange() {
    if (m_db.data().isOpen())
        applyMarkRange();
}

// The range of the filter mark on the current (filtered) tag. Its bounds are the marks next to
// the wanted one ("1" and "3" around "2", "/" and "1" around "0"), so that the rest of the key,
// which the blank range rows give whatever value a blank has (the highest one for a descending
// number or date), cannot cut records off either end.
void SortIndex::applyMarkRange() {
    DbfTable &t = m_db.data();
    if (filterState == FilterState::AllRecords || t.currentTag().isEmpty()) {
        t.cancelRange();
    } else {
        const bool normal = filterState == FilterState::Normal;
        QString low = normal ? QStringLiteral("1") : QStringLiteral("/");
        QString high = normal ? QStringLiteral("3") : QStringLiteral("1");
        // A range runs in the tag's order, so a descending tag starts at the high mark.
        bool descending = false;
        // The current tag's direction is found by name, case-insensitively; a name not found
        // counts as ascending.
        for (const dbase::TagInfo &tag : t.tags())
            if (tag.name.compare(t.currentTag(), Qt::CaseInsensitive) == 0)
                descending = tag.options.descending;
        if (descending)
            std::swap(low, high);
        t.setRangeStart();
        t.setString(kFilterMarkColumn, low);
        t.setRangeEnd();
        t.setString(kFilterMarkColumn, high);
        t.applyRange();
    }
    t.first();
}

bool SortIndex::setFilterState(FilterState state) {
    const FilterState oldState = filterState;
    const bool oldVariant = filterVariant;
    filterState = state;
    filterVariant = state != FilterState::AllRecords;
    // Only the tag changes: a failure must not bring back an older sort choice.
    const Choice keep = saved;
    saved = choice;
    bool applied = false;
    try {
        applied = applySortIndex();
    } catch (...) {
        saved = keep;
        filterState = oldState;
        filterVariant = oldVariant;
        throw;
    }
    saved = keep;
    if (!applied) {
        filterState = oldState;
        filterVariant = oldVariant;
    }
    return applied;
}

void SortIndex::countLetters() {
    if (!letterRangesInUse())
        return;
    // Each letter's range is applied in turn and its row count taken; going from Z down leaves the
    // range of A in force. A letter whose range cannot be set stays at 0.
    for (char l = 'Z'; l >= 'A'; --l) {
        letterCounts[size_t(l - 'A')] = 0;
        if (applyLetterRange(l))
            letterCounts[size_t(l - 'A')] = m_db.data().rowCount();
    }
}

void SortIndex::adjustLetterCounts(int oldLetter, int newLetter) {
    // Values outside 'A'..'Z', such as 0, change nothing; the same old and new letter gives two
    // redraws and no net change.
    if (oldLetter >= 'A' && oldLetter <= 'Z') {
        --letterCounts[size_t(oldLetter - 'A')];
        if (letterCountChanged)
            letterCountChanged(oldLetter);
    }
    if (newLetter >= 'A' && newLetter <= 'Z') {
        ++letterCounts[size_t(newLetter - 'A')];
        if (letterCountChanged)
            letterCountChanged(newLetter);
    }
}

int SortIndex::firstLetter() const {
    return firstLetter(m_db.data());
}

int SortIndex::firstLetter(const DbfTable &table) const {
    // 0 unless the primary is an open text column; otherwise the first character is folded into
    // 'A'..'Z' the way applyLetterRange's bounds split them.
    if (!table.isOpen() || choice.primary < kFirstFieldColumn || choice.primary >= table.fieldCount() ||
        table.field(choice.primary).type != 'C')
        return 0;
    const QString value = table.asString(choice.primary);
    // An empty value belongs to 'A', as does any first character below 'A'.
    if (value.isEmpty())
        return 'A';
    char16_t c = value.at(0).unicode();
    // Only ASCII lower case is raised by 32; e.g. 'é' lies above 'Z' and counts as 'Z', and '3'
    // counts as 'A'.
    if (c >= u'a' && c <= u'z')
        c = char16_t(c - 32);
    if (c < u'A')
        return 'A';
    if (c > u'Z')
        return 'Z';
    return int(c);
}

} // namespace gb::store
