// The column header over the left page: its sections and their percentages, the file it is kept
// in, its menu, dragging and resizing, and the header templates.

#include "settings/headertemplatelist.h"
#include "settings/smallfiles.h"
#include "shell/ui/widgets/columnheader.h"
#include "support/menutest.h"
#include "support/scriptedprompt.h"
#include "support/ui/widgettest.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace gb;
using namespace gb::shell;
using test::describe;
using test::item;
using test::roleOf;
using test::shoot;
using test::split;
using test::submenu;

namespace {

// The fields the header offers: columns 2 to 7; the fourth is a memo, the fifth a picture.
const QStringList kCaptions = {QStringLiteral("Name"),  QStringLiteral("Producer"), QStringLiteral("Price"),
                               QStringLiteral("Notes"), QStringLiteral("Picture"),  QStringLiteral("Model")};
// Both lists use the column numbers from the comment above and are handed to setColumnKinds, which
// keeps Notes and Picture out of the Insert New Field submenu.
const QVector<int> kMemo = {5};
const QVector<int> kPictures = {6};

} // namespace

// All the slots share m_dir, a temporary folder for the header and template files they write.
class TestColumnHeader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Every file test writes under m_dir, so an unusable folder stops the run before any slot
    // starts.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void headerLoadsAndSaves() {
        ColumnHeader h;
        h.resize(400, 20);
        h.setFieldCaptions(kCaptions);
        // Loading a file that does not exist returns false and fills in two default sections;
        // their percentages come from the 400-pixel width: 180 gives 45 and 120 gives 30.
        QVERIFY(!h.load(m_dir.filePath(QStringLiteral("missing.dat"))));
        QCOMPARE(h.count(), 2);
        // Without a file: the name and the producer, wide enough to read on a new installation.
        QCOMPARE(h.sections()[0], (ColumnHeader::Section{QStringLiteral("Name"), 180, 45, 0}));
        QCOMPARE(h.sections()[1], (ColumnHeader::Section{QStringLiteral("Producer"), 120, 30, 1}));

        // The percentages given here are 0 and come back recomputed after the load: 120 / 400 = 30
        // and 80 / 400 = 20. Field 9 has no caption in kCaptions, so it is loaded as -1 and its
        // caption "Unknown" is kept.
        h.setSections({{QStringLiteral("Model"), 120, 0, 5}, {QStringLiteral("Unknown"), 80, 0, 9}});
        const QString path = m_dir.filePath(QStringLiteral("header.dat"));
        QVERIFY(h.save(path));
        ColumnHeader again;
        again.resize(400, 20);
        again.setFieldCaptions(kCaptions);
        QVERIFY(again.load(path));
        QCOMPARE(again.sections()[0], (ColumnHeader::Section{QStringLiteral("Model"), 120, 30, 5}));
        QCOMPARE(again.sections()[1], (ColumnHeader::Section{QStringLiteral("Unknown"), 80, 20, -1}));

        // Captions change (the user renamed field 6): applied by field number.
        QStringList renamed = kCaptions;
        renamed[5] = QStringLiteral("Model / Version");
        again.setFieldCaptions(renamed);
        // applyCaptions replaces each caption through its field number and leaves widths alone; a
        // section whose field is -1 keeps its caption.
        again.applyCaptions();
        QCOMPARE(again.sections()[0].caption, QStringLiteral("Model / Version"));
        QCOMPARE(again.sections()[0].width, 120);
        QCOMPARE(again.sections()[1].caption, QStringLiteral("Unknown"));
        again.setSections({{QStringLiteral("Price"), 10, 0, -1}});
        // linkCaptions works the other way round: it finds the field by caption, and "Price" is at
        // index 2 of kCaptions.
        again.linkCaptions();
        QCOMPARE(again.sections()[0].field, 2);
    }

    // Each percentage is width * 100 / header width, rounded to the nearest whole number.
    void headerPercentages() {
        ColumnHeader h;
        h.resize(400, 20);
        h.setSections({{QStringLiteral("a"), 100, 0, 0},
                       {QStringLiteral("b"), 150, 0, 1},
                       {QStringLiteral("c"), 0, 0, 2}});
        QCOMPARE(h.sections()[0].percent, 25);
        QCOMPARE(h.sections()[1].percent, 38); // 37.5 rounded
        QCOMPARE(h.sections()[2].percent, 0);
        // At a header width of 0 the percentages become 0 rather than being divided by zero.
        h.resize(0, 20);
        h.recomputePercentages();
        QCOMPARE(h.sections()[0].percent, 0); // no width: 0
    }

    // In each row the new field's width comes from the space left over when possible: 400 - 150 =
    // 250, or 154 - 150 = 4. Otherwise the width comes out of an earlier section: 301 splits into
    // 151 and 150, and in {280, 10, 10} the two narrow sections are passed over while 280 is
    // halved to 140 and the new field takes 140.
    void headerInsert_data() {
        QTest::addColumn<int>("headerWidth");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("room to spare") << 400 << QList<int>{50, 100} << QList<int>{50, 100, 250};
        QTest::newRow("just enough") << 154 << QList<int>{50, 100} << QList<int>{50, 100, 4};
        QTest::newRow("full: the one before gives half")
            << 300 << QList<int>{100, 200} << QList<int>{100, 100, 100};
        QTest::newRow("3 pixels left") << 303 << QList<int>{100, 200} << QList<int>{100, 100, 103};
        QTest::newRow("overflow paid by the one before")
            << 300 << QList<int>{100, 230} << QList<int>{100, 100, 100};
        QTest::newRow("narrow ones are skipped")
            << 300 << QList<int>{280, 10, 10} << QList<int>{140, 10, 10, 140};
        QTest::newRow("the one before has no width") << 300 << QList<int>{300, 0} << QList<int>{300, 0, 0};
        QTest::newRow("odd width halved") << 301 << QList<int>{301} << QList<int>{151, 150};
    }
    void headerInsert() {
        QFETCH(int, headerWidth);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        ColumnHeader h;
        h.resize(headerWidth, 20);
        h.setFieldCaptions(kCaptions);
        QList<ColumnHeader::Section> sections;
        // Section i uses caption i and field i, so the next unused caption is
        // kCaptions[before.size()], the one the Insert submenu is expected to offer.
        for (int i = 0; i < before.size(); ++i)
            sections << ColumnHeader::Section{kCaptions[i], before[i], 0, i};
        h.setSections(sections);
        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        QMenu *m = h.buildMenu();
        const QString next = kCaptions[before.size()];
        item(submenu(m, QStringLiteral("&Insert New Field")), next)->trigger();
        QCOMPARE(changed.size(), 1);
        QList<int> widths;
        for (const ColumnHeader::Section &s : h.sections())
            widths << s.width;
        QCOMPARE(widths, after);
        QCOMPARE(h.sections().last().caption, next);
        QCOMPARE(h.sections().last().field, int(before.size()));
        // The new section's percentage is rounded like the others, for example 250 of 400 is 62.5,
        // which gives 63.
        QCOMPARE(h.sections().last().percent, int(std::lround(after.last() * 100.0 / headerWidth)));
    }

    void headerMenu() {
        ColumnHeader h;
        h.resize(400, 20);
        h.setFieldCaptions(kCaptions);
        // With Name and Price already shown, and Notes and Picture marked as memo and picture,
        // Producer and Model are the only fields left to insert.
        h.setColumnKinds(kMemo, kPictures);
        h.setSections({{QStringLiteral("Price"), 100, 0, 2}, {QStringLiteral("Name"), 100, 0, 0}});
        QMenu *m = h.buildMenu();
        QCOMPARE(describe(m),
                 split("&Insert New Field>,&Remove Field>,|,&Load From Template>-,&Save As Template,"
                       "&Delete Template>-,|,&Help-"));
        QCOMPARE(describe(submenu(m, QStringLiteral("&Insert New Field"))), split("Producer,Model"));
        m->adjustSize();
        shoot(*m, QStringLiteral("headermenu"));
        QCOMPARE(describe(submenu(m, QStringLiteral("&Remove Field"))), split("Price,Name"));

        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        item(submenu(m, QStringLiteral("&Remove Field")), QStringLiteral("Price"))->trigger();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.sections()[0].caption, QStringLiteral("Name"));
        // Name keeps its width of 100 after Price is removed, so it becomes 25 percent of 400.
        QCOMPARE(h.sections()[0].percent, 25);
        m = h.buildMenu();
        // The Remove Field entry changes to "&Remove Field>-" while only one section is left.
        QCOMPARE(describe(m).value(1), QStringLiteral("&Remove Field>-")); // never the last one
        // Calling removeSection directly on the last section is refused too, so the count stays at
        // 1.
        h.removeSection(0);
        QCOMPARE(h.count(), 1);

        // Without a template list, choosing a template name only emits templateLoadChosen with
        // that name, and saving asks for a name and emits templateSaveChosen with the answer.
        h.setHeaderTemplates({QStringLiteral("Short")});
        m = h.buildMenu();
        QCOMPARE(describe(m).value(3), QStringLiteral("&Load From Template>"));
        QSignalSpy load(&h, &ColumnHeader::templateLoadChosen);
        QSignalSpy save(&h, &ColumnHeader::templateSaveChosen);
        item(submenu(m, QStringLiteral("&Load From Template")), QStringLiteral("Short"))->trigger();
        QCOMPARE(load.value(0).value(0).toString(), QStringLiteral("Short"));
        // prompt.texts holds the answer given to the name prompt, and prompt.shown records the
        // caption and text of each prompt shown.
        test::ScriptedPrompt prompt;
        prompt.texts << QStringLiteral("Wide");
        item(m, QStringLiteral("&Save As Template"))->trigger();
        QCOMPARE(prompt.shown.value(0).caption, QStringLiteral("Save Header As Template"));
        QCOMPARE(prompt.shown.value(0).text, QStringLiteral("Template Name:"));
        QCOMPARE(save.value(0).value(0).toString(), QStringLiteral("Wide"));
    }

    void headerDrag_data() {
        QTest::addColumn<int>("from"); // x pressed
        QTest::addColumn<int>("to");   // x released
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("changes");
        // sections a 0..99, b 100..199, c 200..299
        QTest::newRow("a onto c") << 50 << 250 << "bca" << 1;
        QTest::newRow("a onto b") << 50 << 150 << "bac" << 1;
        QTest::newRow("c onto a") << 250 << 20 << "cab" << 1;
        QTest::newRow("b onto the border of a") << 150 << 100 << "bac" << 1;
        QTest::newRow("within a section") << 50 << 90 << "abc" << 0;
        QTest::newRow("b less than a section right") << 150 << 195 << "abc" << 0;
        QTest::newRow("past the last section") << 50 << 350 << "bca" << 1;
        // x 97 is close enough to the divider at 100 to start a resize of a; the order stays the
        // same, but the resize still counts as one change.
        QTest::newRow("near a border: a resize, not a drag") << 97 << 250 << "abc" << 1;
    }
    void headerDrag() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        QFETCH(int, changes);
        ColumnHeader h;
        h.resize(400, 20);
        h.setSections({{QStringLiteral("a"), 100, 0, 0},
                       {QStringLiteral("b"), 100, 0, 1},
                       {QStringLiteral("c"), 100, 0, 2}});
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(from, 10));
        // The move to the midpoint comes first, so the header sees motion with the button held
        // before the final move and the release.
        QTest::mouseMove(&h, QPoint((from + to) / 2, 10));
        QTest::mouseMove(&h, QPoint(to, 10));
        QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(to, 10));
        QString got;
        for (const ColumnHeader::Section &s : h.sections())
            got += s.caption;
        QCOMPARE(got, order);
        QCOMPARE(changed.size(), changes);
    }

    void headerResize() {
        ColumnHeader h;
        h.resize(400, 20);
        h.setSections({{QStringLiteral("a"), 100, 0, 0}, {QStringLiteral("b"), 100, 0, 1}});
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        // The width moves by as much as the mouse does between press and release: 100 + (161 -
        // 101) = 160, which is 40 percent of 400. The move to 150 along the way does not set the
        // final width.
        QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(101, 10)); // on the divider of a
        QTest::mouseMove(&h, QPoint(150, 10));
        QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(161, 10));
        QCOMPARE(h.sections()[0].width, 160);
        QCOMPARE(h.sections()[0].percent, 40);
        QCOMPARE(changed.size(), 1);
        // The divider of a is now at 160; dragging it to x 2 would make the width 2, which is
        // raised to the 4-pixel minimum.
        QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(160, 10));
        QTest::mouseMove(&h, QPoint(2, 10));
        QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(2, 10));
        QCOMPARE(h.sections()[0].width, 4); // no narrower than 4 pixels
        QCOMPARE(changed.size(), 2);
    }

    void headerDrawing() {
        ColumnHeader h;
        h.resize(420, 22);
        h.setFieldCaptions(kCaptions);
        h.setSections({{QStringLiteral("Name"), 160, 0, 0},
                       {QStringLiteral("Producer"), 120, 0, 1},
                       {QStringLiteral("Price"), 80, 0, 2}});
        QCOMPARE(roleOf(&h), QAccessible::ColumnHeader);
        // The accessible description joins the section captions in order, separated by ", ".
        QCOMPARE(h.accessibleDescription(), QStringLiteral("Name, Producer, Price"));
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        shoot(h, QStringLiteral("corvoheader"));
        // The mouse is still held for the shot taken mid-drag, and is released only afterwards.
        QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(50, 10));
        QTest::mouseMove(&h, QPoint(250, 10));
        shoot(h, QStringLiteral("corvoheader-dragging"));
        QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(250, 10));
    }

    void headerTemplatesThroughTheList() {
        const QString folder = m_dir.filePath(QStringLiteral("headertemplates"));
        QVERIFY(QDir().mkpath(folder));
        settings::HeaderTemplateList list(folder);
        ColumnHeader h;
        h.resize(400, 20);
        h.setFieldCaptions(kCaptions);
        h.setSections({{QStringLiteral("Name"), 120, 0, 0}, {QStringLiteral("Price"), 80, 0, 2}});
        h.setHeaderTemplates({QStringLiteral("ignored while a list is set")});
        // Once a HeaderTemplateList is set, the menu takes its template names from the list rather
        // than from setHeaderTemplates, which is why the Load submenu starts out empty.
        h.setTemplateList(&list);
        QCOMPARE(h.templateList(), &list);
        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        QSignalSpy requests(&h, &ColumnHeader::templateLoadChosen);
        test::ScriptedPrompt prompt;

        QMenu *m = h.buildMenu();
        QCOMPARE(describe(m).mid(3, 3), split("&Load From Template>-,&Save As Template,&Delete Template>-"));
        // The name is trimmed before it is saved, so "  Wide " is stored as "Wide". The first
        // template is written to tml1.hdr in the folder, and the list records h as its header.
        prompt.texts << QStringLiteral("  Wide ");
        item(m, QStringLiteral("&Save As Template"))->trigger();
        QCOMPARE(list.names(), QStringList{QStringLiteral("Wide")});
        QCOMPARE(list.header(), &h);
        QList<settings::HeaderColumn> columns;
        QVERIFY(settings::loadHeaderColumns(folder + QStringLiteral("/tml1.hdr"), columns));
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns[0].caption, QStringLiteral("Name"));
        QCOMPARE(columns[0].width, 120);

        // The same name again is refused.
        prompt.texts << QStringLiteral("Wide");
        item(m, QStringLiteral("&Save As Template"))->trigger();
        // A name that is already in the list brings up an error prompt, and the list keeps its
        // single entry.
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Duplicate name - Template Not Saved!"));
        QCOMPARE(prompt.shown.last().icon, Prompt::Icon::Error);
        QCOMPARE(list.count(), 1);

        // Loading puts the columns back and tells the owner.
        h.setSections({{QStringLiteral("Model"), 300, 0, 5}});
        m = h.buildMenu();
        QCOMPARE(describe(submenu(m, QStringLiteral("&Load From Template"))), split("Wide"));
        item(submenu(m, QStringLiteral("&Load From Template")), QStringLiteral("Wide"))->trigger();
        QCOMPARE(h.count(), 2);
        // Loading restores the saved widths and recomputes the percentages against 400 (120 gives
        // 30, 80 gives 20). With a list set, the load happens inside the header and no
        // templateLoadChosen request is emitted.
        QCOMPARE(h.sections()[0], (ColumnHeader::Section{QStringLiteral("Name"), 120, 30, 0}));
        QCOMPARE(h.sections()[1], (ColumnHeader::Section{QStringLiteral("Price"), 80, 20, 2}));
        QCOMPARE(changed.size(), 1);
        QVERIFY(requests.isEmpty());

        // A template whose file is gone: the message, and the header as the load left it.
        const int messages = int(prompt.shown.size());
        QVERIFY(QFile::remove(folder + QStringLiteral("/tml1.hdr")));
        item(submenu(m, QStringLiteral("&Load From Template")), QStringLiteral("Wide"))->trigger();
        QCOMPARE(prompt.shown.size(), messages + 1);
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Error Loading Template."));
        QCOMPARE(prompt.shown.last().icon, Prompt::Icon::Error);
        // A failed load leaves the header with no sections and still reports that as a change.
        QCOMPARE(h.count(), 0);
        QCOMPARE(changed.size(), 2);

        item(submenu(m, QStringLiteral("&Delete Template")), QStringLiteral("Wide"))->trigger();
        QCOMPARE(list.count(), 0);
        // With its only template deleted, the Load entry shows "&Load From Template>-", the form
        // it has when the list is empty.
        QCOMPARE(describe(h.buildMenu()).value(3), QStringLiteral("&Load From Template>-"));
    }
};

QTEST_MAIN(TestColumnHeader)
#include "tst_columnheader.moc"
