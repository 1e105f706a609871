#include "shell/ui/programbody.h"

#include "app/product.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "search/ui/finddialog.h"
#include "settings/colorblock.h"
#include "settings/smallfiles.h"
#include "shell/shutdownmarker.h"
#include "shell/startup.h"
#include "shell/ui/aboutbox.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/filterprogress.h"
#include "shell/ui/findbookhooks.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/letterbar.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/sharedfolderwatch.h"
#include "shell/ui/tipsdialog.h"
#include "shell/ui/traywindow.h"
#include "shell/ui/widgets/columnheader.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "store/ui/logindialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QThread>
#include <QTimer>

namespace gb::shell {

namespace {

QString dataFile(const app::Folders &f, const char *name) {
    return app::Folders::join(f.dataFolder, QString::fromLatin1(name));
}

} // namespace

ProgramBody::ProgramBody(const QString &programFolder, QObject *parent)
    : QObject(parent), m_folders(startup::establishFolders(programFolder)) {}

ProgramBody::~ProgramBody() {
    shutDown();
}

bool ProgramBody::start() {
    // 1-2. folders, product constants, title
    QApplication::setApplicationName(app::product::kTitle);
    QApplication::setApplicationDisplayName(app::product::kTitle);

    // 3. the splash
    AboutBox splash(AboutBox::Mode::Splash);
    splash.show();
    for (int i = 0; i < 5; ++i) { // let the window system map it before the work starts
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        splash.repaint();
        QThread::msleep(10);
    }

    // 4-6. program-wide options, folders
    m_loginFailed = m_accountDisabled = false;
    const bool programRead = startup::readProgramOptions(m_folders, m_programOptions);
    m_folders.databaseFolder = m_folders.publicDataFolder();
    if (!startup::ensureDataFolders(m_folders))
        prompt().warning(startup::kCannotCreateDataFolder);

    // 7-8. the login gate
    if (!runLoginGate(programRead)) {
        splash.close();
        prompt().error(m_accountDisabled ? store::kAccountDisabledText : store::kIncorrectLoginText);
        return false;
    }

    // 9-10. user options, captions, date formats
    QString databaseFile = QStringLiteral("data.dbf");
    startup::readUserOptions(m_folders, m_session, m_userOptions, databaseFile);
    m_templates.loadLists(m_folders.dataFolder);
    m_captions.clear();
    settings::loadLabels(dataFile(m_folders, "labels.dat"), m_captions);
    settings::DateFormats formats{};
    settings::loadDateFormats(dataFile(m_folders, "date.dat"), formats);
    m_dateFormats = QList<int>(formats.begin(), formats.end());
    m_schema.setCaptions(m_captions);
    QStringList formatLines;
    for (int f : m_dateFormats)
        formatLines << QString::number(f);
    m_schema.setDateFormats(formatLines);

    // 11. the root window that ends the program when it closes
    m_trayWindow = new TrayWindow;
    connect(m_trayWindow, &TrayWindow::terminated, this, [this] {
        shutDown();
        QCoreApplication::quit();
    });

    // 14. the main window opens the last database
    m_database = std::make_unique<store::Database>(m_folders);
    m_database->setFileName(databaseFile);
    m_index = std::make_unique<store::SortIndex>(*m_database);
    m_index->letterTabsOption = m_userOptions.letterTabs == 0;
    m_filters.setOptions(&m_userOptions);
    m_filters.attachTo(m_database->data()); // the right page's edit table posts through it too
    m_templates.filters.setPayload({[this](const QString &path) { return m_filters.save(path); },
                                    [this](const QString &path) { return m_filters.load(path); }});
    m_database->afterDataOpened = [this](bool newTable) {
        if (newTable)
            m_index->resetChoice();
        else
            m_index->loadChoice();
        m_index->filterState = store::FilterState::AllRecords;
        m_index->filterVariant = false;
        m_index->applySortIndex();
        m_filters.tableOpened(newTable, m_folders.dataFolder);
    };
    m_database->beforeSwitch = [this] {
        m_filters.saveFilterFile(m_folders.dataFolder);
        m_index->writeChoice();
    };
    createMainWindow();

    // 15-16.
    splash.close();
    m_started = true;
    if (m_userOptions.tipsOnStartup)
        showTips();
    if (m_mainWindow)
        QTimer::singleShot(0, this, &ProgramBody::firstActivation);
    return true;
}

bool ProgramBody::runLoginGate(bool programOptionsRead) {
    const store::LoginResult asSupervisor = store::supervisorLogin(m_folders);
    if (!programOptionsRead || !store::loginNeeded(m_programOptions)) {
        m_session = asSupervisor.session;
        m_folders.databaseFolder = asSupervisor.databaseFolder;
        return true;
    }
    const store::LoginOutcome outcome = store::LoginDialog::run(m_programOptions, m_folders);
    if (!outcome.ok()) {
        m_loginFailed = true;
        m_accountDisabled = outcome.result.status == store::LoginStatus::Disabled;
        return false;
    }
    m_session = outcome.result.session;
    m_folders.databaseFolder = outcome.result.databaseFolder;
    return true;
}

void ProgramBody::createMainWindow() {
    m_mainWindow = new MainWindow(&m_userOptions);
    m_mainWindow->setProgramFolder(m_folders.programFolder);
    connect(m_mainWindow, &MainWindow::closeRequested, this, [this] { closeMainWindowRequested(false); });
    connect(m_mainWindow, &MainWindow::exitRequested, this, [this] { closeMainWindowRequested(true); });
    connect(m_mainWindow, &MainWindow::displayOptionsChanged, this, &ProgramBody::displayOptionsChanged);
    BookCommands *commands = m_mainWindow->commands();
    connect(commands->action(BookCommands::Tips), &QAction::triggered, this, &ProgramBody::showTips);
    connect(commands->action(BookCommands::About), &QAction::triggered, this, [this] {
        AboutBox about(AboutBox::Mode::About, m_mainWindow);
        about.exec();
    });

    settings::WindowGeometry g;
    if (settings::loadWindowGeometry(dataFile(m_folders, "wnd.dat"), g)) {
        switch (settings::geometryAction(g)) {
        case settings::GeometryAction::Apply:
            m_mainWindow->setGeometry(g.left, g.top, g.width, g.height);
            m_mainWindow->setRightPageWidth(g.rightPageWidth);
            break;
        case settings::GeometryAction::Maximise: m_mainWindow->setWindowState(Qt::WindowMaximized); break;
        case settings::GeometryAction::Ignore: break;
        }
    }

    bool opened = false;
    try {
        store::ensureTemplateTables(m_folders.programFolder);
        opened = m_database->openDatabase();
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
    if (opened) {
        buildBook();
        auto &catalog = m_database->catalog();
        const QString name = catalog.asString(store::kCatalogNameColumn);
        m_mainWindow->setDatabaseCaption(
            name.isEmpty() ? m_database->fileName() : name,
            m_session.isReadOnly(m_folders.databaseFolder, m_folders.publicDataFolder()));
        m_mainWindow->setStatusText(QStringLiteral("%1 records").arg(m_database->data().rowCount()));
    }
    if (m_userOptions.hideOnStartup <= 5)
        m_mainWindow->show();
    if (!opened) {
        // The database could not be opened: the window asks to be closed at once.
        QTimer::singleShot(0, this, [this] { closeMainWindowRequested(false); });
    }
}

void ProgramBody::firstActivation() {
    if (m_activated || m_shutDown)
        return;
    m_activated = true;
    m_runMarker = std::make_unique<shutdownmarker::RunMarker>(m_folders.dataFolder);
    if (m_runMarker->begin()) {
        QApplication::beep();
        prompt().ask({QString(), shutdownmarker::notClosedWarning(app::product::kFullName),
                      Prompt::Icon::Warning, Prompt::Ok | Prompt::Help, 123});
    }
    if (m_mainWindow) {
        m_mainWindow->activateWindow();
        m_mainWindow->setFocus();
    }
}

void ProgramBody::showTips() {
    TipsDialog tips(app::Folders::join(m_folders.programFolder, QStringLiteral("hints.txt")), m_mainWindow);
    tips.exec();
    m_userOptions.tipsOnStartup = tips.displayTipsOnStartup() ? 1 : 0;
}

void ProgramBody::closeMainWindowRequested(bool exitCommand) {
    if (m_closing || m_shutDown)
        return;
    // The record on the right page is written back first; the user may choose to stay.
    // (It stays held for editing: with the tray icon the window may come back to it.)
    if (m_rightPage && !m_rightPage->page().saveBeforeCommand())
        return;
    if (m_mainWindow)
        m_mainWindow->hide();
    if (m_userOptions.showTrayIcon && !exitCommand)
        return; // keeps running in the tray
    if (m_trayWindow)
        m_trayWindow->close(); // ends the program
}

void ProgramBody::shutDown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_closing = true;
    if (!m_started) {
        delete m_trayWindow;
        return;
    }
    // The record on the right page, the tab order, then the main window's saves, in their order.
    if (m_rightPage) {
        if (!m_rightPage->page().isSaved())
            m_rightPage->page().saveOrDiscard();
        m_rightPage->page().closeEditTable();
        saveTabOrder();
    }
    if (m_mainWindow) {
        settings::WindowGeometry g;
        const bool maximised = m_mainWindow->isMaximized();
        const QRect r = m_mainWindow->geometry();
        g.top = r.top();
        g.left = r.left();
        g.width = r.width();
        g.height = r.height();
        g.rightPageWidth = m_mainWindow->rightPageWidth();
        settings::saveWindowGeometry(dataFile(m_folders, "wnd.dat"), g, maximised);
    }
    if (m_index && m_database && m_database->data().isOpen())
        m_index->writeChoice();
    if (m_leftPage)
        m_leftPage->saveHeader();
    if (m_database)
        m_filters.saveFilterFile(m_folders.dataFolder);
    startup::writeProgramOptions(m_folders, m_programOptions);
    startup::writeUserOptions(m_folders, m_userOptions,
                              m_database ? m_database->fileName() : QStringLiteral("data.dbf"));
    if (m_mainWindow) {
        m_mainWindow->m_closingForReal = true;
        m_mainWindow->close();
        delete m_mainWindow; // the left page with it
    }
    m_folderWatch.reset();
    m_recordOps.reset();
    // The tables, the marker.
    if (m_database)
        m_database->closeDatabase();
    if (m_runMarker)
        m_runMarker->end();
    else if (shutdownmarker::lastRunEndedCleanly(m_folders.dataFolder))
        shutdownmarker::markStopped(m_folders.dataFolder); // ended before it ran: a marker all the same
    m_runMarker.reset();
    m_templates.saveLists(m_folders.dataFolder);
    delete m_trayWindow;
}

} // namespace gb::shell

namespace gb::shell {

LeftPageWidget *ProgramBody::leftPage() {
    return m_leftPage;
}

// The pages of the book on the open database.
void ProgramBody::buildBook() {
    m_recordOps = std::make_unique<store::RecordOps>(*m_database, *m_index, m_userOptions);
    m_leftPage = new LeftPageWidget(*m_database, *m_index, *m_recordOps, m_userOptions);
    m_leftPage->setFieldCaptions(m_captions);
    settings::DateFormats formats{};
    for (int i = 0; i < int(formats.size()) && i < m_dateFormats.size(); ++i)
        formats[size_t(i)] = m_dateFormats[i];
    m_leftPage->setDateFormats(formats);
    m_leftPage->setReadOnly(m_session.isReadOnly(m_folders.databaseFolder, m_folders.publicDataFolder()));
    m_leftPage->loadHeader();
    m_rightPage =
        new RightPageWidget(*m_database, *m_index, *m_recordOps, *m_leftPage, m_userOptions, m_schema);
    m_rightPage->page().readOnly =
        m_session.isReadOnly(m_folders.databaseFolder, m_folders.publicDataFolder());
    m_mainWindow->setPages(m_leftPage, m_leftPage->letterBar(), m_rightPage);
    settings::ColorScheme colours;
    settings::loadColors(app::Folders::join(m_folders.databaseFolder, QStringLiteral("color.lst")),
                         colours.block);
    m_mainWindow->setColorScheme(colours);
    m_rightPage->setColorScheme(colours);
    m_rightPage->setTabOrder(settings::loadTabOrder(tabOrderPath()));
    m_leftPage->header()->setTemplateList(&m_templates.headers);
    m_leftPage->sortButton()->setTemplateList(&m_templates.filters);
    m_rightPage->setLabelTemplates(&m_templates.labels);

    connect(m_leftPage, &LeftPageWidget::recordChosen, m_rightPage,
            [this](int index) { m_rightPage->page().showRecord(int64_t(index) + 1); });
    connect(m_rightPage, &RightPageWidget::recordChanged, m_leftPage,
            [this] { m_leftPage->setCurrentRecordNumber(m_rightPage->page().recordNumber()); });
    connect(m_rightPage, &RightPageWidget::captionsChanged, this, &ProgramBody::captionsChanged);
    connect(m_leftPage, &LeftPageWidget::recordSetChanged, m_rightPage, [this] {
        m_rightPage->page().recordSetChanged();
        m_rightPage->updateState();
    });

    BookCommands *commands = m_mainWindow->commands();
    connect(commands->action(BookCommands::First), &QAction::triggered, m_leftPage,
            &LeftPageWidget::firstPage);
    connect(commands->action(BookCommands::PageUp), &QAction::triggered, m_leftPage, &LeftPageWidget::pageUp);
    connect(commands->action(BookCommands::PageDown), &QAction::triggered, m_leftPage,
            &LeftPageWidget::pageDown);
    connect(commands->action(BookCommands::Last), &QAction::triggered, m_leftPage, &LeftPageWidget::lastPage);
    connect(commands->action(BookCommands::NewRecord), &QAction::triggered, m_rightPage,
            &RightPageWidget::newRecord);
    connect(commands->action(BookCommands::Previous), &QAction::triggered, m_rightPage,
            &RightPageWidget::previous);
    connect(commands->action(BookCommands::Next), &QAction::triggered, m_rightPage, &RightPageWidget::next);
    connect(commands->action(BookCommands::SyncRecord), &QAction::triggered, m_rightPage,
            &RightPageWidget::synchronise);
    connect(commands->action(BookCommands::DeleteRecord), &QAction::triggered, m_rightPage,
            &RightPageWidget::deleteRecord);
    connect(commands->action(BookCommands::UndoRecord), &QAction::triggered, m_rightPage,
            &RightPageWidget::undo);
    connect(commands->action(BookCommands::CopyRecord), &QAction::triggered, m_rightPage,
            &RightPageWidget::copyRecord);
    connect(commands->action(BookCommands::PasteRecord), &QAction::triggered, m_rightPage,
            &RightPageWidget::pasteRecord);
    commands->action(BookCommands::Find)->setEnabled(true);
    connect(commands->action(BookCommands::Find), &QAction::triggered, this, &ProgramBody::showFind);
    connect(m_leftPage->sortButton(), &SortButton::quickFilterLoaded, this, &ProgramBody::applyFilter);
    connect(m_leftPage->sortButton(), &SortButton::filterStateChosen, this, &ProgramBody::filterStateChosen);
    connect(m_mainWindow, &MainWindow::tabRequested, m_rightPage, &RightPageWidget::selectTab);
    connect(m_mainWindow, &MainWindow::rightPageMenuRequested, m_rightPage, &RightPageWidget::showPageMenu);
    // The keys of the record commands work only while their buttons do.
    auto followRecordCommands = [this, commands] {
        const RightPage::Enabled e = m_rightPage->page().enabled();
        commands->action(BookCommands::NewRecord)->setEnabled(e.newRecord);
        commands->action(BookCommands::Previous)->setEnabled(e.previous);
        commands->action(BookCommands::Next)->setEnabled(e.next);
        commands->action(BookCommands::SyncRecord)->setEnabled(!m_rightPage->page().isNewRecord());
        commands->action(BookCommands::DeleteRecord)->setEnabled(e.deleteRecord);
        commands->action(BookCommands::UndoRecord)->setEnabled(e.undo);
        commands->action(BookCommands::CopyRecord)->setEnabled(e.copy);
        commands->action(BookCommands::PasteRecord)->setEnabled(e.paste);
    };
    connect(m_rightPage, &RightPageWidget::commandsChanged, this, followRecordCommands);
    openBook();
    m_folderWatch = std::make_unique<SharedFolderWatch>(
        m_database->data(), m_mainWindow,
        [this] { return m_rightPage && m_rightPage->page().editTableOpen() && !m_closing; },
        [this] {
            m_leftPage->showOtherUsersChanges();
            m_rightPage->page().recordSetChanged();
            m_rightPage->updateState();
        });
}

void ProgramBody::openBook() {
    if (!m_leftPage || !m_rightPage)
        return;
    m_leftPage->orderChanged();
    if (m_rightPage->page().openEditTable())
        m_rightPage->page().showFirst();
}

void ProgramBody::showFind() {
    if (!m_leftPage || !m_rightPage)
        return;
    search::FindDialog::Hooks hooks;
    hooks.book = findBookOf(m_leftPage, m_rightPage, m_mainWindow);
    hooks.book.setFilterEvaluation = [this](bool on) { m_filters.evaluationFlag = on; };
    hooks.dateFormats = [this] {
        settings::DateFormats f{};
        for (int i = 0; i < int(f.size()) && i < m_dateFormats.size(); ++i)
            f[size_t(i)] = m_dateFormats[i];
        return f;
    };
    search::FindDialog::showFor(m_mainWindow, *m_database, *m_index, m_schema.captions, std::move(hooks));
}

void ProgramBody::applyFilter() {
    if (!m_rightPage || !m_rightPage->page().saveBeforeCommand())
        return;
    // The shown record is let go, so that its mark is written like every other one.
    m_rightPage->page().closeEditTable();
    applyAndShowWithProgress(m_filters, *m_database, *m_index);
    openBook();
}

void ProgramBody::filterStateChosen() {
    SortButton *button = m_leftPage->sortButton();
    const store::FilterState wanted = button->filterState();
    if (wanted == m_index->filterState)
        return;
    if (!m_rightPage->page().saveBeforeCommand() || !m_index->setFilterState(wanted)) {
        button->setFilterState(m_index->filterState); // nothing changed
        return;
    }
    openBook();
}

QString ProgramBody::tabOrderPath() const {
    return app::Folders::join(
        m_folders.dataFolder,
        settings::tabOrderFileName(m_database ? m_database->fileName() : QStringLiteral("data.dbf")));
}

void ProgramBody::saveTabOrder() {
    if (m_rightPage)
        settings::saveTabOrder(tabOrderPath(), m_rightPage->tabOrder());
}

void ProgramBody::captionsChanged() {
    m_captions = m_schema.captions;
    settings::saveLabels(dataFile(m_folders, "labels.dat"), m_captions);
    if (m_leftPage) {
        m_leftPage->setFieldCaptions(m_captions);
        m_leftPage->refresh();
    }
}

RightPageWidget *ProgramBody::rightPage() {
    return m_rightPage;
}

void ProgramBody::displayOptionsChanged() {
    // Letter tabs switched on or off: the order is applied again and the page starts at "A".
    const bool tabs = m_userOptions.letterTabs == 0;
    if (m_index && tabs != m_index->letterTabsOption) {
        if (m_rightPage && !m_rightPage->page().saveBeforeCommand()) {
            m_userOptions.letterTabs = m_index->letterTabsOption ? 0 : 1; // the user stays
            return;
        }
        m_index->saveChoice();
        m_index->letterTabsOption = tabs;
        if (m_leftPage)
            m_leftPage->orderChanged();
    }
}

} // namespace gb::shell
