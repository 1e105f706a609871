/*
 * Builds one QAction per command, with its caption, object name, hint and shortcut, and hands
 * those same actions to the menu bar, the speed bar buttons and the window's keyboard. The
 * constructor must run first, because fillMenuBar and createSpeedBar only index into the m_actions
 * that make fills. Each speed bar button triggers its action on click and copies the action's
 * enabled state, so enabling an action elsewhere updates its menu entry, its key and its button
 * together. The display menu works apart from the actions: each of its checkable choices writes
 * one field of the user's options directly and emits displayOptionChanged only when that value
 * really changes.
 */
#include "shell/ui/bookcommands.h"

#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/speedglyphs.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace gb::shell {

namespace {

// The text is taken by value, so removing every '&' mnemonic marker changes only the local copy;
// "&Menus And SpeedBars" gives "Menus And SpeedBars".
QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

// m_actions starts with CommandCount null entries, and each make call below fills the slot for its
// enum value. A new Command value needs its own make call here, because the later loops
// dereference every entry and would crash on a null slot.
BookCommands::BookCommands(QWidget *window) : QObject(window), m_window(window), m_actions(CommandCount) {
    make(NewRecord, QStringLiteral("&New Record"), QStringLiteral("A_NewRecord"),
         QStringLiteral("Add New Record"));
    make(LoadDatabase, QStringLiteral("&Load Database"), QStringLiteral("A_LoadDatabase"),
         QStringLiteral("Load Another Database"));
    make(Print, QStringLiteral("&Print"), QStringLiteral("A_Print"),
         QStringLiteral("Create and Print Reports or Labels"));
    make(TableView, QStringLiteral("&Table View"), QStringLiteral("A_TableView"),
         QStringLiteral("View Database in Table Format"));
    make(HtmlReport, QStringLiteral("&HTML Report"), QStringLiteral("A_HtmlReport"),
         QStringLiteral("Generate HTML Report"));
    make(Exit, QStringLiteral("&Exit"), QStringLiteral("A_Exit"),
         QStringLiteral("Program Shutdown [Alt+F4]"));
    make(Find, QStringLiteral("&Find"), QStringLiteral("A_Find"), QStringLiteral("Find Text"));
    make(Replace, QStringLiteral("&Replace"), QStringLiteral("A_Replace"), QStringLiteral("Replace Text"));
    make(Options, QStringLiteral("&Options"), QStringLiteral("A_Options"), QStringLiteral("Set Options"));
    // Commands made with no hint get make's default empty string, so they have no tooltip and no
    // status tip.
    make(First, QStringLiteral("&First"), QStringLiteral("A_First"));
    make(PageUp, QStringLiteral("Page&Up"), QStringLiteral("A_PageUp"));
    make(PageDown, QStringLiteral("Page&Down"), QStringLiteral("A_PageDown"));
    make(Last, QStringLiteral("&Last"), QStringLiteral("A_Last"));
    make(Previous, QStringLiteral("&Previous"), QStringLiteral("A_Previous"));
    make(Next, QStringLiteral("&Next"), QStringLiteral("A_Next"));
    make(Export, QStringLiteral("&Export"), QStringLiteral("A_Export"),
         QStringLiteral("Export Data From Current Database"));
    make(Import, QStringLiteral("&Import"), QStringLiteral("A_Import"),
         QStringLiteral("Import Data Into Current Database"));
    make(Password, QStringLiteral("&Password"), QStringLiteral("A_Password"),
         QStringLiteral("Change Password"));
    make(UserAccounts, QStringLiteral("&User Accounts..."), QStringLiteral("A_UserAccounts"),
         QStringLiteral("Add, Edit or Delete User Accounts (Supervisor)"));
    make(Maintenance, QStringLiteral("&Maintenance"), QStringLiteral("A_Maintenance"),
         QStringLiteral("Database Maintenance Functions"));
    make(Filter, QStringLiteral("&Filter"), QStringLiteral("A_Filter"), QStringLiteral("Define/Use Filter"));
    make(Sort, QStringLiteral("&Sort"), QStringLiteral("A_Sort"), QStringLiteral("Sort Data"));
    make(Summary, QStringLiteral("S&ummary"), QStringLiteral("A_Summary"), QStringLiteral("Display Summary"));
    make(HelpContents, QStringLiteral("&Help Contents"), QStringLiteral("A_HelpContents"));
    make(Tips, QStringLiteral("&Tips"), QStringLiteral("A_Tips"));
    make(Manual, QStringLiteral("&Manual"), QStringLiteral("A_Manual"));
    make(HomePage, QStringLiteral("Home &Page"), QStringLiteral("A_HomePage"));
    make(OnlineFaq, QStringLiteral("&Online FAQ"), QStringLiteral("A_OnlineFaq"));
    make(EmailSupport, QStringLiteral("&Email Support"), QStringLiteral("A_EmailSupport"));
    make(About, QStringLiteral("&About"), QStringLiteral("A_About"));
    make(SyncRecord, QStringLiteral("S&ynchronize"), QStringLiteral("A_SyncRecord"));
    make(PrintRecord, QStringLiteral("&Print Record"), QStringLiteral("A_PrintRecord"));
    make(DeleteRecord, QStringLiteral("&Delete Record"), QStringLiteral("A_DeleteRecord"));
    make(UndoRecord, QStringLiteral("&Undo Changes"), QStringLiteral("A_UndoRecord"));
    make(CopyRecord, QStringLiteral("&Copy Record"), QStringLiteral("A_CopyRecord"));
    make(PasteRecord, QStringLiteral("Pas&te Record"), QStringLiteral("A_PasteRecord"));
    make(GoToWebPage, QStringLiteral("&Go To Web Page"), QStringLiteral("A_GoToWebPage"));
    make(CaptureWebPage, QStringLiteral("Capture &Web Page"), QStringLiteral("A_CaptureWebPage"));

    // The paging commands and the File and Options commands use Ctrl, and the record commands use
    // Alt. HomePage takes Ctrl+G and GoToWebPage takes Alt+G, so the two never share a key.
    m_actions[First]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_actions[PageUp]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    m_actions[PageDown]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    m_actions[Last]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    m_actions[Find]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_actions[NewRecord]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_actions[Options]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_actions[Print]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_actions[HomePage]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    m_actions[Previous]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageUp));
    m_actions[Next]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown));
    m_actions[SyncRecord]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Y));
    m_actions[PrintRecord]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    m_actions[DeleteRecord]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Delete));
    m_actions[UndoRecord]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_U));
    m_actions[CopyRecord]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    m_actions[PasteRecord]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));
    m_actions[GoToWebPage]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    m_actions[CaptureWebPage]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_W));
    // The context applies to every action, including those that have no shortcut. After this the
    // constructor disables every command except Exit, First, PageUp, PageDown, Last, Tips, Manual,
    // HomePage, OnlineFaq, EmailSupport and About. Of the ones it disables, DatabaseController
    // enables LoadDatabase and TableView, and BookController's followRecordCommands switches the
    // record commands.
    for (QAction *a : std::as_const(m_actions))
        a->setShortcutContext(Qt::WindowShortcut);

    // What the later parts of the book bring stays disabled until they are there; the record
    // commands wait for the right page.
    for (Command c :
         {NewRecord,    LoadDatabase, Print,      TableView,   HtmlReport,   Find,          Replace,
          Options,      Previous,     Next,       Export,      Import,       Password,      UserAccounts,
          Maintenance,  Filter,       Sort,       Summary,     HelpContents, SyncRecord,    PrintRecord,
          DeleteRecord, UndoRecord,   CopyRecord, PasteRecord, GoToWebPage,  CaptureWebPage})
        m_actions[c]->setEnabled(false);
}

// The action is parented to the window. Both tooltip and status tip are set only when the hint is
// non-empty. The action is stored under c, overwriting whatever that slot held.
QAction *BookCommands::make(Command c, const QString &text, const QString &objectName, const QString &hint) {
    auto *a = new QAction(text, m_window);
    a->setObjectName(objectName);
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    m_window->addAction(a); // the keys work wherever the focus is in the window
    m_actions[c] = a;
    return a;
}

// Arranges the existing actions into the File, Search, Move, Advanced and Help menus. The record
// commands from SyncRecord onward are left out of every menu, so only their window-wide keys reach
// them. The entries are the same objects the speed bar uses, so disabling one greys out both
// places.
void BookCommands::fillMenuBar(QMenuBar *bar) {
    bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("M_File"));
    file->addActions({m_actions[NewRecord], m_actions[LoadDatabase], m_actions[Print], m_actions[TableView],
                      m_actions[HtmlReport]});
    file->addSeparator();
    file->addAction(m_actions[Exit]);
    QMenu *search = bar->addMenu(QStringLiteral("&Search"));
    search->setObjectName(QStringLiteral("M_Search"));
    search->addActions({m_actions[Find], m_actions[Replace]});
    // Options is added straight to the bar rather than inside a menu, so clicking it triggers the
    // action with no dropdown.
    bar->addAction(m_actions[Options]);
    QMenu *move = bar->addMenu(QStringLiteral("&Move"));
    move->setObjectName(QStringLiteral("M_Move"));
    move->addActions({m_actions[First], m_actions[PageUp], m_actions[PageDown], m_actions[Last],
                      m_actions[Previous], m_actions[Next]});
    QMenu *advanced = bar->addMenu(QStringLiteral("&Advanced"));
    advanced->setObjectName(QStringLiteral("M_Advanced"));
    advanced->addActions({m_actions[Export], m_actions[Import], m_actions[Password], m_actions[UserAccounts],
                          m_actions[Maintenance], m_actions[Filter], m_actions[Sort], m_actions[Summary]});
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("M_Help"));
    help->addActions({m_actions[HelpContents], m_actions[Tips], m_actions[Manual]});
    help->addSeparator();
    help->addActions({m_actions[HomePage], m_actions[OnlineFaq], m_actions[EmailSupport]});
    help->addSeparator();
    help->addAction(m_actions[About]);
}

// Builds a document-mode tab widget with two button pages. It appends each button to
// m_speedButtons under its tab index, so that speedButtons can hand the window the buttons to
// place.
QTabWidget *BookCommands::createSpeedBar(QWidget *parent) {
    auto *tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("SpeedBar"));
    tabs->setAccessibleName(QStringLiteral("Speed Bar"));
    tabs->setDocumentMode(true);
    // One button: the command it triggers, a Latin-1 caption that also forms its object name
    // ("B_Find") and accessible name, and its glyph.
    struct Item {
        Command command;
        const char *caption;
        SpeedGlyph glyph;
    };
    // The tab index chooses which m_speedButtons list gets the buttons. It lines up with the
    // visible tab only because the pages are added in the order 0, then 1.
    auto addPage = [&](int tab, const QString &title, const QString &name,
                       std::initializer_list<Item> items) {
        auto *page = new QWidget(tabs);
        page->setObjectName(name);
        page->setAccessibleName(title);
        // No layout: the window places the buttons, which never make the bar wider.
        for (const Item &item : items) {
            QAction *a = m_actions[item.command];
            const QString caption = QString::fromLatin1(item.caption);
            // The button's text is the short caption, such as "Table", not the menu text, such as
            // "&Table View". It borrows its tooltip from the action.
            auto *b = new HotButton(caption, page);
            b->setObjectName(QStringLiteral("B_") + caption);
            b->setAccessibleName(caption);
            b->setToolTip(a->toolTip());
            b->setIcon(speedGlyph(item.glyph));
            b->setIconSize(QSize(16, 16));
            // Only the height is fixed, at kSpeedButtonHeight (26). The width stays whatever the
            // button already had, because no layout resizes it.
            b->resize(b->width(), kSpeedButtonHeight);
            // NoFocus stops a click from pulling keyboard focus off the page. autoDefault false
            // keeps the button from becoming a default button.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            // The button takes the action's state at creation, and then rereads isEnabled on each
            // QAction::changed. That signal fires for any property change, so rereading is
            // harmless. The button is the connection's context, so the update stops once the
            // button is destroyed.
            b->setEnabled(a->isEnabled());
            // A click runs exactly the slots that the menu entry and the key run.
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
            connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
            m_speedButtons[tab] << b;
        }
        tabs->addTab(page, title);
    };
    addPage(0, QStringLiteral("Standard"), QStringLiteral("T_Standard"),
            {{Find, "Find", SpeedGlyph::Find},
             {Replace, "Replace", SpeedGlyph::Replace},
             {Options, "Options", SpeedGlyph::Options},
             {Print, "Print", SpeedGlyph::Print},
             {TableView, "Table", SpeedGlyph::Table},
             {HtmlReport, "HTML", SpeedGlyph::Html},
             {NewRecord, "New", SpeedGlyph::New},
             {LoadDatabase, "Load", SpeedGlyph::Load},
             {Exit, "Exit", SpeedGlyph::Exit}});
    addPage(1, QStringLiteral("Advanced"), QStringLiteral("T_Advanced"),
            {{Export, "Export", SpeedGlyph::Export},
             {Import, "Import", SpeedGlyph::Import},
             {Password, "Password", SpeedGlyph::Password},
             {Maintenance, "Maintenance", SpeedGlyph::Maintenance},
             {Filter, "Filter", SpeedGlyph::Filter},
             {Sort, "Sort", SpeedGlyph::Sort},
             {Summary, "Summary", SpeedGlyph::Summary}});
    return tabs;
}

// Builds a popup of submenus, each holding exclusive choices bound to one field of o. The lambdas
// keep references to those fields, so o must outlive the menu and its actions.
QMenu *BookCommands::createDisplayMenu(settings::UserOptions &o, QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("DisplayMenu"));
    // A submenu of exclusive choices bound to one option: the captions of its values in order.
    auto choices = [&]<typename T>(QMenu *sub, T &option, const QList<std::pair<QString, T>> &captions) {
        auto *group = new QActionGroup(sub);
        for (const auto &[caption, value] : captions) {
            QAction *a = sub->addAction(caption);
            // Spaces are removed after the mnemonics, so "Ask User To Confirm" becomes
            // "D_AskUserToConfirm".
            a->setObjectName(QStringLiteral("D_") + plain(caption).remove(QLatin1Char(' ')));
            a->setCheckable(true);
            a->setActionGroup(group);
            // The check marks are recomputed from the option each time the submenu opens. A value
            // changed elsewhere, such as useLetterTabs put back by BookController when the user
            // stays, therefore shows correctly next time.
            connect(sub, &QMenu::aboutToShow, a, [a, &option, v = value] { a->setChecked(option == v); });
            // Choosing the value that is already set, such as "Show Both" when the bars are
            // already MenusAndSpeedBar, writes nothing and emits nothing.
            connect(a, &QAction::triggered, this, [this, &option, v = value] {
                if (option != v) {
                    option = v;
                    Q_EMIT displayOptionChanged();
                }
            });
        }
    };
    using U = settings::UserOptions;
    QMenu *bars = menu->addMenu(QStringLiteral("&Menus And SpeedBars"));
    bars->setObjectName(QStringLiteral("D_MenusAndSpeedBars"));
    // The bars choices and the speed bar place choices share one submenu but form two separate
    // groups, split by the separator, so one item from each stays checked.
    choices(bars, o.bars,
            {{QStringLiteral("Show Both"), U::Bars::MenusAndSpeedBar},
             {QStringLiteral("Show Only Menus"), U::Bars::MenusOnly},
             {QStringLiteral("Show Only Speed Bars"), U::Bars::SpeedBarOnly}});
    bars->addSeparator();
    choices(bars, o.speedBarPlace,
            {{QStringLiteral("Speed Bar At The Top"), U::SpeedBarPlace::Top},
             {QStringLiteral("Speed Bar At The Bottom"), U::SpeedBarPlace::Bottom}});
    QMenu *letters = menu->addMenu(QStringLiteral("&Letter Tabs"));
    letters->setObjectName(QStringLiteral("D_LetterTabs"));
    // For bool options the values are plain true and false: "Enabled" sets useLetterTabs to true.
    choices(letters, o.useLetterTabs,
            {{QStringLiteral("Enabled"), true}, {QStringLiteral("Disabled"), false}});
    letters->addSeparator();
    choices(letters, o.letterBarPlace,
            {{QStringLiteral("Display In Center"), U::LetterBarPlace::Centre},
             {QStringLiteral("Display On Right Side"), U::LetterBarPlace::Right}});
    QMenu *hints = menu->addMenu(QStringLiteral("H&int Messages"));
    hints->setObjectName(QStringLiteral("D_HintMessages"));
    choices(hints, o.showHints, {{QStringLiteral("Show"), true}, {QStringLiteral("Hide"), false}});
    QMenu *deleting = menu->addMenu(QStringLiteral("&Record Delete Mode"));
    deleting->setObjectName(QStringLiteral("D_RecordDeleteMode"));
    choices(deleting, o.deleteMode,
            {{QStringLiteral("Ask User To Confirm"), U::DeleteMode::Confirm},
             {QStringLiteral("Immediate Delete"), U::DeleteMode::Immediate}});
    menu->addSeparator();
    QAction *help = menu->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("D_Help"));
    help->setEnabled(false); // the help viewer comes later
    return menu;
}

} // namespace gb::shell
