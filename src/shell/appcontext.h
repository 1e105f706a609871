#pragma once

#include "app/folders.h"
#include "printing/reportrec.h"
#include "search/filterlist.h"
#include "settings/colorblock.h"
#include "settings/options.h"
#include "settings/templatelists.h"
#include "store/maintenancelog.h"
#include "store/recordschema.h"
#include "store/reminderstamps.h"
#include "store/session.h"

#include <QString>
#include <memory>

namespace gb::store {
class Database;
class RecordOps;
class SortIndex;
} // namespace gb::store

namespace gb::shell {

// The program's long-lived state, each piece kept once: the folders, the options, the login,
// the record's captions and date formats, the colour scheme, the template lists, the filter and
// the open database with its sort index and record operations. The windows and the feature
// controllers work on it; none of them keeps a copy.
class AppContext {
public:
    explicit AppContext(const app::Folders &folders);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    app::Folders &folders() { return m_folders; }
    const app::Folders &folders() const { return m_folders; }
    settings::ProgramOptions &programOptions() { return m_programOptions; }
    settings::UserOptions &userOptions() { return m_userOptions; }
    store::Session &session() { return m_session; }
    const store::Session &session() const { return m_session; }
    search::FilterList &filters() { return m_filters; }
    settings::TemplateLists &templates() { return m_templates; }
    // The captions of labels.dat and the date formats of date.dat.
    store::RecordSchema &schema() { return m_schema; }
    const settings::ColorScheme &colors() const { return m_colors; }
    // The current report definition (rep.dat).
    printing::ReportRec &report() { return m_report; }
    // The maintenance log (log.dat) and the reminder's stamps (remind.dat) of the data folder.
    store::MaintenanceLog &maintenanceLog() { return m_maintenanceLog; }
    store::ReminderStamps &reminderStamps() { return m_reminderStamps; }

    // Null until the database is prepared.
    store::Database *database() { return m_database.get(); }
    store::SortIndex *sortIndex() { return m_index.get(); }
    // Null until the database is open.
    store::RecordOps *recordOps() { return m_recordOps.get(); }

    // The user may look but not change the open database.
    bool readOnly() const;
    // A file of the data folder.
    QString dataFile(const QString &name) const;
    // The tab order file of the open database.
    QString tabOrderPath() const;

    // The user's part of the start: the user options (which name the database to open), the
    // template lists, the captions and the date formats. Returns the database file to open.
    QString loadUserSettings();
    // The database object on that file with its sort index, the filter bound to its data table.
    void prepareDatabase(const QString &databaseFile);
    // Opens the database (the template tables are made first when missing) and makes its record
    // operations and reads its colour scheme. Throws the engine's error when a table cannot be
    // opened; false when the database could not be opened for another reason.
    bool openDatabase();

    // The colour scheme of the database folder (color.lst) read again, after a database switch.
    void reloadColors();
    // The captions were changed on the right page: labels.dat is written.
    void saveCaptions();
    // On the way out: the sort choice and the filter file of the open database.
    void saveDatabaseChoices();
    // On the way out: both options files.
    void saveOptions();
    // On the way out: the current report definition.
    void saveReport();
    // On the way out: the maintenance log and the reminder's stamps.
    void saveMaintenanceFiles();
    // The end of the database: its record operations, then its tables.
    void closeDatabase();

private:
    app::Folders m_folders;
    settings::ProgramOptions m_programOptions;
    settings::UserOptions m_userOptions;
    store::Session m_session;
    // Before the database: the data table's before-post handler is the filter's.
    search::FilterList m_filters;
    settings::TemplateLists m_templates;
    store::RecordSchema m_schema;
    settings::ColorScheme m_colors;
    printing::ReportRec m_report;
    store::MaintenanceLog m_maintenanceLog;
    store::ReminderStamps m_reminderStamps;
    std::unique_ptr<store::Database> m_database;
    std::unique_ptr<store::SortIndex> m_index;
    std::unique_ptr<store::RecordOps> m_recordOps;
};

} // namespace gb::shell
