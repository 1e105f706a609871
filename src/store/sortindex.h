#pragma once

#include "platform/dbase/table.h"

#include <QString>
#include <array>
#include <functional>

namespace gb::store {

class Database;

// Which records the filter lets through: all, those marked "2" (normal) or those marked "0"
// (reversed).
enum class FilterState { AllRecords, Normal, Reversed };

// The sort choice of the current data table and everything built on it: the key expression,
// the tag that holds it, letter ranges and letter counts.
class SortIndex {
public:
    // Texts the user sees.
    static inline const QString kCannotCreateIndex = QStringLiteral(
        "Unable to create Index!\rDatabase may be used by someone else - this function requires Exclusive "
        "Database Use.");

    struct Choice {
        int primary = 0; // column position; 0 is Entry Order (the record number column)
        int primaryDescending = 0;
        int secondary = 0; // below 2, or equal to primary: NONE
        int secondaryDescending = 0;
        bool operator==(const Choice &) const = default;
    };

    // The key of a choice over a table's columns: the expression (empty when it cannot be
    // built) and whether the tag is descending.
    struct Key {
        QString expression;
        bool descending = false;
    };
    static Key buildKey(const Choice &choice, const dbase::FieldList &fields);
    static constexpr int kMaxExpressionLength = 100;

    explicit SortIndex(Database &database);

    Choice choice;
    Choice saved;
    bool filterVariant = false;    // set while a filter is in force: the filtered key is used
    QString keyExpression;         // at most 100 characters
    QString filteredKeyExpression; // the filter mark column's name + "+" + the key, at most 100
    dbase::TagOptions options;

    // What the rest of the program tells the index.
    bool letterTabsOption = true; // the user option "use letter tabs"
    bool printing = false;        // while a report prints, letter tabs count as off
    FilterState filterState = FilterState::AllRecords;
    std::function<void()> orderChanged;                 // the left page refills
    std::function<void(int letter)> letterCountChanged; // a letter tab is redrawn ('A'..'Z')

    void saveChoice() { saved = choice; }
    void restoreChoice() { choice = saved; }
    bool choiceUnchanged() const { return choice == saved; }
    void resetChoice();
    // Reset, then read the sort file of the current data table; false when there is none.
    bool loadChoice();
    bool writeChoice() const;
    QString sortFilePath() const;

    // The tag to use for the current choice, added when there is none yet; empty when it could
    // not be added.
    QString ensureTag();
    // Opens the data table in the tag of the current choice; false (and the previous order
    // back in force) when it cannot.
    bool applySortIndex();
    // Letter ranges are used when the letter tabs option is on (and nothing prints) and the
    // primary column is a text column.
    bool letterRangesInUse() const;
    bool applyLetterRange(char letter);
    // The range of the filter state alone, whatever the letter tabs: the records of the current
    // tag marked "2" (Normal) or "0" (Reversed); no range for All Records. Goes to the first row.
    void applyFilterRange();
    // A change of filter state: the filter variant follows it (on for Normal and Reversed, off
    // for All Records) and the sort index is applied again, so that the table is open in the tag
    // of the filtered or the plain key. The marks are not touched. False when the index cannot
    // be applied: the user has been told, and state and variant are as they were.
    bool setFilterState(FilterState state);
    void countLetters();
    void adjustLetterCounts(int oldLetter, int newLetter); // 0 for no letter
    int firstLetter() const;                               // of the data table's current row: 'A'..'Z', or 0
    int firstLetter(const dbase::DbfTable &table) const;   // of another cursor on the data table

    std::array<int64_t, 26> letterCounts{};

private:
    void applyMarkRange();

    Database &m_db;
    // The data table's columns and tags as last seen open, for the moments it is closed.
    dbase::FieldList m_fields;
    QVector<dbase::TagInfo> m_tags;
};

} // namespace gb::store
