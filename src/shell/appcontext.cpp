/*
 * Owns the program's long-lived state and runs its start and end in a set order. loadUserSettings
 * reads the user options, which name the database file, and then the per-user data files.
 * prepareDatabase builds the database, its sort index and the filter, and hooks its open and
 * switch events. openDatabase then opens the tables and makes the record operations. The save
 * methods write each piece back on the way out, and closeDatabase, also run by the destructor,
 * releases the record operations before the tables.
 */
#include "shell/appcontext.h"

#include "app/prompt.h"
#include "settings/smallfiles.h"
#include "shell/startup.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

namespace gb::shell {

AppContext::AppContext(const app::Folders &folders) : m_folders(folders) {}

AppContext::~AppContext() {
    closeDatabase();
}

bool AppContext::readOnly() const {
    return m_session.isReadOnly(m_folders.databaseFolder, m_folders.publicDataFolder());
}

QString AppContext::dataFile(const QString &name) const {
    return app::Folders::join(m_folders.dataFolder, name);
}

QString AppContext::tabOrderPath() const {
    // Before a database exists, the default file name "data.dbf" stands in for its name.
    return dataFile(
        settings::tabOrderFileName(m_database ? m_database->fileName() : QStringLiteral("data.dbf")));
}

QString AppContext::loadUserSettings() {
    QString databaseFile = QStringLiteral("data.dbf");
    // The user options come first, because they may replace the default database file name
    // returned at the end.
    startup::readUserOptions(m_folders, m_session, m_userOptions, databaseFile);
    // The template lists are read here, so their payload folder is the data folder from the start.
    m_templates.loadLists(m_folders.dataFolder);
    m_report.readCurrent(dataFile(QStringLiteral("rep.dat")));
    QStringList captions;
    settings::loadLabels(dataFile(QStringLiteral("labels.dat")), captions);
    m_schema.setCaptions(captions);
    settings::DateFormats formats{};
    settings::loadDateFormats(dataFile(QStringLiteral("date.dat")), formats);
    m_schema.dateFormats = formats;
    m_maintenanceLog.setPath(dataFile(QLatin1String(store::MaintenanceLog::FileName)));
    m_maintenanceLog.load(); // a damaged log keeps the entries before the damage
    m_reminderStamps.load(dataFile(QLatin1String(store::ReminderStamps::FileName)));
    return databaseFile;
}

void AppContext::saveMaintenanceFiles() {
    // The log is saved only when loadUserSettings gave it a path, and a failed save is reported to
    // the user.
    if (!m_maintenanceLog.path().isEmpty() && !m_maintenanceLog.save())
        prompt().error(store::MaintenanceLog::kCannotSave);
    m_reminderStamps.save(dataFile(QLatin1String(store::ReminderStamps::FileName)));
}

void AppContext::prepareDatabase(const QString &databaseFile) {
    m_database = std::make_unique<store::Database>(m_folders);
    m_database->setFileName(databaseFile);
    // The sort index is made on the database, so the database must exist first.
    m_index = std::make_unique<store::SortIndex>(*m_database);
    m_index->letterTabsOption = m_userOptions.useLetterTabs;
    m_filters.setOptions(&m_userOptions);
    m_filters.attachTo(m_database->data()); // the right page's edit table posts through it too
    // Saving and loading a filter template writes and reads the filter itself.
    m_templates.filters.setPayload({[this](const QString &path) { return m_filters.save(path); },
                                    [this](const QString &path) { return m_filters.load(path); }});
    m_database->afterDataOpened = [this](bool newTable) {
        // A new table starts with the default sort choice, and an existing one gets its saved
        // choice back.
        if (newTable)
            m_index->resetChoice();
        else
            m_index->loadChoice();
        // After every open, the filter shows all records before the sort index is applied.
        m_index->filterState = store::FilterState::AllRecords;
        m_index->filterVariant = false;
        m_index->applySortIndex();
        m_filters.tableOpened(newTable, m_folders.dataFolder);
    };
    m_database->beforeSwitch = [this] {
        // Runs before a switch, so the outgoing database's filter file and sort choice are kept.
        m_filters.saveFilterFile(m_folders.dataFolder);
        m_index->writeChoice();
    };
}

bool AppContext::openDatabase() {
    // The template tables are checked before the open, so a missing one is made first.
    store::ensureTemplateTables(m_folders.programFolder);
    if (!m_database->openDatabase())
        return false;
    // The record operations are made only after a successful open, so recordOps stays null after a
    // failure.
    m_recordOps = std::make_unique<store::RecordOps>(*m_database, *m_index, m_userOptions);
    reloadColors();
    return true;
}

void AppContext::reloadColors() {
    // The scheme is reset first, so nothing from the previous database's color.lst carries over.
    m_colors = settings::ColorScheme();
    settings::loadColors(app::Folders::join(m_folders.databaseFolder, QStringLiteral("color.lst")),
                         m_colors.block);
}

void AppContext::saveCaptions() {
    settings::saveLabels(dataFile(QStringLiteral("labels.dat")), m_schema.captions);
}

void AppContext::saveDatabaseChoices() {
    // The sort choice is written only while the data table is open.
    if (m_index && m_database && m_database->data().isOpen())
        m_index->writeChoice();
    if (m_database)
        m_filters.saveFilterFile(m_folders.dataFolder);
}

void AppContext::saveOptions() {
    startup::writeProgramOptions(m_folders, m_programOptions);
    startup::writeUserOptions(m_folders, m_userOptions,
                              m_database ? m_database->fileName() : QStringLiteral("data.dbf"));
}

void AppContext::saveReport() {
    m_report.writeCurrent(dataFile(QStringLiteral("rep.dat")));
}

void AppContext::closeDatabase() {
    // The record operations are made on the database, so they are released before its tables
    // close.
    m_recordOps.reset();
    if (m_database)
        m_database->closeDatabase();
}

} // namespace gb::shell
