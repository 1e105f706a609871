/*
 * Tests the non-modal Search window against a real book. Each test builds a fresh book from a few
 * rows and sorts it by name. It places the left and right pages side by side in one window and
 * opens the dialog with its book hooks wrapped, so each found record, enable or disable call and
 * help request is appended to m_log. The tests then drive the dialog's named child controls. They
 * compare the log, the record on the right page, the left page's letter and filter state, and the
 * shared findSettings, which outlive the dialog. open() resets findSettings and the prompt record
 * so every test starts from defaults, and cleanup() tears everything down after each test or data
 * row.
 */
#include "editors/ui/notesedit.h"
#include "search/findengine.h"
#include "search/findsettings.h"
#include "search/ui/finddialog.h"
#include "settings/options.h"
#include "shell/rightpage.h"
#include "shell/ui/findbookhooks.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/rightpagewidget.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace gb;
using namespace gb::search;
using namespace gb::shell;
using namespace gb::store;

namespace {

// Column numbers in the record table; the trailing comments give the field numbers that
// highlightedField() and editor() report, so a match in the producer reads as field 2 and one in
// the notes as field 22.
constexpr int kName = kFirstFieldColumn; // field 1
constexpr int kProducer = 3;             // field 2
constexpr int kNotes = 23;               // field 22, a memo

// One record for open(): empty members leave that field empty, and the record number comes from
// the row's position rather than from here.
struct Row {
    QString name;
    QString producer;
    QString notes;
};

} // namespace

class TestFindDialog : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    // Reset on every open(); the right page takes it by reference, and its captions label the left
    // page and the dialog's field list.
    store::RecordSchema m_schema;
    std::unique_ptr<QWidget> m_window; // the book window: both pages side by side
    // QPointer members turn null when Qt deletes the widget with its parent, which
    // theWindowGoesWithTheBook and the QTRY waits after Close rely on.
    QPointer<LeftPageWidget> m_left;
    QPointer<RightPageWidget> m_right;
    QPointer<FindDialog> m_dlg;
    // The wrapped hook calls in order, as "found <index> <field>", "enable"/"disable" and "help
    // <topic>"; showDialog clears it before opening.
    QStringList m_log;

    // Deleting a null QPointer does nothing, so this also runs cleanly before the first open; the
    // book closes last because the pages and the dialog were built on its database, index and
    // record operations.
    void closeAll() {
        delete m_dlg;
        m_window.reset();
        m_book.close();
    }

    // Every call starts from nothing: the previous window and book are closed, the rows are
    // written, the book is sorted, and the window is shown on its first record.
    void open(const QList<Row> &rows, bool letterTabs = false) {
        closeAll();
        QVERIFY(m_book.open());
        m_schema = store::RecordSchema();
        int number = 0;
        // The pre-increment numbers the records from 1, so rows Anvil, Brush, Chisel get 1, 2, 3,
        // which are the numbers nonStopShowsTheFoundRecordsFiltered expects on the left page.
        for (const Row &r : rows)
            m_book.addRecord({{kRecordNumberColumn, ++number},
                              {kName, r.name},
                              {kProducer, r.producer},
                              {kNotes, r.notes}});
        // With letterTabs the sort splits the book by first letter, which makes positions read
        // like "L 1" and gives the left page a current letter.
        QVERIFY(m_book.sortBy(kName, letterTabs));
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName(QStringLiteral("Book"));
        m_window->setGeometry(40, 40, 700, 480);
        auto *layout = new QHBoxLayout(m_window.get());
        // The pages are created without a parent; adding them to the layout reparents them into
        // m_window, so resetting the window deletes them and nulls the QPointers.
        m_left = new LeftPageWidget(m_book.db(), m_book.index(), m_book.ops(), m_book.options);
        m_right =
            new RightPageWidget(m_book.db(), m_book.index(), m_book.ops(), *m_left, m_book.options, m_schema);
        m_left->setFieldCaptions(m_schema.captions);
        layout->addWidget(m_left);
        layout->addWidget(m_right);
        // A zero pause lets the right page's record store step between records without delaying
        // the test.
        m_right->page().recordStore().pauseMilliseconds = 0;
        // Keeps the left page's current record on the one the right page shows, for showFirst
        // below and for every record the search brings up.
        connect(m_right, &RightPageWidget::recordChanged, m_left,
                [this] { m_left->setCurrentRecordNumber(m_right->page().recordNumber()); });
        m_window->show();
        // The window must be on screen before the left page loads its order and the right page
        // opens its table and first record.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_left->orderChanged();
        QVERIFY(m_right->page().openEditTable());
        QVERIFY(m_right->page().showFirst());
        // Clears prompts raised while opening, and resets findSettings, which would otherwise
        // carry the previous test's history and choices.
        m_book.prompt().shown.clear();
        findSettings() = FindSettings();
    }

    // The Search window on the book, with the book's hooks logged on their way.
    FindDialog *showDialog() {
        // findBookOf supplies the real hooks; each one is then replaced by a wrapper that logs and
        // forwards.
        FindDialog::Hooks hooks;
        hooks.book = findBookOf(m_left, m_right, m_window.get());
        // A copy taken before the hooks are overwritten, so each wrapper calls the real hook
        // rather than itself.
        FindBook logged = hooks.book;
        hooks.book.showFound = [this, logged](char letter, int64_t index, const FindMatch &m) {
            m_log << QStringLiteral("found %1 %2").arg(index).arg(m.field());
            logged.showFound(letter, index, m);
        };
        hooks.book.setEnabled = [this, logged](bool on) {
            m_log << (on ? QStringLiteral("enable") : QStringLiteral("disable"));
            logged.setEnabled(on);
        };
        // Help only logs the topic, so nothing else opens during the test.
        hooks.showHelp = [this](int topic) { m_log << QStringLiteral("help %1").arg(topic); };
        m_log.clear();
        // showFor returns the window already open when there is one, which is why
        // theFindCommandBringsTheOpenWindowForward gets the same pointer twice.
        m_dlg = FindDialog::showFor(m_window.get(), m_book.db(), m_book.index(), m_schema.captions, hooks);
        return m_dlg;
    }
    // Looks a control up by object name; a missing dialog or an unknown name gives a warning and
    // null, so a renamed control is reported by name before the test dereferences it.
    template <typename T> T *child(const char *name) {
        T *w = m_dlg ? m_dlg->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!w)
            qWarning("no %s", name);
        return w;
    }
    // Selecting the whole line first makes the typed text replace the previous entry instead of
    // being appended to it.
    void type(const QString &text) {
        QComboBox *box = child<QComboBox>("CB_Text");
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
    }
    // The name as the right page's editor shows it, which tells which record the search landed on.
    QString shownName() { return m_right->editors().text(store::kNameField); }

private Q_SLOTS:
    // Runs after every test function and every data row, so no window, dialog or open book
    // survives into the next one.
    void cleanup() { closeAll(); }

    // Each row gives the object name, the caption (empty means no caption is checked), the
    // tooltip, and whether the control is enabled when the window first opens; Next, Previous and
    // Stop start disabled.
    void theControlsCarryTheirCaptionsAndHints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("fields") << "CB_Fields" << QString() << "Select Which Fields Should Be Searched"
                                << true;
        QTest::newRow("multiline") << "CHK_SkipMultiline"
                                   << "Don't Search Multiline Fields"
                                   << "Search is Faster if Checked" << true;
        QTest::newRow("non-stop") << "CHK_NonStop"
                                  << "Non-Stop Search Mode"
                                  << "Search Through Entire Database In One Pass" << true;
        QTest::newRow("start from") << "RG_StartFrom"
                                    << "Start From"
                                    << "Determines Search Direction" << true;
        QTest::newRow("beginning") << "RB_Beginning"
                                   << "Beginning"
                                   << "Determines Search Direction" << true;
        QTest::newRow("end") << "RB_End"
                             << "End"
                             << "Determines Search Direction" << true;
        QTest::newRow("text") << "CB_Text" << QString() << "Enter Text You Want To Search For" << true;
        QTest::newRow("find") << "B_Find"
                              << "&Find"
                              << "Start Search From Beginning or End of File" << true;
        QTest::newRow("next") << "B_FindNext"
                              << "Find &Next"
                              << "Find Next Record" << false;
        QTest::newRow("previous") << "B_FindPrevious"
                                  << "Find &Previous"
                                  << "Find Previous Record" << false;
        QTest::newRow("stop") << "B_Stop"
                              << "&Stop"
                              << "Stop Searching" << false;
        QTest::newRow("close") << "B_Close"
                               << "&Close"
                               << "Close Search Window" << true;
        QTest::newRow("help") << "B_Help"
                              << "&Help"
                              << "Display Help Window" << true;
        QTest::newRow("fields label") << "L_Fields"
                                      << "Fields To Be Searched:" << QString() << true;
        QTest::newRow("text label") << "L_Text"
                                    << "Text To Search For:" << QString() << true;
        QTest::newRow("record label") << "L_CurrentRecord"
                                      << "Current Record:" << QString() << true;
    }
    // Besides its row, every control must have a non-empty accessible name, and the window must
    // stay on top without being modal so the book can still be used.
    void theControlsCarryTheirCaptionsAndHints() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        open({{QStringLiteral("Alpha"), {}, {}}});
        showDialog();
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Search"));
        QVERIFY(m_dlg->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!m_dlg->isModal());
        QWidget *w = m_dlg->findChild<QWidget *>(name);
        QVERIFY(w);
        QVERIFY(!w->accessibleName().isEmpty());
        QCOMPARE(w->toolTip(), hint);
        QCOMPARE(w->isEnabled(), enabled);
        // The caption is read according to the widget kind: a button's text, a label's text, or a
        // group box's title.
        if (!caption.isEmpty()) {
            QString text;
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text();
            else if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                text = g->title();
            QCOMPARE(text, caption);
        }
    }

    // The list starts with "ALL FIELDS" and holds every field except exactly two: the count is 1 +
    // kFieldCount - 2, and each entry's data is a field number whose kind is not Picture.
    void theFieldListOffersEveryFieldButThePictures() {
        open({{QStringLiteral("Alpha"), {}, {}}});
        showDialog();
        QComboBox *fields = child<QComboBox>("CB_Fields");
        QCOMPARE(fields->itemText(0), QStringLiteral("ALL FIELDS"));
        QCOMPARE(fields->count(), 1 + store::kFieldCount - 2);
        QCOMPARE(fields->itemText(1), m_schema.captions.at(0));
        for (int i = 1; i < fields->count(); ++i)
            QVERIFY(store::recordField(fields->itemData(i).toInt()).kind != store::FieldKind::Picture);
    }

    // Choosing a single field disables the multiline box and clears it, and the cleared state is
    // written to findSettings; going back to ALL FIELDS enables the box again without checking it.
    void oneFieldUnchecksTheMultilineBox() {
        open({{QStringLiteral("Alpha"), {}, {}}});
        showDialog();
        QComboBox *fields = child<QComboBox>("CB_Fields");
        QCheckBox *skip = child<QCheckBox>("CHK_SkipMultiline");
        skip->setChecked(true);
        QVERIFY(findSettings().skipMultiline);
        fields->setCurrentIndex(3);
        QVERIFY(!skip->isEnabled());
        QVERIFY(!skip->isChecked());
        QVERIFY(!findSettings().skipMultiline); // the remembered state follows the unchecking
        fields->setCurrentIndex(0);
        QVERIFY(skip->isEnabled());
        QVERIFY(!skip->isChecked());
    }

    // Non-stop forces the search to start from the Beginning and locks the direction group;
    // unchecking it unlocks the group again.
    void nonStopModeFixesTheDirection() {
        open({{QStringLiteral("Alpha"), {}, {}}});
        showDialog();
        child<QRadioButton>("RB_End")->setChecked(true);
        QCheckBox *nonStop = child<QCheckBox>("CHK_NonStop");
        QVERIFY(!nonStop->isChecked());
        nonStop->setChecked(true);
        QVERIFY(child<QRadioButton>("RB_Beginning")->isChecked());
        QVERIFY(!child<QGroupBox>("RG_StartFrom")->isEnabled());
        nonStop->setChecked(false);
        QVERIFY(child<QGroupBox>("RG_StartFrom")->isEnabled());
    }

    // Anvil has "Forge" in its producer, Brush has "forge" on the second line of a note, and
    // Chisel has neither, so a lower-case search must also match the capital F.
    void findShowsTheRecordsFoundOnTheBook() {
        open({{QStringLiteral("Anvil"), QStringLiteral("Forge"), {}},
              {QStringLiteral("Brush"), {}, QStringLiteral("Soft bristles\r\nfor the forge")},
              {QStringLiteral("Chisel"), {}, {}}});
        showDialog();
        type(QStringLiteral("forge"));
        QTest::mouseClick(child<QPushButton>("B_Find"), Qt::LeftButton);
        // The search disables the book, enables it again, then shows record index 0 matched in
        // field 2, the producer.
        QCOMPARE(m_log, (QStringList{QStringLiteral("disable"), QStringLiteral("enable"),
                                     QStringLiteral("found 0 2")}));
        QCOMPARE(shownName(), QStringLiteral("Anvil"));
        QCOMPARE(m_right->highlightedField(), 2);
        QCOMPARE(child<QLabel>("L_Position")->text(), QStringLiteral("1"));
        QVERIFY(child<QPushButton>("B_FindNext")->isEnabled());
        // Previous stays disabled on the first match, and Stop is enabled only during a non-stop
        // pass.
        QVERIFY(!child<QPushButton>("B_FindPrevious")->isEnabled());
        QVERIFY(!child<QPushButton>("B_Stop")->isEnabled());
        QVERIFY(m_window->isEnabled());

        // On into the notes of the next record: the text is selected there.
        QTest::mouseClick(child<QPushButton>("B_FindNext"), Qt::LeftButton);
        QCOMPARE(shownName(), QStringLiteral("Brush"));
        QCOMPARE(m_right->highlightedField(), 22);
        auto *notes = qobject_cast<QPlainTextEdit *>(m_right->editor(22));
        QVERIFY(notes);
        QCOMPARE(notes->textCursor().selectedText(), QStringLiteral("forge"));
        QVERIFY(child<QPushButton>("B_FindPrevious")->isEnabled());

        // A third step finds nothing more: the prompt says so, Next turns off, Previous stays
        // available, and the position label is cleared.
        QTest::mouseClick(child<QPushButton>("B_FindNext"), Qt::LeftButton);
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Text Not Found!")});
        QVERIFY(!child<QPushButton>("B_FindNext")->isEnabled());
        QVERIFY(child<QPushButton>("B_FindPrevious")->isEnabled());
        QCOMPARE(child<QLabel>("L_Position")->text(), QString());

        // Another text: the steps go until the next Find.
        type(QStringLiteral("chisel"));
        QVERIFY(!child<QPushButton>("B_FindPrevious")->isEnabled());
        QCOMPARE(findSettings().history, QStringList{QStringLiteral("forge")});
    }

    // The rows sort into the A, K and L letters; starting from the End, the search finds Lime
    // first at "L 1", and Previous skips Kiwi to reach Apple, with the left page's letter
    // following each time.
    void findFromTheEndAcrossLetters() {
        open({{QStringLiteral("Apple xq"), {}, {}},
              {QStringLiteral("Kiwi"), {}, {}},
              {QStringLiteral("Lime xq"), {}, {}}},
             true);
        showDialog();
        child<QRadioButton>("RB_End")->setChecked(true);
        type(QStringLiteral("XQ"));
        child<QPushButton>("B_Find")->click();
        QCOMPARE(shownName(), QStringLiteral("Lime xq"));
        QCOMPARE(m_left->page().currentLetter, 'L');
        QCOMPARE(child<QLabel>("L_Position")->text(), QStringLiteral("L 1"));
        child<QPushButton>("B_FindPrevious")->click();
        QCOMPARE(shownName(), QStringLiteral("Apple xq"));
        QCOMPARE(m_left->page().currentLetter, 'A');
    }

    // With no text the window only prompts: no hook is called, so the log stays empty, and nothing
    // enters the history.
    void anEmptyTextAsksForOne() {
        open({{QStringLiteral("Alpha"), {}, {}}});
        showDialog();
        type(QString());
        child<QPushButton>("B_Find")->click();
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("You have to enter Text!")});
        QVERIFY(m_log.isEmpty());
        QVERIFY(findSettings().history.isEmpty());
    }

    // Anvil (producer) and Chisel (notes) match, so the pass reports 2 and leaves the index
    // filtered to records 1 and 3, with Brush hidden.
    void nonStopShowsTheFoundRecordsFiltered() {
        open({{QStringLiteral("Anvil"), QStringLiteral("Forge"), {}},
              {QStringLiteral("Brush"), {}, {}},
              {QStringLiteral("Chisel"), {}, QStringLiteral("forge it")}});
        showDialog();
        child<QCheckBox>("CHK_NonStop")->setChecked(true);
        type(QStringLiteral("forge"));
        child<QPushButton>("B_Find")->click();
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{FindEngine::recordsFoundMessage(2)});
        QCOMPARE(m_book.index().filterState, FilterState::Normal);
        QCOMPARE(m_left->page().recordCount(), 2);
        QCOMPARE(m_left->shownLines().at(0).recordNumber, 1u);
        QCOMPARE(m_left->shownLines().at(1).recordNumber, 3u);
        // The book has its table back: the first found record is on the right page, editable.
        QVERIFY(m_right->page().editTableOpen());
        QCOMPARE(shownName(), QStringLiteral("Anvil"));
        QVERIFY(m_window->isEnabled());
        QVERIFY(!child<QPushButton>("B_FindNext")->isEnabled());
    }

    // Forty rows all match "xq"; the two-digit zero padding keeps the name sort in numeric order.
    void stopEndsANonStopSearch() {
        QList<Row> rows;
        for (int i = 0; i < 40; ++i)
            rows.append({QStringLiteral("Item %1 xq").arg(i, 2, 10, QLatin1Char('0')), {}, {}});
        open(rows);
        showDialog();
        // An interval of 1 makes the engine report progress often enough to reach the fifth call,
        // where Stop is pressed.
        m_dlg->engine().progressInterval = 1;
        int seen = 0;
        bool othersDisabled = true;
        // The window's own progress, looked at on its way.
        const auto windowProgress = m_dlg->engine().progress;
        // The wrapper counts calls, checks that every other control is disabled during the pass,
        // clicks Stop on the fifth call, and returns the window's own answer, so the stop still
        // takes effect through the window.
        m_dlg->engine().progress = [&, windowProgress](int64_t done, int64_t total) {
            ++seen;
            for (const char *name : {"CB_Fields", "CHK_NonStop", "CB_Text", "B_Find", "B_Close", "B_Help"})
                othersDisabled = othersDisabled && !child<QWidget>(name)->isEnabled();
            QPushButton *stop = child<QPushButton>("B_Stop");
            if (seen == 5 && stop->isEnabled())
                QTest::mouseClick(stop, Qt::LeftButton);
            return windowProgress(done, total);
        };
        child<QCheckBox>("CHK_NonStop")->setChecked(true);
        type(QStringLiteral("xq"));
        child<QPushButton>("B_Find")->click();
        // After the stop: no prompt, the index back to all records, nothing counted as found, Stop
        // off and Find on again.
        QVERIFY(seen >= 5);
        QVERIFY(othersDisabled);
        QVERIFY(m_book.prompt().shown.isEmpty());
        QCOMPARE(m_book.index().filterState, FilterState::AllRecords);
        QCOMPARE(m_dlg->engine().foundCount(), 0);
        QVERIFY(!child<QPushButton>("B_Stop")->isEnabled());
        QVERIFY(child<QPushButton>("B_Find")->isEnabled());
        // Marks were written for the records done before the stop, not for the rest.
        dbase::DbfTable t;
        t.setFolder(m_book.data().folder());
        t.setFileName(m_book.data().fileName());
        t.open();
        int marked = 0;
        for (t.first(); !t.eof(); t.next())
            marked += t.asString(kFilterMarkColumn) == QLatin1String("2");
        QVERIFY(marked > 0);
        QVERIFY(marked < 40);
    }

    // Two Finds put "first" and then "second" into the history; the fields, the direction and
    // non-stop are then changed before the window closes.
    void theWindowRemembersItsStateUntilTheProgramEnds() {
        open({{QStringLiteral("Alpha"), {}, {}}});
        showDialog();
        type(QStringLiteral("first"));
        child<QPushButton>("B_Find")->click();
        type(QStringLiteral("second"));
        child<QPushButton>("B_Find")->click();
        child<QComboBox>("CB_Fields")->setCurrentIndex(2);
        child<QRadioButton>("RB_End")->setChecked(true);
        child<QCheckBox>("CHK_NonStop")->setChecked(true); // not remembered; sets Beginning
        child<QRadioButton>("RB_End")->setChecked(true);
        QTest::mouseClick(child<QPushButton>("B_Close"), Qt::LeftButton);
        // Polls until the closed dialog has been deleted and its QPointer reads null.
        QTRY_VERIFY(!m_dlg);

        // The reopened window shows the newest text first with both texts in its list, keeps the
        // field and End direction, drops non-stop, and has no steps to take.
        showDialog();
        QCOMPARE(child<QComboBox>("CB_Text")->currentText(), QStringLiteral("second"));
        QCOMPARE(child<QComboBox>("CB_Text")->count(), 2);
        QCOMPARE(child<QComboBox>("CB_Text")->itemText(0), QStringLiteral("second"));
        QCOMPARE(child<QComboBox>("CB_Fields")->currentIndex(), 2);
        QVERIFY(child<QRadioButton>("RB_End")->isChecked());
        QVERIFY(!child<QCheckBox>("CHK_NonStop")->isChecked());
        QVERIFY(!child<QPushButton>("B_FindNext")->isEnabled());
    }

    // Only one Search window exists: instance() returns it, and showing it again gives the same
    // object; Help passes topic 21 to the hook.
    void theFindCommandBringsTheOpenWindowForward() {
        open({{QStringLiteral("Alpha"), {}, {}}});
        FindDialog *first = showDialog();
        QCOMPARE(FindDialog::instance(), first);
        QCOMPARE(showDialog(), first);
        child<QPushButton>("B_Help")->click();
        QCOMPARE(m_log, QStringList{QStringLiteral("help 21")});
    }

    // Destroying the book window takes the dialog with it and clears instance().
    void theWindowGoesWithTheBook() {
        open({{QStringLiteral("Alpha"), {}, {}}});
        showDialog();
        QVERIFY(m_dlg);
        m_window.reset();
        QTRY_VERIFY(!m_dlg);
        QVERIFY(!FindDialog::instance());
    }

    // After a Find leaves Next enabled, switching the sort to Entry Order moves the table to its
    // IDX0 tag, and the dialog's steps are dropped.
    void aSortChangeTakesTheStepsAway() {
        open({{QStringLiteral("Alpha xq"), {}, {}}, {QStringLiteral("Beta xq"), {}, {}}});
        showDialog();
        type(QStringLiteral("xq"));
        child<QPushButton>("B_Find")->click();
        QVERIFY(child<QPushButton>("B_FindNext")->isEnabled());
        m_book.index().saveChoice();
        m_book.index().choice = SortIndex::Choice{}; // Entry Order, whose tag the table has
        m_left->applySortChoice();
        QCOMPARE(m_book.data().currentTag(), QStringLiteral("IDX0"));
        QVERIFY(!child<QPushButton>("B_FindNext")->isEnabled());
    }
};

// QTEST_MAIN creates a full application object, which the widgets in these tests need.
QTEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
