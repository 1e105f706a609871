#pragma once

#include "settings/options.h"
#include "store/session.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace gb::store {

class Database;

// The databases of the private and the public folder: one is loaded, made, described or
// deleted. The window works on the database's own catalog table and switches the database
// folder while another type is shown; Cancel (and Load without a database to switch to) puts
// both back, and the catalog is on the open database's entry again when the window closes.
// Loading itself is the caller's: after OK, switchNeeded() says whether chosenFile() of the
// database folder is to be opened.
//
// What the user may do follows his rights: the supervisor sees only the public databases, a
// user without access to them only his private ones, and only the supervisor makes, edits or
// deletes public databases.
class LoadDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Load Database");
    static inline const QString kConfirmCaption = QStringLiteral("Confirm");
    static inline const QString kConfirmQuestion =
        QStringLiteral("If you want to Delete the Database please");
    static inline const QString kConfirmWarning = QStringLiteral("WARNING! This operation cannot be Undone!");
    static constexpr int kHelpTopic = 81;
    enum Type { Private = 0, Public = 1 };

    LoadDatabaseDialog(Database &database, const Session &session, const settings::ProgramOptions &options,
                       QWidget *parent = nullptr);

    // Asked before a database is deleted, after the typed YES; by default the login window as
    // the security check.
    std::function<bool(QWidget *parent)> securityCheck;

    // The file Load chose (empty when none) and whether it is another database than the open
    // one; the database folder is then the chosen file's folder.
    const QString &chosenFile() const { return m_chosen; }
    bool switchNeeded() const { return m_switchNeeded; }

    Type type() const;
    QStringList names() const;
    QStringList fileNames() const { return m_files; }
    int currentIndex() const;
    QString shownFileName() const;

    void done(int result) override;

private:
    void showType(Type type);
    void refill();
    void updateButtons();
    void showSelectedFile();
    void selectFirst();
    void load();
    void createNew();
    void editSelected();
    void deleteSelected();
    QString selectedFile() const;
    // The folder of the open database again, its catalog open and on its entry.
    void restoreCatalog();
    bool catalogUsable() const;

    Database &m_db;
    Session m_session;
    settings::ProgramOptions m_options;
    QString m_startFolder;
    QString m_chosen;
    bool m_switchNeeded = false;
    bool m_catalogOpen = false;
    QStringList m_files; // beside the list's names

    QListWidget *m_list = nullptr;
    QLineEdit *m_fileName = nullptr;
    QButtonGroup *m_type = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_cancel = nullptr;
};

using TLoadDbDlg = LoadDatabaseDialog;

} // namespace gb::store
