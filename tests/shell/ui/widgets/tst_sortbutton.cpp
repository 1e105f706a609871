// The sort strip over the left page: its three buttons, the sort and filter menus, the choices
// they make in the sort index and the filter templates.

#include "app/folders.h"
#include "settings/filtertemplatelist.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "support/menutest.h"
#include "support/scriptedprompt.h"
#include "support/ui/widgettest.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace gb;
using namespace gb::shell;
using Choice = store::SortIndex::Choice;
using test::describe;
using test::item;
using test::roleOf;
using test::shoot;
using test::split;
using test::submenu;

Q_DECLARE_METATYPE(Choice)

namespace {

// The fields the sort button offers: columns 2 to 7.
const QStringList kCaptions = {QStringLiteral("Name"),  QStringLiteral("Producer"), QStringLiteral("Price"),
                               QStringLiteral("Notes"), QStringLiteral("Picture"),  QStringLiteral("Model")};
// Column numbers as the index stores them: 0 is entry order, and 2 to 7 map onto kCaptions in
// order. No field here uses 1.
enum Column { EntryOrder = 0, Name = 2, Producer = 3, Price = 4, Notes = 5, Pic = 6, Model = 7 };
// These lists go to setColumnKinds as text, memo and picture columns. Notes and Picture are marked
// with "-" in every field list below; Price, in none of the lists, is the field the rows call
// numeric.
const QVector<int> kText = {Name, Producer, Model};
const QVector<int> kMemo = {Notes};
const QVector<int> kPictures = {Pic};

// Maps a column number onto its caption by subtracting 2. QStringList::value gives an empty string
// for a column outside 2 to 7.
QString labelFor(int column) {
    return kCaptions.value(column - 2);
}

} // namespace

class TestSortButton : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The sort button as the book sets it up: its labels follow the index's choice.
    struct SortFixture {
        // Members are built in declaration order, each on the one before: the database on the
        // folders and the index on the database. The button is tied to the index later, in the
        // constructor.
        app::Folders folders;
        store::Database db{folders};
        store::SortIndex index{db};
        SortButton button;
        // Sets the index's choice first, then gives the button the labels matching it, so the
        // menus start from a consistent state.
        explicit SortFixture(const Choice &c) {
            index.choice = c;
            button.setIndex(&index);
            button.setFieldCaptions(kCaptions);
            button.setColumnKinds(kText, kMemo, kPictures);
            // A secondary below 2, or equal to the primary, is labelled NONE. For example,
            // Choice{Name, 0, Name, 1} labels the second button NONE.
            const bool noSecondary = c.secondary < 2 || c.secondary == c.primary;
            button.setLabels(c.primary == 0 ? SortButton::kEntryOrder : labelFor(c.primary),
                             noSecondary ? SortButton::kNone : labelFor(c.secondary),
                             c.primaryDescending != 0, c.secondaryDescending != 0);
        }
    };

private Q_SLOTS:
    // The temporary folder later holds the template files written through the filter template
    // list.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sortButtonLooks() {
        SortButton s;
        // The default 300 x 20 strip splits into three buttons of 100; buttons are numbered from
        // 1.
        QCOMPARE(s.size(), QSize(300, 20));
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.button(1)->width(), 100);
        QCOMPARE(s.button(3)->geometry(), QRect(200, 0, 100, 20));
        // With 301 pixels the first two buttons keep 100 and the third takes the remaining 101.
        s.resize(301, 20);
        QCOMPARE(s.button(3)->width(), 101); // the third takes the rest
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(s.button(i)->focusPolicy(), Qt::NoFocus);
            QVERIFY(!s.button(i)->objectName().isEmpty());
            QVERIFY(!s.button(i)->accessibleName().isEmpty());
        }
        QCOMPARE(s.button(1)->text(), QStringLiteral("Entry Order"));
        QCOMPARE(s.button(2)->text(), QStringLiteral("NONE"));
        QCOMPARE(s.button(3)->text(), QStringLiteral("All Records"));
        s.setLabels(QStringLiteral("Name"), QStringLiteral("Price"), true, false);
        QCOMPARE(s.label1(), QStringLiteral("Name"));
        QCOMPARE(s.label2(), QStringLiteral("Price"));
        QVERIFY(s.isDown1() && !s.isDown2());
        QCOMPARE(s.button(1)->text(), QStringLiteral("Name"));
        // The third button's caption follows the filter state.
        s.setFilterState(store::FilterState::Reversed);
        QCOMPARE(s.button(3)->text(), QStringLiteral("Reversed Filter"));
        s.setHint1(QStringLiteral("Primary sort field"));
        QCOMPARE(s.button(1)->toolTip(), QStringLiteral("Primary sort field"));
        QCOMPARE(roleOf(&s), QAccessible::Grouping);

        QSignalSpy click(&s, &SortButton::buttonClicked);
        QSignalSpy filter(&s, &SortButton::filterButtonClicked);
        // Button 2 reports its number through buttonClicked, while button 3 only emits
        // filterButtonClicked, so each spy holds one call after both clicks.
        s.button(2)->click();
        s.button(3)->click();
        QCOMPARE(click.size(), 1);
        QCOMPARE(click[0][0].toInt(), 2);
        QCOMPARE(filter.size(), 1);
        QSignalSpy quick(&s, &SortButton::quickFilterLoaded);
        // A Control-click on the third button emits quickFilterLoaded in place of
        // filterButtonClicked, whose count stays at 1.
        QTest::mouseClick(s.button(3), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(quick.size(), 1);
        QCOMPARE(filter.size(), 1);
        s.resize(420, 20);
        shoot(s, QStringLiteral("sortbutton"));
    }

    // Each row gives a Choice as primary, primary descending, secondary and secondary descending,
    // then the expected descriptions of the two menus and their submenus. A "*" follows the item
    // that matches the choice.
    void sortMenus_data() {
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QStringList>("primaryFields");
        QTest::addColumn<QStringList>("primaryDirection");
        QTest::addColumn<QStringList>("menu2");
        QTest::addColumn<QStringList>("secondaryFields");
        QTest::addColumn<QStringList>("secondaryDirection");
        // The second menu's description with neither submenu marked, shared by the rows that have
        // a real secondary.
        const char *menu2Enabled = "&Secondary Sort Field>,Sort &Direction>,|,&Help";
        // With entry order as primary, both secondary submenus are marked "-", and the secondary
        // list checks NONE.
        QTest::newRow("entry order") << Choice{0, 0, 0, 0}
                                     << split("Entry Order*,Name,Producer,Price,Notes-,Picture-,Model")
                                     << split("Ascending*,Descending")
                                     << split("&Secondary Sort Field>-,Sort &Direction>-,|,&Help")
                                     << split("NONE*,Name,Producer,Price,Notes-,Picture-,Model")
                                     << split("Ascending*,Descending");
        // With no secondary, only the secondary direction submenu is marked "-". The primary
        // field, Price, is marked "-" in the secondary list.
        QTest::newRow("numeric primary, no secondary")
            << Choice{Price, 1, 0, 0} << split("Entry Order,Name,Producer,Price*,Notes-,Picture-,Model")
            << split("Ascending,Descending*") << split("&Secondary Sort Field>,Sort &Direction>-,|,&Help")
            << split("NONE*,Name,Producer,Price-,Notes-,Picture-,Model") << split("Ascending*,Descending");
        // An equal secondary shows as NONE, as in the fixture. The index still keeps
        // secondaryDescending at 1, which leaves Descending checked.
        QTest::newRow("secondary equal to primary is none")
            << Choice{Name, 0, Name, 1} << split("Entry Order,Name*,Producer,Price,Notes-,Picture-,Model")
            << split("Ascending*,Descending") << split("&Secondary Sort Field>,Sort &Direction>-,|,&Help")
            << split("NONE*,Name-,Producer,Price,Notes-,Picture-,Model") << split("Ascending,Descending*");
        QTest::newRow("text, numeric")
            << Choice{Name, 0, Price, 1} << split("Entry Order,Name*,Producer,Price,Notes-,Picture-,Model")
            << split("Ascending*,Descending") << split(menu2Enabled)
            << split("NONE,Name-,Producer,Price*,Notes-,Picture-,Model") << split("Ascending,Descending*");
        // When primary and secondary are both text, the secondary direction opposite to the
        // primary's is marked "-": here Ascending, since the primary is descending.
        QTest::newRow("both text, descending")
            << Choice{Name, 1, Model, 1} << split("Entry Order,Name*,Producer,Price,Notes-,Picture-,Model")
            << split("Ascending,Descending*") << split(menu2Enabled)
            << split("NONE,Name-,Producer,Price,Notes-,Picture-,Model*") << split("Ascending-,Descending*");
        // The mirror case: with both fields ascending, Descending is the direction marked "-".
        QTest::newRow("both text, ascending")
            << Choice{Producer, 0, Name, 0} << split("Entry Order,Name,Producer*,Price,Notes-,Picture-,Model")
            << split("Ascending*,Descending") << split(menu2Enabled)
            << split("NONE,Name*,Producer-,Price,Notes-,Picture-,Model") << split("Ascending*,Descending-");
    }
    void sortMenus() {
        QFETCH(Choice, choice);
        QFETCH(QStringList, primaryFields);
        QFETCH(QStringList, primaryDirection);
        QFETCH(QStringList, menu2);
        QFETCH(QStringList, secondaryFields);
        QFETCH(QStringList, secondaryDirection);
        SortFixture f(choice);
        // The direction submenu is named "&Sort Direction" in the first menu and "Sort &Direction"
        // in the second, and submenu looks each one up by that exact text.
        QMenu *m1 = f.button.buildSortMenu1();
        QCOMPARE(describe(m1), split("&Primary Sort Field>,&Sort Direction>,|,&Help"));
        QCOMPARE(describe(submenu(m1, QStringLiteral("&Primary Sort Field"))), primaryFields);
        QCOMPARE(describe(submenu(m1, QStringLiteral("&Sort Direction"))), primaryDirection);
        QMenu *m2 = f.button.buildSortMenu2();
        QCOMPARE(describe(m2), menu2);
        QCOMPARE(describe(submenu(m2, QStringLiteral("&Secondary Sort Field"))), secondaryFields);
        QCOMPARE(describe(submenu(m2, QStringLiteral("Sort &Direction"))), secondaryDirection);
        // Built again, the menus are the same.
        f.button.buildSortMenu2();
        QCOMPARE(describe(f.button.buildSortMenu2()), menu2);
        if (QByteArray(QTest::currentDataTag()) == "both text, descending") {
            QMenu *direction = submenu(m2, QStringLiteral("Sort &Direction"));
            direction->adjustSize();
            shoot(*direction, QStringLiteral("sortmenu2-direction"));
            QMenu *fields = submenu(m1, QStringLiteral("&Primary Sort Field"));
            fields->adjustSize();
            shoot(*fields, QStringLiteral("sortmenu1-fields"));
            m2->adjustSize();
            shoot(*m2, QStringLiteral("sortmenu2"));
        }
        // After one build of the first menu and three of the second, the QMenu children number one
        // set, so each build replaces the previous submenus instead of adding to them.
        QCOMPARE(f.button.findChildren<QMenu *>().size(), 3 + 2 + 2); // the old submenus are gone
    }

    // Each row starts from a choice and triggers one item of one submenu. It then gives the
    // resulting choice and the one signal expected: sortBy, sort1 or sort2 for sortFieldChosen,
    // primaryMenuChosen and secondaryMenuChosen.
    void sortChoices_data() {
        QTest::addColumn<Choice>("before");
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Choice>("after");
        QTest::addColumn<QString>("signal"); // "" for none
        const QString p = QStringLiteral("&Primary Sort Field"), pd = QStringLiteral("&Sort Direction");
        const QString s = QStringLiteral("&Secondary Sort Field"), sd = QStringLiteral("Sort &Direction");
        // Entry order clears both fields but keeps both direction flags, giving {0, 1, 0, 1}.
        QTest::newRow("entry order clears both")
            << Choice{Producer, 1, Model, 1} << 1 << p << "Entry Order" << Choice{0, 1, 0, 1} << "sortBy";
        QTest::newRow("the checked field does nothing")
            << Choice{Name, 0, Price, 0} << 1 << p << "Name" << Choice{Name, 0, Price, 0} << "";
        QTest::newRow("numeric primary")
            << Choice{Name, 0, Producer, 1} << 1 << p << "Price" << Choice{Price, 0, Producer, 1} << "sortBy";
        // Choosing the current secondary as primary moves it up and clears the secondary field to
        // 0, while its direction flag stays at 1.
        QTest::newRow("primary equal to secondary clears it")
            << Choice{Name, 0, Producer, 1} << 1 << p << "Producer" << Choice{Producer, 0, 0, 1} << "sortBy";
        // Model and the secondary Producer are both text, so the secondary direction is set to the
        // primary's descending flag of 1.
        QTest::newRow("text primary over text secondary: directions follow")
            << Choice{Price, 1, Producer, 0} << 1 << p << "Model" << Choice{Model, 1, Producer, 1}
            << "sortBy";
        QTest::newRow("secondary text under text primary follows it")
            << Choice{Name, 1, 0, 0} << 2 << s << "Producer" << Choice{Name, 1, Producer, 1} << "sortBy";
        // A numeric secondary keeps its own ascending flag under a descending primary.
        QTest::newRow("secondary numeric keeps its direction")
            << Choice{Name, 1, 0, 0} << 2 << s << "Price" << Choice{Name, 1, Price, 0} << "sortBy";
        QTest::newRow("secondary none")
            << Choice{Name, 0, Producer, 0} << 2 << s << "NONE" << Choice{Name, 0, 0, 0} << "sortBy";
        QTest::newRow("secondary none again does nothing")
            << Choice{Name, 0, 0, 0} << 2 << s << "NONE" << Choice{Name, 0, 0, 0} << "";
        QTest::newRow("secondary checked does nothing")
            << Choice{Name, 0, Producer, 0} << 2 << s << "Producer" << Choice{Name, 0, Producer, 0} << "";
        QTest::newRow("primary descending")
            << Choice{Price, 0, Name, 0} << 1 << pd << "Descending" << Choice{Price, 1, Name, 0} << "sort1";
        // With both fields text, turning the primary descending turns the secondary descending
        // too, so only primaryMenuChosen fires.
        QTest::newRow("primary descending, both text")
            << Choice{Name, 0, Model, 0} << 1 << pd << "Descending" << Choice{Name, 1, Model, 1} << "sort1";
        QTest::newRow("primary ascending again")
            << Choice{Price, 1, 0, 0} << 1 << pd << "Ascending" << Choice{Price, 0, 0, 0} << "sort1";
        QTest::newRow("primary direction checked does nothing")
            << Choice{Price, 1, 0, 0} << 1 << pd << "Descending" << Choice{Price, 1, 0, 0} << "";
        QTest::newRow("secondary descending")
            << Choice{Price, 0, Name, 0} << 2 << sd << "Descending" << Choice{Price, 0, Name, 1} << "sort2";
        // Entry order still accepts a primary direction.
        QTest::newRow("entry order primary descending")
            << Choice{0, 0, 0, 0} << 1 << pd << "Descending" << Choice{0, 1, 0, 0} << "sort1";
    }
    void sortChoices() {
        QFETCH(Choice, before);
        QFETCH(int, menu);
        QFETCH(QString, sub);
        QFETCH(QString, text);
        QFETCH(Choice, after);
        QFETCH(QString, signal);
        SortFixture f(before);
        // Column 99 is none of this button's fields, so a saved choice still equal to it shows
        // that nothing was saved.
        const Choice saved{99, 0, 0, 0};
        f.index.saved = saved;
        QSignalSpy sortBy(&f.button, &SortButton::sortFieldChosen);
        QSignalSpy sort1(&f.button, &SortButton::primaryMenuChosen);
        QSignalSpy sort2(&f.button, &SortButton::secondaryMenuChosen);
        QMenu *m = menu == 1 ? f.button.buildSortMenu1() : f.button.buildSortMenu2();
        QMenu *s = submenu(m, sub);
        QVERIFY(s);
        QAction *a = item(s, text);
        // The item must exist and be enabled, so no row picks an item marked "-".
        QVERIFY(a && a->isEnabled());
        a->trigger();
        QCOMPARE(f.index.choice, after);
        QCOMPARE(sortBy.size(), signal == QLatin1String("sortBy") ? 1 : 0);
        QCOMPARE(sort1.size(), signal == QLatin1String("sort1") ? 1 : 0);
        QCOMPARE(sort2.size(), signal == QLatin1String("sort2") ? 1 : 0);
        // The choice before the change is saved; nothing is saved when nothing changed.
        QCOMPARE(f.index.saved, signal.isEmpty() ? saved : before);
        // Only the two direction submenus hold check marks that exclude each other.
        if (sub == QStringLiteral("&Sort Direction") || sub == QStringLiteral("Sort &Direction")) {
            // The check marks moved to the chosen direction.
            QVERIFY(a->isChecked());
            for (QAction *other : s->actions())
                if (other != a)
                    QVERIFY(!other->isChecked());
        }
    }

    void filterMenu() {
        SortFixture f(Choice{Name, 0, 0, 0});
        // With no templates, the current state, All Records, is marked "-", and so are the load
        // and delete submenus.
        QMenu *m = f.button.buildFilterMenu();
        QCOMPARE(describe(m), split("All Records-,Normal Filter,Reversed Filter,|,&Load From Template>-,"
                                    "&Save As Template,&Delete Template>-,|,&Help"));
        m->adjustSize();
        shoot(*m, QStringLiteral("filtermenu"));
        QSignalSpy filter(&f.button, &SortButton::filterStateChosen);
        // Choosing Normal Filter emits filterStateChosen, stores the state and renames the third
        // button.
        item(m, QStringLiteral("Normal Filter"))->trigger();
        QCOMPARE(filter.size(), 1);
        QCOMPARE(f.button.filterState(), store::FilterState::Normal);
        QCOMPARE(f.button.button(3)->text(), QStringLiteral("Normal Filter"));

        // With two names set, the template submenus open, and Normal Filter, now the current
        // state, becomes the one marked.
        f.button.setFilterTemplates({QStringLiteral("Disks"), QStringLiteral("Old")});
        m = f.button.buildFilterMenu();
        QCOMPARE(describe(m), split("All Records,Normal Filter-,Reversed Filter,|,&Load From Template>,"
                                    "&Save As Template,&Delete Template>,|,&Help"));
        QCOMPARE(describe(submenu(m, QStringLiteral("&Load From Template"))), split("Disks,Old"));
        QSignalSpy load(&f.button, &SortButton::templateLoadChosen);
        QSignalSpy del(&f.button, &SortButton::templateDeleteChosen);
        QSignalSpy save(&f.button, &SortButton::templateSaveChosen);
        QSignalSpy help(&f.button, &SortButton::helpRequested);
        item(submenu(m, QStringLiteral("&Load From Template")), QStringLiteral("Old"))->trigger();
        item(submenu(m, QStringLiteral("&Delete Template")), QStringLiteral("Disks"))->trigger();
        // value(0) yields an empty list, and then an empty string, if the signal never fired, so a
        // missing emission fails the compare instead of indexing out of range.
        QCOMPARE(load.value(0).value(0).toString(), QStringLiteral("Old"));
        QCOMPARE(del.value(0).value(0).toString(), QStringLiteral("Disks"));

        // The scripted prompt answers the name dialog with the queued text. Once the queue is
        // empty, the second save counts as cancelled and emits nothing.
        test::ScriptedPrompt prompt;
        prompt.texts << QStringLiteral("Graphics cards");
        item(m, QStringLiteral("&Save As Template"))->trigger();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("Save Filter As Template"));
        QCOMPARE(prompt.shown[0].text, QStringLiteral("Template Name:"));
        QCOMPARE(save.value(0).value(0).toString(), QStringLiteral("Graphics cards"));
        item(m, QStringLiteral("&Save As Template"))->trigger(); // cancelled: nothing
        QCOMPARE(save.size(), 1);
        item(m, QStringLiteral("&Help"))->trigger();
        QCOMPARE(help.size(), 1);
    }

    void filterTemplatesThroughTheList() {
        const QString folder = m_dir.filePath(QStringLiteral("filtertemplates"));
        QVERIFY(QDir().mkpath(folder));
        QByteArray filter = "Price > 100";
        settings::FilterTemplateList list(folder);
        // The payload pair writes the current filter bytes to a template file and reads them back.
        // The reader clears filter first, so a failed read leaves it empty.
        list.setPayload({[&filter](const QString &path) {
                             QFile f(path);
                             return f.open(QIODevice::WriteOnly) && f.write(filter) == filter.size();
                         },
                         [&filter](const QString &path) {
                             filter.clear();
                             QFile f(path);
                             if (!f.open(QIODevice::ReadOnly))
                                 return false;
                             filter = f.readAll();
                             return true;
                         }});
        SortFixture f(Choice{Name, 0, 0, 0});
        // With a template list set, saving goes through the list, and templateSaveChosen stays
        // silent.
        f.button.setTemplateList(&list);
        QSignalSpy quick(&f.button, &SortButton::quickFilterLoaded);
        QSignalSpy requests(&f.button, &SortButton::templateSaveChosen);
        test::ScriptedPrompt prompt;

        QMenu *m = f.button.buildFilterMenu();
        QCOMPARE(describe(m), split("All Records-,Normal Filter,Reversed Filter,|,&Load From Template>-,"
                                    "&Save As Template,&Delete Template>-,|,&Help"));
        // Three answers: Expensive, saved with "Price > 100"; R&D, saved after the filter changes;
        // and Expensive again.
        prompt.texts << QStringLiteral("Expensive") << QStringLiteral("R&D") << QStringLiteral("Expensive");
        item(m, QStringLiteral("&Save As Template"))->trigger();
        filter = "Producer = X";
        item(m, QStringLiteral("&Save As Template"))->trigger();
        // Each successful save shows the name prompt once.
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("Save Filter As Template"));
        item(m, QStringLiteral("&Save As Template"))->trigger();
        // The duplicate is refused with a message, and the list keeps only the first two names, in
        // save order.
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Duplicate name - Template Not Saved!"));
        QCOMPARE(list.names(), (QStringList{QStringLiteral("Expensive"), QStringLiteral("R&D")}));
        QVERIFY(requests.isEmpty());

        // A name with "&" shows it as it is.
        m = f.button.buildFilterMenu();
        // The ampersand is doubled in the menu text so that it shows as itself and not as a
        // mnemonic.
        QCOMPARE(describe(submenu(m, QStringLiteral("&Load From Template"))), split("Expensive,R&&D"));
        item(submenu(m, QStringLiteral("&Load From Template")), QStringLiteral("Expensive"))->trigger();
        // Loading Expensive restores the filter saved under it, not the later "Producer = X".
        QCOMPARE(filter, QByteArray("Price > 100"));
        QCOMPARE(quick.size(), 1);

        // A failed load tells the user and applies nothing.
        QVERIFY(QFile::remove(folder + QStringLiteral("/tml2.flt")));
        item(submenu(m, QStringLiteral("&Load From Template")), QStringLiteral("R&&D"))->trigger();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Error Loading Template."));
        QCOMPARE(quick.size(), 1);

        // Item i of "&Delete Template" is template i.
        item(submenu(m, QStringLiteral("&Delete Template")), QStringLiteral("Expensive"))->trigger();
        // Deleting Expensive removes its name from the list and its tml1.flt file.
        QCOMPARE(list.names(), QStringList{QStringLiteral("R&D")});
        QVERIFY(!QFile::exists(folder + QStringLiteral("/tml1.flt")));
        // A stale menu does not delete another template in its place.
        item(submenu(m, QStringLiteral("&Delete Template")), QStringLiteral("R&&D"))->trigger();
        // The old menu was built with two templates; its R&D item still points at the second
        // position, which is now empty, so R&D, now first, survives.
        QCOMPARE(list.names(), QStringList{QStringLiteral("R&D")});
        QCOMPARE(f.button.templateList(), &list);
    }
};

QTEST_MAIN(TestSortButton)
#include "tst_sortbutton.moc"
