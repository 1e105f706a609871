// The help window: a page for every topic number the program opens anywhere (found by reading the
// sources), the contents for an unknown number, back and forward, finding text, and the window
// following a modal window that asks for help.

#include "app/ui/helpwindow.h"
#include "support/ui/widgettest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using gb::app::HelpWindow;

namespace {

// Every topic number the sources hand to the help: showHelp(n), the help topic and help context
// constants, and the topic of a message with a Help button.
QMap<int, QString> topicsInSources() {
    // Each pattern captures the topic number in group 1, so the loop below can read every match
    // the same way whatever form it came in.
    static const QList<QRegularExpression> patterns = {
        QRegularExpression(QStringLiteral("showHelp\\(\\s*(\\d+)\\s*\\)")),
        QRegularExpression(QStringLiteral("[Hh]elp(?:Topic|Context)\\w*\\s*=\\s*(\\d+)")),
        QRegularExpression(QStringLiteral("Prompt::Help\\s*,\\s*(\\d+)")),
        QRegularExpression(QStringLiteral("setHelpTopic\\([^,]+,\\s*(\\d+)\\s*\\)")),
    };
    QMap<int, QString> found;
    // GB_SOURCE_DIR is a string literal naming the source folder; every .cpp and .h file in it and
    // in its subfolders is searched, and a file that cannot be opened is skipped.
    QDirIterator it(QStringLiteral(GB_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        // A topic met in several files keeps the path of the last file read; the path serves only
        // to say where a number came from. mid() drops the source folder and its separator, so
        // '/src/gb' with '/src/gb/app/x.cpp' gives 'app/x.cpp'.
        for (const QRegularExpression &re : patterns) {
            auto matches = re.globalMatch(text);
            while (matches.hasNext()) {
                const QRegularExpressionMatch m = matches.next();
                if (const int topic = m.captured(1).toInt(); topic > 0) // 0: a message without help
                    found.insert(topic, path.mid(int(qstrlen(GB_SOURCE_DIR)) + 1));
            }
        }
    }
    return found;
}

// Like the child lookup in the other UI tests, but through QAbstractButton, so it finds the back,
// forward, contents and find buttons whatever their exact class.
QAbstractButton *button(QWidget &w, const char *name) {
    auto *b = w.findChild<QAbstractButton *>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // For each topic found in the sources the page must exist, become the current topic, have a
    // title and hold more than 200 characters of text, so an empty placeholder page fails.
    void everyTopicTheProgramOpensHasAPage() {
        const QMap<int, QString> used = topicsInSources();
        // The reading of the sources works: some topics every build has.
        for (int known : {1, 27, 29, 31, 36, 62, 105, 110, 111, 123, 132})
            QVERIFY2(used.contains(known), qPrintable(QString::number(known)));
        HelpWindow help;
        for (auto i = used.cbegin(); i != used.cend(); ++i) {
            // Failure messages take the form 'topic 27 (path)', naming the source file that asked
            // for the topic.
            const QString where = QStringLiteral("topic %1 (%2)").arg(i.key()).arg(i.value());
            QVERIFY2(HelpWindow::hasTopic(i.key()), qPrintable(where));
            help.showTopic(i.key());
            QCOMPARE(help.currentTopic(), i.key());
            QVERIFY2(!help.pageTitle().isEmpty(), qPrintable(where));
            QVERIFY2(help.browser()->toPlainText().size() > 200, qPrintable(where));
        }
    }

    // The windows still to come open these; their pages are there already.
    void theTopicsOfEveryWindowHaveAPage() {
        // This list is kept by hand rather than read from the sources, so it also checks pages
        // that no source yet asks for.
        for (int topic : {1,   21,  22,  23,  24,  25,  26,  27,  28,  29,  31,  36,  62,  65,
                          81,  85,  99,  100, 105, 110, 111, 114, 115, 117, 118, 123, 130, 131,
                          132, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 229, 230, 234})
            QVERIFY2(HelpWindow::hasTopic(topic), qPrintable(QString::number(topic)));
    }

    // Each page file is read from the resources as raw HTML, and every link of the form
    // topicN.html must lead to an existing topic; the links on the contents page are gathered so
    // that the last loop can require every other page to be reachable from it.
    void theContentsLinkEveryPageAndNoLinkIsBroken() {
        HelpWindow help;
        const QList<int> topics = HelpWindow::topics();
        // More than 40 pages keeps a near-empty topics() list from letting the checks below pass
        // with nothing to check.
        QVERIFY(topics.size() > 40);
        static const QRegularExpression link(QStringLiteral("href=\"topic(\\d+)\\.html\""));
        QSet<int> fromContents;
        for (int topic : topics) {
            QFile f(QStringLiteral(":/help/topic%1.html").arg(topic));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            auto links = link.globalMatch(html);
            while (links.hasNext()) {
                const int target = links.next().captured(1).toInt();
                QVERIFY2(HelpWindow::hasTopic(target),
                         qPrintable(QStringLiteral("%1 -> %2").arg(topic).arg(target)));
                if (topic == HelpWindow::kContentsTopic)
                    fromContents << target;
            }
        }
        for (int topic : topics)
            if (topic != HelpWindow::kContentsTopic)
                QVERIFY2(fromContents.contains(topic), qPrintable(QString::number(topic)));
    }

    // Zero, a negative number and a large unused number all fall back to topic 1, the contents,
    // and the window is shown even so.
    void anUnknownTopicShowsTheContents_data() {
        QTest::addColumn<int>("topic");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -3;
        QTest::newRow("not written") << 9999;
    }
    void anUnknownTopicShowsTheContents() {
        QFETCH(int, topic);
        HelpWindow help;
        help.showTopic(topic);
        QCOMPARE(help.currentTopic(), 1);
        QCOMPARE(help.pageTitle(), QStringLiteral("Help Contents"));
        QCOMPARE(help.windowTitle(), QStringLiteral("Gearbook Help - Help Contents"));
        QVERIFY(help.isVisible());
    }

    // History works like a browser's: after topics 1, 21 and 27, Back twice returns to 1, where
    // Back is disabled and Forward enabled. Opening the contents from 21 counts as a new step, so
    // the forward history is dropped and Forward is disabled again.
    void backAndForward() {
        HelpWindow help;
        help.showTopic(1);
        QVERIFY(!button(help, "B_Back")->isEnabled());
        help.showTopic(21);
        help.showTopic(27);
        QCOMPARE(help.pageTitle(), QStringLiteral("Changing Your Password"));
        QTest::mouseClick(button(help, "B_Back"), Qt::LeftButton);
        QCOMPARE(help.currentTopic(), 21);
        QTest::mouseClick(button(help, "B_Back"), Qt::LeftButton);
        QCOMPARE(help.currentTopic(), 1);
        QVERIFY(!button(help, "B_Back")->isEnabled());
        QVERIFY(button(help, "B_Forward")->isEnabled());
        QTest::mouseClick(button(help, "B_Forward"), Qt::LeftButton);
        QCOMPARE(help.currentTopic(), 21);
        QTest::mouseClick(button(help, "B_Contents"), Qt::LeftButton);
        QCOMPARE(help.currentTopic(), 1);
        gb::test::shoot(help, QStringLiteral("help-contents"));
        QVERIFY(!button(help, "B_Forward")->isEnabled());
        // the first link of the contents, from the keyboard
        help.browser()->setFocus();
        QTest::keyClick(help.browser(), Qt::Key_Tab);
        QTest::keyClick(help.browser(), Qt::Key_Return);
        QCOMPARE(help.currentTopic(), 2);
        QCOMPARE(help.pageTitle(), QStringLiteral("Getting Started"));
        QVERIFY(button(help, "B_Back")->isEnabled());
        // the keys of the help's keyboard page
        QTest::keyClick(help.browser(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(help.currentTopic(), 1);
        QTest::keyClick(help.browser(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(help.currentTopic(), 2);
    }

    // Return in the find box and the Find button both search onward from the caret, so the second
    // search lands past the first match. A miss fills the status label, and find() with an empty
    // string returns false.
    void findInThePage() {
        HelpWindow help;
        help.showTopic(5);
        help.resize(700, 600);
        auto *box = help.findChild<QLineEdit *>(QStringLiteral("E_Find"));
        auto *status = help.findChild<QLabel *>(QStringLiteral("L_FindStatus"));
        QTest::keyClicks(box, QStringLiteral("byte-range"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(help.browser()->textCursor().selectedText(), QStringLiteral("byte-range"));
        const int first = help.browser()->textCursor().position();
        QTest::mouseClick(button(help, "B_Find"), Qt::LeftButton);
        QVERIFY(help.browser()->textCursor().position() > first); // the next one
        QVERIFY(status->text().isEmpty());
        gb::test::shoot(help, QStringLiteral("help-window"));
        box->clear();
        QTest::keyClicks(box, QStringLiteral("no such words here"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(status->text(), QStringLiteral("Text not found."));
        QVERIFY(!help.find(QString()));
    }

    // Asked from a modal window, the help window is that window's own, so that it can be used
    // while the modal window is open; afterwards it stands on its own again.
    void followsAModalWindow() {
        // exec() starts a modal loop and the timer callback runs inside it; there the help window
        // must have the dialog as its parent and be visible. Once exec() returns, the help window
        // has no parent, is still visible as a window of its own and keeps topic 27.
        HelpWindow help;
        help.showTopic(1);
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("SomeDlg"));
        QWidget *parentWhileModal = nullptr;
        bool visibleWhileModal = false;
        QTimer::singleShot(0, &dialog, [&] {
            help.showTopic(27);
            parentWhileModal = help.parentWidget();
            visibleWhileModal = help.isVisible();
            dialog.accept();
        });
        dialog.exec();
        QCOMPARE(parentWhileModal, &dialog);
        QVERIFY(visibleWhileModal);
        QCOMPARE(help.parentWidget(), nullptr);
        QVERIFY(help.isVisible());
        QVERIFY(help.isWindow());
        QCOMPARE(help.currentTopic(), 27);
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
