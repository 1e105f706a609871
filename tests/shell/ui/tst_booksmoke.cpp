// Every command of the book once, through the real window: every enabled item of the main
// menu, of the display menu and of every pop-up menu, and every enabled speed-bar button, with
// whatever it asks answered; afterwards the program still runs, the tables pass the engine's
// check and hold the records they held.
#include "links/browserlink.h"
#include "platform/dbase/table.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/widgets/columnheader.h"
#include "shell/ui/widgets/formattedbutton.h"
#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/database.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

using namespace gb;
using namespace gb::shell;

namespace {

// The paths ("Menu/Item") of the enabled items of a menu that do something, sub-menus walked.
QStringList enabledItems(QMenu *menu, const QString &prefix = QString()) {
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        const QString path = prefix + test::plainMenuText(a->text());
        if (a->menu())
            out += enabledItems(a->menu(), path + QLatin1Char('/'));
        else
            out << path;
    }
    return out;
}

QStringList checkTable(const QString &folder, const QString &name) {
    dbase::DbfTable t;
    test::openTable(t, folder, name);
    return t.check();
}

} // namespace

class TestBookSmoke : public QObject {
    Q_OBJECT

    test::ProgramFolder m_folder;
    QString data() const { return m_folder.data(); }

    std::unique_ptr<ProgramBody> m_body;
    std::unique_ptr<test::BookDriver> m_book;
    QStringList m_reached;

    // Opens a menu as the user does, then clicks each of its enabled items in turn, opening
    // the menu again for each.
    void everyItemOf(const QString &name, const std::function<void()> &open, const QStringList &skip = {}) {
        open();
        QMenu *menu = test::BookDriver::openMenu();
        QVERIFY2(menu, qPrintable(name + QStringLiteral(" did not open")));
        const QStringList items = enabledItems(menu);
        while (QMenu *m = test::BookDriver::openMenu())
            m->close();
        for (const QString &item : items) {
            if (skip.contains(item))
                continue;
            open();
            QVERIFY2(test::BookDriver::clickMenuItem(item), qPrintable(name + QLatin1Char('/') + item));
            test::BookDriver::settle();
            m_reached << name + QLatin1Char('/') + item;
            QVERIFY2(m_body->mainWindow() && m_body->mainWindow()->isVisible(),
                     qPrintable(name + QLatin1Char('/') + item + QStringLiteral(" closed the book")));
        }
    }

private Q_SLOTS:
    void initTestCase() { store::Database::setRetryPauseForTesting(0); }

    void everyCommandOnce() {
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        QStringList windows; // every window that asked something
        const auto closeIt = [&windows](QWidget *w) {
            windows << (w->objectName().isEmpty() ? w->windowTitle() : w->objectName());
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        };
        // The print commands: the chooser, the report dialog's Preview, the report's status
        // window and its preview.
        modals.answerPrintDialogsWithPreview();
        for (const char *name :
             {"QFontDialog", "QColorDialog", "QFileDialog", "QInputDialog", "DeleteDlg1", "AboutBox",
              "LoadLabelsDlg", "ReportForm", "RptPreviewForm", "SummaryDlg", "MntnDlg", "LoadDbDlg",
              "DbEditDlg", "PasswordDlg", "ImportSourceDlg", "ExpImpDlg", "SelectFileDlg", "UserLstDlg"})
            modals.answer(QLatin1String(name), closeIt);
        QStringList opened;
        const links::UrlOpener previous = links::setUrlOpener([&opened](const QUrl &url) {
            opened << url.toString();
            return true;
        });

        m_body = m_folder.start();
        QVERIFY(m_body);
        m_book = std::make_unique<test::BookDriver>(*m_body);
        for (const auto &[name, producer] : {std::pair{"Alpha router", "Acme"},
                                             {"Bravo switch", "Brightline"},
                                             {"Charlie printer", "Corvid"}}) {
            m_book->typeInto(1, QLatin1String(name));
            m_book->typeInto(2, QLatin1String(producer));
            m_book->key(Qt::Key_N, Qt::ControlModifier);
        }
        m_book->clickLine(0);
        MainWindow *window = m_body->mainWindow();

        // The main menu, menu by menu; Exit comes last.
        const QString exitItem = QStringLiteral("File/Exit");
        for (QAction *top : window->menuBar()->actions()) {
            QMenu *menu = top->menu();
            if (!menu || !top->isEnabled())
                continue;
            const QString title = test::plainMenuText(top->text());
            everyItemOf(title, [window, menu] { menu->popup(window->mapToGlobal(QPoint(10, 10))); },
                        {QStringLiteral("Exit")});
        }
        // The display menu (F2), the left page's menus, the right page's menus.
        everyItemOf(QStringLiteral("Display"), [this] { m_book->key(Qt::Key_F2); });
        everyItemOf(QStringLiteral("Line"),
                    [this] { test::BookDriver::rightClick(m_book->left()->lines()[0]); });
        everyItemOf(QStringLiteral("Header"),
                    [this] { test::BookDriver::rightClick(m_book->left()->header()); });
        for (int button = 1; button <= 3; ++button)
            everyItemOf(QStringLiteral("Sort button %1").arg(button), [this, button] {
                test::BookDriver::rightClick(m_book->left()->sortButton()->button(button));
            });
        everyItemOf(QStringLiteral("Right page"), [this] { m_book->key(Qt::Key_F4); });
        everyItemOf(QStringLiteral("Caption"), [this] {
            QTest::mouseClick(m_book->right()->caption(1), Qt::LeftButton);
            test::BookDriver::settle();
        });
        everyItemOf(QStringLiteral("Template button"),
                    [this] { test::BookDriver::rightClick(m_book->right()->templateButton()); });
        for (int field : {1, 2, 9, 22}) {
            everyItemOf(QStringLiteral("Field %1").arg(field), [this, field] {
                m_book->typeInto(field, QString());
                QWidget *editor = m_book->right()->editor(field);
                QWidget *target = editor->focusProxy() ? editor->focusProxy() : editor;
                for (QWidget *w : editor->findChildren<QWidget *>())
                    if (w->hasFocus())
                        target = w;
                test::BookDriver::rightClick(target);
            });
            m_book->clickRecordButton("B_Undo");
        }

        // The speed bars: the window's two tabs and the right page's record buttons.
        for (int tab = 0; tab < 2; ++tab) {
            for (HotButton *b : window->commands()->speedButtons(tab)) {
                window->speedBar()->setCurrentIndex(tab);
                test::BookDriver::settle();
                if (!b->isEnabled() || !b->isVisible() || b->accessibleName() == QLatin1String("Exit"))
                    continue;
                QTest::mouseClick(b, Qt::LeftButton);
                test::BookDriver::settle();
                m_reached << QStringLiteral("Speed bar/") + b->accessibleName();
                QVERIFY(window->isVisible());
            }
        }
        const auto recordButtons = m_book->right()->speedBar()->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : recordButtons) {
            if (!b->isEnabled() || !b->isVisible())
                continue;
            QTest::mouseClick(b, Qt::LeftButton);
            test::BookDriver::settle();
            m_reached << QStringLiteral("Record bar/") + b->objectName();
        }
        qInfo("reached %d commands; windows answered: %s", int(m_reached.size()),
              qPrintable(windows.join(QStringLiteral(", "))));
        QVERIFY(m_reached.size() > 60);
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));

        // Exit ends the program, the way the user leaves it.
        window->speedBar()->setCurrentIndex(0);
        QAction *exit = window->commands()->action(BookCommands::Exit);
        QVERIFY(exit->isEnabled());
        exit->trigger();
        test::BookDriver::settle();
        m_book.reset();
        m_body.reset();
        links::setUrlOpener(previous);

        for (const char *table : {"data.dbf", "master.dbf", "copy.dbf"})
            QVERIFY2(checkTable(data(), QLatin1String(table)).isEmpty(),
                     qPrintable(checkTable(data(), QLatin1String(table)).join(QLatin1Char('\n'))));
        dbase::DbfTable t;
        test::openTable(t, data(), QStringLiteral("data.dbf"));
        QStringList names;
        for (t.first(); !t.eof(); t.next())
            names << t.asString(store::kFirstFieldColumn).trimmed();
        // The commands may have copied, pasted or deleted, but the records typed in stayed
        // whole: each name is one of them.
        for (const QString &n : names)
            QVERIFY2(QStringList({QStringLiteral("Alpha router"), QStringLiteral("Bravo switch"),
                                  QStringLiteral("Charlie printer")})
                         .contains(n),
                     qPrintable(n));
    }
};

QTEST_MAIN(TestBookSmoke)
#include "tst_booksmoke.moc"
