/*
 * Lets the user pick, create, edit or delete a database listed in the catalog of either the
 * private or the public data folder, and records which one to load. Changing the type repoints
 * folders().databaseFolder and reopens the shared catalog table there; refill() rebuilds the list
 * widget and the parallel m_files list from the catalog, row for row. load() only decides m_chosen
 * and whether a switch is needed. When the dialog closes without a switch, done() moves the folder
 * and catalog back to where the open data table is.
 */
#include "store/ui/loaddatabasedialog.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/confirmdialog.h"
#include "app/ui/dialogparts.h"
#include "platform/dbase/dberror.h"
#include "store/catalog.h"
#include "store/database.h"
#include "store/tableschema.h"
#include "store/ui/editdatabasedialog.h"
#include "store/ui/logindialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gb::store {

namespace {

// Compared after cleanPath, so "a/b/" and "a/./b" both match "a/b"; letter case is not folded.
bool sameFolder(const QString &a, const QString &b) {
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// The same name as kCatalogTemplate in the schema.
const QString kCatalogFile = QStringLiteral("master.dbf");

} // namespace

// m_startFolder keeps the folder in use when the dialog opened, for restoreCatalog to fall back on
// when no data table is open.
LoadDatabaseDialog::LoadDatabaseDialog(Database &database, const Session &session,
                                       const settings::ProgramOptions &options, QWidget *parent)
    : QDialog(parent), m_db(database), m_session(session), m_options(options),
      m_startFolder(database.folders().databaseFolder) {
    setObjectName(QStringLiteral("LoadDbDlg"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    // Called before a deletion is carried out; the default runs the login dialog's security check
    // with this dialog's options, folders and session.
    securityCheck = [this](QWidget *parentWindow) {
        return LoginDialog::runSecurityCheck(m_options, m_db.folders(), m_session, parentWindow);
    };

    auto *listLabel = new QLabel(QStringLiteral("Available Databases:"), this);
    listLabel->setObjectName(QStringLiteral("L_Databases"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LB_Databases"));
    m_list->setAccessibleName(QStringLiteral("Available Databases"));
    m_list->setToolTip(QStringLiteral("Click Here To Select Database"));
    listLabel->setBuddy(m_list);

    auto *fileLabel = new QLabel(QStringLiteral("Real File Name:"), this);
    fileLabel->setObjectName(QStringLiteral("L_FileName"));
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("E_FileName"));
    m_fileName->setAccessibleName(QStringLiteral("Real File Name"));
    m_fileName->setReadOnly(true);
    fileLabel->setBuddy(m_fileName);

    // button(type) and checkedId() below treat the ids of these buttons as the Type values Private
    // and Public.
    QGroupBox *typeBox = app::radioGroup(this, QStringLiteral("Database Type"), QStringLiteral("RG_Type"),
                                         {QStringLiteral("Private"), QStringLiteral("Public")}, m_type);
    typeBox->setToolTip(QStringLiteral("Click Here To Display Public or Private Databases"));

    m_load = app::dialogButton(this, QStringLiteral("&Load"), QStringLiteral("B_Load"),
                               QStringLiteral("Load Selected Database"));
    m_load->setDefault(true);
    m_new = app::dialogButton(this, QStringLiteral("&New"), QStringLiteral("B_New"),
                              QStringLiteral("Create A New Database"));
    m_edit = app::dialogButton(this, QStringLiteral("&Edit"), QStringLiteral("B_Edit"),
                               QStringLiteral("Edit Database Information"));
    m_delete = app::dialogButton(this, QStringLiteral("&Delete"), QStringLiteral("B_Delete"),
                                 QStringLiteral("Delete Database"));
    m_cancel = app::dialogButton(this, QStringLiteral("&Cancel"), QStringLiteral("B_Cancel"),
                                 QStringLiteral("Close Dialog Box"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("&Help"), QStringLiteral("B_Help"),
                                          QStringLiteral("Display Help Window"));
    help->setEnabled(app::helpAvailable());

    auto *left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_list, 1);
    left->addWidget(fileLabel);
    left->addWidget(m_fileName);

    auto *right = new QVBoxLayout;
    right->addWidget(typeBox);
    for (QPushButton *b : {m_load, m_new, m_edit, m_delete, m_cancel, help})
        right->addWidget(b);
    right->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(520, 340);

    // Which type, and whether it may be changed.
    Type type = sameFolder(m_startFolder, m_db.folders().publicDataFolder()) ? Public : Private;
    // A supervisor always sees the public type and a user without public access always the private
    // one; in both cases the radio buttons are disabled.
    bool typeLocked = false;
    if (m_session.supervisor) {
        type = Public;
        typeLocked = true;
    } else if (m_session.publicAccess == Session::NoAccess) {
        type = Private;
        typeLocked = true;
    }
    m_type->button(type)->setChecked(true);
    for (QAbstractButton *b : m_type->buttons())
        b->setEnabled(!typeLocked);
    // catalogUsable() needs this flag and an open table, so a catalog that failed to reopen in
    // showType keeps the change buttons off.
    m_catalogOpen = m_db.catalog().isOpen();
    // When the start folder already is the chosen type's folder, the open catalog is used as it
    // is; otherwise showType moves there. Example: a user without public access who opened on the
    // public folder is moved to the private data folder.
    if (sameFolder(m_startFolder,
                   type == Public ? m_db.folders().publicDataFolder() : m_db.folders().dataFolder)) {
        refill();
    } else {
        showType(type); // the folder the rights allow
    }

    connect(m_type, &QButtonGroup::idClicked, this, [this](int id) { showType(Type(id)); });
    connect(m_list, &QListWidget::currentRowChanged, this, &LoadDatabaseDialog::showSelectedFile);
    // Double-click edits only when Edit is enabled, so it obeys the same rights as the button.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_edit->isEnabled())
            editSelected();
    });
    connect(m_load, &QPushButton::clicked, this, &LoadDatabaseDialog::load);
    connect(m_new, &QPushButton::clicked, this, &LoadDatabaseDialog::createNew);
    connect(m_edit, &QPushButton::clicked, this, &LoadDatabaseDialog::editSelected);
    connect(m_delete, &QPushButton::clicked, this, &LoadDatabaseDialog::deleteSelected);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });
    m_list->setFocus();
}

// Any other id, including -1 when nothing is checked, counts as Private.
LoadDatabaseDialog::Type LoadDatabaseDialog::type() const {
    return m_type->checkedId() == Public ? Public : Private;
}

QStringList LoadDatabaseDialog::names() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

int LoadDatabaseDialog::currentIndex() const {
    return m_list->currentRow();
}

QString LoadDatabaseDialog::shownFileName() const {
    return m_fileName->text();
}

// m_files holds the file of each list row at the same index; empty when no row is current or the
// row has no file.
QString LoadDatabaseDialog::selectedFile() const {
    const int row = m_list->currentRow();
    return row >= 0 && row < m_files.size() ? m_files[row] : QString();
}

bool LoadDatabaseDialog::catalogUsable() const {
    return m_catalogOpen && m_db.catalog().isOpen();
}

// The shared database folder is changed before the catalog is reopened, so openTable looks in the
// new folder; IDX0 is set beforehand, the FILENAME tag of the catalog template.
void LoadDatabaseDialog::showType(Type type) {
    m_type->button(type)->setChecked(true);
    app::Folders &folders = m_db.folders();
    folders.databaseFolder = type == Public ? folders.publicDataFolder() : folders.dataFolder;
    dbase::DbfTable &catalog = m_db.catalog();
    catalog.close();
    catalog.setCurrentTag(QStringLiteral("IDX0"));
    m_catalogOpen = m_db.openTable(catalog, kCatalogFile, false);
    if (!m_catalogOpen) {
        // The lists stay as they were, but nothing is done through the closed catalog.
        prompt().error(Catalog::kCannotOpenCatalog);
        updateButtons();
        return;
    }
    refill();
}

// Both lists are cleared together so rows and files stay aligned. Each row shows the name, or the
// file name when the name is empty, with the description as tooltip; a DbError keeps the rows read
// before it.
void LoadDatabaseDialog::refill() {
    m_list->clear();
    m_files.clear();
    if (catalogUsable()) {
        try {
            for (const CatalogEntry &e : Catalog(m_db.catalog()).entries()) {
                auto *item = new QListWidgetItem(e.name.isEmpty() ? e.fileName : e.name, m_list);
                item->setToolTip(e.description);
                m_files << e.fileName;
            }
        } catch (const dbase::DbError &e) {
            prompt().error(e.message());
        }
    }
    selectFirst();
}

// showSelectedFile is called directly because setCurrentRow(0) on a list already at row 0 emits no
// currentRowChanged.
void LoadDatabaseDialog::selectFirst() {
    m_list->setCurrentRow(m_list->count() > 0 ? 0 : -1);
    showSelectedFile();
    updateButtons();
}

// Example: file "abc.dbf" is shown as "ABC.DBF" after the database folder, with the platform's
// separators.
void LoadDatabaseDialog::showSelectedFile() {
    const QString file = selectedFile();
    // The folder as it is, the file name as dBASE programs show it.
    m_fileName->setText(file.isEmpty() ? QString()
                                       : QDir::toNativeSeparators(app::Folders::join(
                                             m_db.folders().databaseFolder, file.toUpper())));
}

// Changing the catalog needs a usable catalog and either the private type or supervisor rights;
// Edit and Delete also need at least one row. Load and Cancel are never disabled here.
void LoadDatabaseDialog::updateButtons() {
    const bool mayChange = catalogUsable() && (type() == Private || m_session.supervisor);
    const bool any = m_list->count() > 0;
    m_new->setEnabled(mayChange);
    m_edit->setEnabled(mayChange && any);
    m_delete->setEnabled(mayChange && any);
}

// ---------------------------------------------------------------- the buttons

void LoadDatabaseDialog::load() {
    // Cleared first, so a failed lookup or an unusable catalog leaves nothing chosen; the stored
    // file name is trimmed and cut to kFileNameLength characters.
    m_chosen.clear();
    const QString selected = selectedFile();
    if (catalogUsable() && !selected.isEmpty()) {
        try {
            Catalog catalog(m_db.catalog());
            if (catalog.find(selected))
                m_chosen =
                    m_db.catalog().asString(kCatalogFileColumn).trimmed().left(Catalog::kFileNameLength);
        } catch (const dbase::DbError &e) {
            prompt().error(e.message());
        }
    }
    const QString folder = m_db.folders().databaseFolder;
    // A listed database whose table file is missing from the folder is made from the template
    // before the dialog closes.
    if (!m_chosen.isEmpty() && !dbase::fileExistsNoCase(folder, m_chosen))
        m_db.createTableFromTemplate(folder, m_chosen, true);
    // A switch is needed unless the chosen file is the data table already open from this same
    // folder; file names are compared without regard to case.
    const bool open = m_db.data().isOpen() && sameFolder(m_db.data().folder(), folder) &&
                      m_db.fileName().compare(m_chosen, Qt::CaseInsensitive) == 0;
    m_switchNeeded = !m_chosen.isEmpty() && !open;
    accept();
}

// An empty file name from createDatabase means no further database could be made; otherwise the
// new row and its file are appended at the same index and selected.
void LoadDatabaseDialog::createNew() {
    EditDatabaseDialog edit(QString(), QString(), QString(), this);
    if (edit.exec() != QDialog::Accepted)
        return;
    try {
        Catalog catalog(m_db.catalog());
        const QString file =
            catalog.createDatabase(edit.name(), edit.description(), m_db.folders().programFolder);
        if (file.isEmpty()) {
            prompt().information(Catalog::kLimitReached);
            return;
        }
        m_list->addItem(edit.name().isEmpty() ? file : edit.name());
        m_files << file;
        m_list->setCurrentRow(m_list->count() - 1);
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
    updateButtons();
}

// row is taken before the nested dialog runs. The row text changes only when updateEntry reports
// success, while the tooltip takes the new description either way.
void LoadDatabaseDialog::editSelected() {
    const int row = m_list->currentRow();
    const QString file = selectedFile();
    if (file.isEmpty() || !catalogUsable())
        return;
    try {
        Catalog catalog(m_db.catalog());
        const std::optional<CatalogEntry> entry = catalog.entry(file);
        if (!entry)
            return;
        EditDatabaseDialog edit(entry->name, entry->description, entry->fileName, this);
        if (edit.exec() != QDialog::Accepted)
            return;
        if (catalog.updateEntry(file, edit.name(), edit.description()))
            m_list->item(row)->setText(edit.name().isEmpty() ? file : edit.name());
        m_list->item(row)->setToolTip(edit.description());
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
}

// Steps run in this order: a table in use is refused before any question, and the security check
// comes only after the user confirmed.
void LoadDatabaseDialog::deleteSelected() {
    const QString file = selectedFile();
    if (file.isEmpty() || !catalogUsable())
        return;
    Catalog catalog(m_db.catalog());
    if (!catalog.canDelete(file)) {
        prompt().information(Catalog::kTableInUse);
        selectFirst();
        return;
    }
    app::ConfirmDialog confirm(kConfirmQuestion, kConfirmWarning, this);
    confirm.setWindowTitle(kConfirmCaption);
    confirm.setAccessibleName(kConfirmCaption);
    if (confirm.exec() != QDialog::Accepted)
        return;
    // With no securityCheck set, no check is asked for.
    if (securityCheck && !securityCheck(this))
        return;
    Catalog::DeleteOutcome outcome;
    try {
        outcome = catalog.deleteDatabase(file);
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
        // After a failed delete the list is read again from the catalog, so rows show what the
        // catalog now holds.
        refill();
        return;
    }
    switch (outcome.result) {
    case Catalog::DeleteResult::Deleted: {
        // The row is found again by its file, and its item and file are removed together so both
        // lists stay aligned.
        const int row = m_files.indexOf(file);
        if (row >= 0) {
            delete m_list->takeItem(row);
            m_files.removeAt(row);
        }
        prompt().information(outcome.message());
        selectFirst();
        break;
    }
    case Catalog::DeleteResult::InUse: prompt().information(outcome.message()); break;
    // A database not listed or files left behind are shown as errors; a database in use only as
    // information.
    case Catalog::DeleteResult::NotListed:
    case Catalog::DeleteResult::FilesRemain: prompt().error(outcome.message()); break;
    }
}

// ---------------------------------------------------------------- closing

void LoadDatabaseDialog::done(int result) {
    // Accepted with a switch, the folder and catalog stay on the chosen database's folder for the
    // caller. Otherwise they are moved back; cancelling also clears m_chosen, while an accepted
    // load of the database already open keeps it.
    if (result != QDialog::Accepted || !m_switchNeeded) {
        m_switchNeeded = false;
        if (result != QDialog::Accepted)
            m_chosen.clear();
        restoreCatalog();
    }
    QDialog::done(result);
}

// The catalog is reopened only when it is closed or in another folder; then the open data table is
// made sure to have a catalog entry.
void LoadDatabaseDialog::restoreCatalog() {
    // The open database's folder: where the data table is (the folder the window opened with
    // when there is none).
    const QString folder = m_db.data().isOpen() ? m_db.data().folder() : m_startFolder;
    m_db.folders().databaseFolder = folder;
    dbase::DbfTable &catalog = m_db.catalog();
    if (!catalog.isOpen() || !sameFolder(catalog.folder(), folder)) {
        catalog.close();
        catalog.setCurrentTag(QStringLiteral("IDX0"));
        if (!m_db.openTable(catalog, kCatalogFile, false)) {
            prompt().error(Catalog::kCannotOpenCatalog);
            return;
        }
    }
    try {
        if (m_db.data().isOpen())
            Catalog(catalog).ensureEntry(m_db.fileName());
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
}

} // namespace gb::store
