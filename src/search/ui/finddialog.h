#pragma once

#include "search/findbook.h"
#include "search/findengine.h"
#include "settings/smallfiles.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace gb::store {
class Database;
class SortIndex;
} // namespace gb::store

namespace gb::search {

// The Search window: finds the records whose fields hold a text, step by step (the book moves
// to each record found) or in one pass that marks the records found for the Normal Filter. It
// stays open beside the main window, on top, while the user works; only one exists at a time.
// The search itself is FindEngine's; the book takes part through FindBook.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kCaption = QStringLiteral("Search");
    static inline const QString kFieldsLabel = QStringLiteral("Fields To Be Searched:");
    static inline const QString kFieldsHint = QStringLiteral("Select Which Fields Should Be Searched");
    static inline const QString kAllFields = QStringLiteral("ALL FIELDS");
    static inline const QString kSkipMultiline = QStringLiteral("Don't Search Multiline Fields");
    static inline const QString kSkipMultilineHint = QStringLiteral("Search is Faster if Checked");
    static inline const QString kNonStop = QStringLiteral("Non-Stop Search Mode");
    static inline const QString kNonStopHint = QStringLiteral("Search Through Entire Database In One Pass");
    static inline const QString kStartFrom = QStringLiteral("Start From");
    static inline const QString kBeginning = QStringLiteral("Beginning");
    static inline const QString kEnd = QStringLiteral("End");
    static inline const QString kStartFromHint = QStringLiteral("Determines Search Direction");
    static inline const QString kTextLabel = QStringLiteral("Text To Search For:");
    static inline const QString kTextHint = QStringLiteral("Enter Text You Want To Search For");
    static inline const QString kFind = QStringLiteral("&Find");
    static inline const QString kFindHint = QStringLiteral("Start Search From Beginning or End of File");
    static inline const QString kFindNext = QStringLiteral("Find &Next");
    static inline const QString kFindNextHint = QStringLiteral("Find Next Record");
    static inline const QString kFindPrevious = QStringLiteral("Find &Previous");
    static inline const QString kFindPreviousHint = QStringLiteral("Find Previous Record");
    static inline const QString kStop = QStringLiteral("&Stop");
    static inline const QString kStopHint = QStringLiteral("Stop Searching");
    static inline const QString kClose = QStringLiteral("&Close");
    static inline const QString kCloseHint = QStringLiteral("Close Search Window");
    static inline const QString kHelp = QStringLiteral("&Help");
    static inline const QString kHelpHint = QStringLiteral("Display Help Window");
    static inline const QString kCurrentRecord = QStringLiteral("Current Record:");
    static constexpr int kHelpTopic = 21;
    static constexpr int kMaxTextLength = 128;
    // How often the record display is repainted while a search runs.
    static constexpr int kRepaintMilliseconds = 40;

    // What the window needs of the program besides the tables.
    struct Hooks {
        FindBook book;
        // The date formats of the date fields, read when a search starts.
        std::function<settings::DateFormats()> dateFormats;
        // Opens a topic of the help file.
        std::function<void(int topic)> showHelp;
    };

    // captions: the field captions in field order (one per field). The database and the index
    // are kept by reference and must outlive the window.
    FindDialog(store::Database &database, store::SortIndex &index, const QStringList &captions, Hooks hooks,
             QWidget *parent = nullptr);
    ~FindDialog() override;

    // The Find command: shows the Search window beside mainWindow, or brings the open one to
    // the front. The window has no parent (the book is disabled while a search runs, the window
    // not); it closes itself when mainWindow goes away.
    static FindDialog *showFor(QWidget *mainWindow, store::Database &database, store::SortIndex &index,
                             const QStringList &captions, Hooks hooks);
    // The open Search window, if any.
    static FindDialog *instance();

    FindEngine &engine() { return m_engine; }
    Hooks &hooks() { return m_hooks; }

    // --- the controls
    QComboBox *fieldBox() const { return m_fields; }
    QCheckBox *skipMultilineBox() const { return m_skipMultiline; }
    QCheckBox *nonStopBox() const { return m_nonStop; }
    QRadioButton *beginningButton() const { return m_beginning; }
    QRadioButton *endButton() const { return m_end; }
    QComboBox *textBox() const { return m_text; }
    QPushButton *findButton() const { return m_find; }
    QPushButton *findNextButton() const { return m_findNext; }
    QPushButton *findPreviousButton() const { return m_findPrevious; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *helpButton() const { return m_help; }
    QLabel *positionLabel() const { return m_position; }

    // The field chosen: 0 for "ALL FIELDS".
    int chosenField() const;

public Q_SLOTS:
    void find();
    void findNext();
    void findPrevious();
    void stop();
    // The order of the data table changed: Find Next and Find Previous are taken away.
    void orderChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Every way of closing ends here: the state is remembered and the hooks let go.
    void done(int result) override;

private:
    void buildControls(const QStringList &captions);
    void fieldChosen();
    void nonStopToggled(bool on);
    void textChanged();
    void fillHistory();
    void prepareQuery();
    void beginSearch();
    void endSearch();
    void showState();
    bool progress(int64_t done, int64_t total);
    void rememberSettings();

    store::SortIndex &m_index;
    Hooks m_hooks;
    FindEngine m_engine;
    bool m_searching = false;
    bool m_closeWhenDone = false;
    QList<QWidget *> m_wereEnabled;
    QElapsedTimer m_repaint;

    QLabel *m_fieldsLabel = nullptr;
    QComboBox *m_fields = nullptr;
    QCheckBox *m_skipMultiline = nullptr;
    QCheckBox *m_nonStop = nullptr;
    QGroupBox *m_startFrom = nullptr;
    QRadioButton *m_beginning = nullptr;
    QRadioButton *m_end = nullptr;
    QLabel *m_textLabel = nullptr;
    QComboBox *m_text = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_findPrevious = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_help = nullptr;
    QLabel *m_currentRecord = nullptr;
    QLabel *m_position = nullptr;
};

} // namespace gb::search
