#pragma once

#include "platform/dbase/table.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

namespace gb::store {
struct RecordSchema;
class SortIndex;
} // namespace gb::store

namespace gb::html {

// The records a site is made from: the current view of the data table, and how its values read.
struct RecordSource {
    dbase::DbfTable *table = nullptr;
    // The field captions (a selected field is found by its caption) and the date formats.
    const store::RecordSchema *schema = nullptr;
    // The sort index of the view: its filter state selects the marked records, and its letter
    // range is lifted while the site is made (every record of the order and filter goes in) and
    // put back afterwards on letter. None: the table's range as it is, every row.
    store::SortIndex *index = nullptr;
    char letter = 'A';
    // Numbers are written with this locale's separators, dates with this separator.
    QLocale locale = QLocale::system();
    QChar dateSeparator = QLatin1Char('/');
};

// The records of the view in the table's order: those the filter lets through (the range of a
// filtered tag does this; the marks are looked at as well), all letters. The rows are read
// kRunRows at a time as one run of the table (other users' saves wait meanwhile); breathe is
// called between two runs with none held, where a wait window may let events through.
class RecordWalk {
public:
    static constexpr int kRunRows = 256;

    explicit RecordWalk(const RecordSource &source, std::function<void()> breathe = {});
    // Puts the letter range back, also after an error.
    ~RecordWalk();
    RecordWalk(const RecordWalk &) = delete;
    RecordWalk &operator=(const RecordWalk &) = delete;

    // Lifts the letter range and goes to the first record.
    void start();
    bool atEnd() const;
    void next();

private:
    void skipUnmarked();

    RecordSource m_source;
    std::function<void()> m_breathe;
    std::optional<dbase::DbfTable::ReadRun> m_run;
    int m_inRun = 0;
    QString m_requiredMark;
    bool m_liftedLetters = false;
};

} // namespace gb::html
