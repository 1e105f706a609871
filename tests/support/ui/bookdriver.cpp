/*
 * Drives the whole program in tests through real input events. ProgramFolder lays out a program in
 * a temporary folder and starts it. BookDriver sends keys, clicks and right clicks to the main
 * window's pages and walks pop-up menus by item text. ModalWindows polls every 10 ms for the
 * active modal window and answers it with a handler found by object name or class name. Every
 * driver step ends with settle(), so the events a step causes are handled before the next step
 * reads the widgets.
 */
#include "support/ui/bookdriver.h"

#include "shell/appcontext.h"

#include "editors/ui/buttonedit.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/letterbar.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/widgets/colorbutton.h"
#include "shell/ui/widgets/formattedbutton.h"
#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/sortbutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace gb::test {

// Keeps only the text before the first tab and drops every "&": "&Open\tCtrl+O" becomes "Open".
QString plainMenuText(const QString &text) {
    QString t = text.section(QLatin1Char('\t'), 0, 0);
    t.remove(QLatin1Char('&'));
    return t;
}

ProgramFolder::ProgramFolder() {
    reset();
}

// Removes the whole temporary folder and recreates only prog in it, so hints.txt is copied into an
// empty folder and no earlier test's data folder survives.
void ProgramFolder::reset() {
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(prog());
    QFile::copy(QStringLiteral(GB_TEST_DATA "/../../data/hints.txt"), prog() + QStringLiteral("/hints.txt"));
}

// Returns nullptr as soon as start() fails, before any stamp is set or the window is activated.
std::unique_ptr<shell::ProgramBody> ProgramFolder::start() const {
    auto body = std::make_unique<shell::ProgramBody>(prog());
    if (!body->start())
        return nullptr;
    // A fresh installation would remind of a backup at the first close; the tests that look
    // at the reminder set its stamps themselves.
    body->context().reminderStamps().markBackupDone();
    body->context().reminderStamps().markReindexDone();
    // firstActivation runs before settle(), so whatever it posts is handled before the test gets
    // the body.
    body->firstActivation();
    BookDriver::settle();
    return body;
}

BookDriver::BookDriver(shell::ProgramBody &body) : m_body(body) {}

shell::MainWindow *BookDriver::window() const {
    return m_body.mainWindow();
}
shell::LeftPageWidget *BookDriver::left() const {
    return m_body.leftPage();
}
shell::RightPageWidget *BookDriver::right() const {
    return m_body.rightPage();
}

// Three passes let events posted while earlier ones are handled get through as well; work behind a
// timer with an interval is not waited for.
void BookDriver::settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// --- the right page ---------------------------------------------------------------------------

namespace {

// The widget that takes the keystrokes: the inner edit of a ButtonEdit, the line edit of an
// editable combo box, the combo box itself otherwise, and any other editor as it is.
QWidget *typingTarget(QWidget *editor) {
    if (auto *b = qobject_cast<editors::ButtonEdit *>(editor))
        return b->edit();
    if (auto *c = qobject_cast<QComboBox *>(editor))
        return c->isEditable() ? static_cast<QWidget *>(c->lineEdit()) : c;
    return editor;
}

} // namespace

// Selecting everything first makes the typed text replace the field's content; an empty text
// becomes a single Delete on the selection, which clears it. A failed QVERIFY2 returns from here
// at once.
void BookDriver::typeInto(int field, const QString &text) {
    QWidget *editor = right()->editor(field);
    QVERIFY2(editor, qPrintable(QStringLiteral("no editor for field %1").arg(field)));
    // The tab that holds the editor comes forward first, as the user clicks it.
    QTabWidget *tabs = right()->tabs();
    // Only the top-level tab widget is searched.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(editor))
            tabs->setCurrentIndex(i);
    settle();
    QWidget *target = typingTarget(editor);
    QVERIFY2(target->isEnabled(), qPrintable(QStringLiteral("field %1 does not take input").arg(field)));
    target->setFocus(Qt::MouseFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        plain->selectAll();
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
    settle();
}

QString BookDriver::fieldText(int field) const {
    return right()->editors().text(field);
}

void BookDriver::key(int key, Qt::KeyboardModifiers modifiers) {
    // Falls back to the window when nothing has the focus or the focus is in another top-level
    // window, so the key always reaches the program's window.
    QWidget *target = QApplication::focusWidget();
    if (!target || !window()->isAncestorOf(target))
        target = window();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    settle();
}

bool BookDriver::clickRecordButton(const char *objectName) {
    auto *b = right()->findChild<QAbstractButton *>(QLatin1String(objectName));
    // False without a click when the button is missing, greyed or hidden, so the test can assert
    // on it.
    if (!b || !b->isEnabled() || !b->isVisible())
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
    return true;
}

// --- the left page ----------------------------------------------------------------------------

void BookDriver::clickLetter(char letter) {
    shell::ColorButton *tab = left()->letterBar()->tab(letter);
    QVERIFY(tab);
    QTest::mouseClick(tab, Qt::LeftButton);
    settle();
}

QStringList BookDriver::lineTexts() const {
    QStringList out;
    // Empty lines are skipped, so positions in this list can differ from the line numbers
    // clickLine takes.
    for (const shell::LeftPage::Line &l : left()->shownLines())
        if (!l.isEmpty())
            out << l.texts.value(0).trimmed();
    return out;
}

// Counts empty lines too, unlike lineTexts, so the index it returns is the one clickLine and
// chooseLineMenuItem expect.
int BookDriver::lineOf(const QString &firstColumn) const {
    const auto &lines = left()->shownLines();
    for (int i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty() && lines[i].texts.value(0).trimmed() == firstColumn)
            return i;
    return -1;
}

void BookDriver::clickLine(int line) {
    QVERIFY(line >= 0 && line < left()->lines().size());
    QTest::mouseClick(left()->lines()[line], Qt::LeftButton);
    settle();
}

void BookDriver::rightClickLine(int line) {
    QVERIFY(line >= 0 && line < left()->lines().size());
    rightClick(left()->lines()[line]);
}

bool BookDriver::chooseLineMenuItem(int line, const QString &itemText) {
    // An index outside the page is a false answer here, not a test failure as in clickLine.
    if (line < 0 || line >= left()->lines().size())
        return false;
    rightClick(left()->lines()[line]);
    return clickMenuItem(itemText);
}

bool BookDriver::chooseSortMenuItem(int button, const QString &itemText) {
    rightClick(left()->sortButton()->button(button));
    return clickMenuItem(itemText);
}

void BookDriver::clickPagingButton(int which) {
    shell::HotButton *b = left()->pagingButton(shell::LeftPageWidget::PagingButton(which));
    // A missing or greyed button is silently not clicked; settle() runs either way.
    if (b && b->isEnabled())
        QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

bool BookDriver::chooseDisplayMenuItem(const QString &itemPath) {
    // F2 goes through key(), to the focused widget or the window, and the menu it opens is then
    // searched.
    key(Qt::Key_F2);
    return clickMenuItem(itemPath);
}

// --- pop-up menus -----------------------------------------------------------------------------

QMenu *BookDriver::openMenu() {
    // nullptr also when the top pop-up is not a QMenu.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// A context-menu event sent straight to the widget's centre rather than a mouse press; its global
// position comes from mapToGlobal, so a menu shown at it opens over the widget.
void BookDriver::rightClick(QWidget *widget) {
    const QPoint pos = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    settle();
}

bool BookDriver::clickMenuItem(const QString &itemText) {
    QMenu *menu = openMenu();
    if (!menu) {
        qWarning("no pop-up menu is open for \"%s\"", qPrintable(itemText));
        return false;
    }
    // One level per "/": "Letter Tabs/Disabled" finds "Letter Tabs" in the open menu, pops up its
    // sub-menu at the item's top-right corner, then clicks "Disabled" in that sub-menu.
    const QStringList path = itemText.split(QLatin1Char('/'));
    for (int depth = 0; depth < path.size(); ++depth) {
        QAction *found = nullptr;
        // Only visible, non-separator items count; when two have the same text the last one wins.
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible() && plainMenuText(a->text()) == path[depth])
                found = a;
        // The warning lists every item of the menu with its "(disabled)" mark, then every open
        // pop-up is closed so the next step starts with none.
        if (!found || !found->isEnabled()) {
            QStringList seen;
            for (QAction *a : menu->actions())
                seen << plainMenuText(a->text()) +
                            (a->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
            qWarning("menu item \"%s\" not found or disabled in: %s", qPrintable(path[depth]),
                     qPrintable(seen.join(QStringLiteral(", "))));
            while (QMenu *open = openMenu())
                open->close();
            settle();
            return false;
        }
        if (depth + 1 < path.size()) {
            QMenu *sub = found->menu();
            // An item in the middle of the path without a sub-menu returns false and leaves the
            // menus open.
            if (!sub)
                return false;
            menu->setActiveAction(found);
            sub->popup(menu->mapToGlobal(menu->actionGeometry(found).topRight()));
            settle();
            menu = sub;
            continue;
        }
        const QPoint at = menu->actionGeometry(found).center();
        // Guarded pointers, since the click may delete the menu or the action.
        const QPointer<QMenu> clicked(menu);
        const QPointer<QAction> item(found);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        settle();
        // A menu still shown after the click is closed and its action triggered directly, so the
        // item runs as if the click had reached it.
        if (clicked && clicked->isVisible()) { // the click did not reach the item: as the menu does
            clicked->close();
            if (item)
                item->trigger();
            settle();
        }
        return true;
    }
    return false;
}

// --- modal windows ----------------------------------------------------------------------------

ModalWindows::ModalWindows() : m_timer(new QTimer) {
    // Registered first, so a later answer() under "TipsDlg" replaces it. The timer has no parent
    // and is deleted in the destructor; polling starts at once.
    m_handlers.insert(QStringLiteral("TipsDlg"), [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    m_timer->setInterval(10);
    QObject::connect(m_timer, &QTimer::timeout, [this] { look(); });
    m_timer->start();
}

ModalWindows::~ModalWindows() {
    delete m_timer;
}

void ModalWindows::answer(const QString &objectName, std::function<void(QWidget *)> handler) {
    // insert replaces a handler already registered under the same name.
    m_handlers.insert(objectName, std::move(handler));
}

void ModalWindows::answerPrintDialogsWithPreview(const char *choice) {
    const QString choiceName = QLatin1String(choice);
    answer(QStringLiteral("PrtDlg"), [choiceName](QWidget *w) {
        // Each of the two steps is skipped when its button is not found.
        if (auto *button = w->findChild<QAbstractButton *>(choiceName))
            button->setChecked(true);
        if (auto *ok = w->findChild<QAbstractButton *>(QStringLiteral("B_OK")))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Each dialog once: its steps run from its own event loop, so that the windows they open
    // are answered too.
    auto previewAndClose = [answered = std::make_shared<QPointer<QWidget>>()](QWidget *w) {
        if (*answered == w)
            return;
        *answered = w;
        // Run from the event loop with w as context, so it is dropped when the dialog is destroyed
        // first.
        QTimer::singleShot(0, w, [w] {
            auto button = [w](const char *name) {
                return w->findChild<QAbstractButton *>(QLatin1String(name));
            };
            // A definition without fields: every field, as a user starting out does.
            if (QAbstractButton *preview = button("B_Preview"); preview && !preview->isEnabled())
                if (QAbstractButton *all = button("B_IncludeAll"))
                    QTest::mouseClick(all, Qt::LeftButton);
            // Close is clicked only when the window is still visible after Preview.
            for (const char *name : {"B_Preview", "B_Close"})
                if (QAbstractButton *b = button(name); b && w->isVisible())
                    QTest::mouseClick(b, Qt::LeftButton);
        });
    };
    answer(QStringLiteral("ReportDlg"), previewAndClose);
    answer(QStringLiteral("LabelDlg"), previewAndClose);
}

void ModalWindows::look() {
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
        return;
    // Looks first by object name, then by class name; a handler runs again on every tick while its
    // window stays active.
    auto handler = m_handlers.value(w->objectName());
    if (!handler)
        handler = m_handlers.value(QLatin1String(w->metaObject()->className()));
    if (handler) {
        handler(w);
        return;
    }
    // A window without a handler is noted by its object name or, when that is empty, by its title.
    unexpected << (w->objectName().isEmpty() ? w->windowTitle() : w->objectName());
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else
        w->close();
}

} // namespace gb::test
