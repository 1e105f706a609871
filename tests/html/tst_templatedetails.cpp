// The lines "View Template Details" shows for a saved HTML report definition.

#include "html/templatedetails.h"

#include <QTest>

// Registers HtmlData with the meta-type system so it can be a QTest data column in
// addColumn<HtmlData> and be read back with QFETCH.
Q_DECLARE_METATYPE(gb::html::HtmlData)

using namespace gb::html;

namespace {

// Sets only the text of the entry. The expected line "     Home Shop " shows each menu text
// followed by one space.
HtmlMenuItem menuItem(const char *text) {
    HtmlMenuItem item;
    item.text = QString::fromUtf8(text);
    return item;
}

// Two fields, main page titled "Main" in a table with margins 10 and 0 and both menus; level 2
// titled "Groups" without a table; level 3 titled "Items" in a table without a menu.
HtmlData sample(uint8_t type, uint8_t groupBy1, uint8_t groupBy2, uint8_t body) {
    HtmlData d;
    d.reportName = QStringLiteral("PCs");
    d.reportDir = QStringLiteral("C:\\web");
    d.reportType = type;
    d.groupBy1 = groupBy1;
    d.groupBy2 = groupBy2;
    d.bodyFormat = body;
    d.fields.append(DataField(QStringLiteral("Item")));
    d.fields.append(DataField(QStringLiteral("Price")));
    d.mainPage.pageTitle = QStringLiteral("Main");
    d.mainPage.embedTable = true;
    d.mainPage.lMargin = 10;
    d.mainPage.menuKind = PageData::BothMenus;
    d.mainPage.hMenu.append(menuItem("Home"));
    d.mainPage.hMenu.append(menuItem("Shop"));
    d.mainPage.vMenu.append(menuItem("Up"));
    d.l2Page.pageTitle = QStringLiteral("Groups");
    d.l2Page.lMargin = 5; // not shown: no table
    d.l3Page.pageTitle = QStringLiteral("Items");
    d.l3Page.embedTable = true;
    d.l3Page.tMargin = 7;
    return d;
}

// These two lines open every expected listing. The Report Type and Grouping lines come after them.
const QStringList kHead = {
    QStringLiteral("Report Name: PCs"),
    QStringLiteral("Report Directory: C:\\web"),
};
// These are the expected lines for the sample's fields and main page. Only the left margin of 10
// is listed, so the top margin of 0 gets no line. Each menu's entries share one line under its
// heading.
const QStringList kMain = {
    QStringLiteral("Data Fields:"),
    QStringLiteral("   Item"),
    QStringLiteral("   Price"),
    QStringLiteral("Main Page Options:"),
    QStringLiteral("   Title: Main"),
    QStringLiteral("   Left Page Margin: 10"),
    QStringLiteral("   Horizontal Menu:"),
    QStringLiteral("     Home Shop "),
    QStringLiteral("   Vertical Menu:"),
    QStringLiteral("     Up "),
};
// Level 2 has no embedded table, so the expected block holds only its title and neither its left
// margin of 5 nor a menu line. Level 3 has a table, so its top margin of 7 and "No Menu" are
// listed.
const QStringList kLevel2 = {QStringLiteral("Level-2 Page Options:"), QStringLiteral("   Title: Groups")};
const QStringList kLevel3 = {QStringLiteral("Level-3 Page Options:"), QStringLiteral("   Title: Items"),
                             QStringLiteral("   Top Page Margin: 7"), QStringLiteral("   No Menu")};

} // namespace

class TestTemplateDetails : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Report type 0, 1 and 2 are expected as 1-, 2- and 3-Level. The type also decides whether
    // kLevel2 and kLevel3 follow kMain. The Body Format line always comes last.
    void theLinesFollowTheReportType_data() {
        QTest::addColumn<HtmlData>("data");
        QTest::addColumn<QStringList>("lines");
        const QString tabular = QStringLiteral("   Body Format: Tabular");
        const QString plain = QStringLiteral("   Body Format: Plain");
        QTest::newRow("one level, no grouping")
            << sample(0, 0, 0, HtmlData::Tabular)
            << kHead + QStringList{QStringLiteral("Report Type: 1-Level"), QStringLiteral("Grouping: None")} +
                   kMain + QStringList{tabular};
        // groupBy1 = 2 with groupBy2 = 0 is expected as "Grouping: 1-Level".
        QTest::newRow("two levels") << sample(1, 2, 0, HtmlData::Plain)
                                    << kHead +
                                           QStringList{QStringLiteral("Report Type: 2-Level"),
                                                       QStringLiteral("Grouping: 1-Level")} +
                                           kMain + kLevel2 + QStringList{plain};
        // groupBy1 = 2 and groupBy2 = 4 are expected as "Grouping: 2-Level".
        QTest::newRow("three levels")
            << sample(2, 2, 4, HtmlData::Tabular)
            << kHead +
                   QStringList{QStringLiteral("Report Type: 3-Level"), QStringLiteral("Grouping: 2-Level")} +
                   kMain + kLevel2 + kLevel3 + QStringList{tabular};
        // groupBy2 = 3 with groupBy1 = 0 is still expected as "None". A second grouping counts
        // only after a first.
        QTest::newRow("second grouping without a first")
            << sample(0, 0, 3, HtmlData::Tabular)
            << kHead + QStringList{QStringLiteral("Report Type: 1-Level"), QStringLiteral("Grouping: None")} +
                   kMain + QStringList{tabular};
    }
    void theLinesFollowTheReportType() {
        QFETCH(HtmlData, data);
        QFETCH(QStringList, lines);
        // Comparing the whole list checks the order and the count of lines, not just their
        // presence.
        QCOMPARE(templateDetails(data), lines);
    }

    void aNewDefinitionHasNoFieldsAndNoTable() {
        // A default HtmlData is expected to give empty values after the name and directory labels.
        // No field lines follow "Data Fields:", the main page lists only its empty title, and the
        // body format is Tabular.
        QCOMPARE(templateDetails(HtmlData()),
                 (QStringList{QStringLiteral("Report Name: "), QStringLiteral("Report Directory: "),
                              QStringLiteral("Report Type: 1-Level"), QStringLiteral("Grouping: None"),
                              QStringLiteral("Data Fields:"), QStringLiteral("Main Page Options:"),
                              QStringLiteral("   Title: "), QStringLiteral("   Body Format: Tabular")}));
    }
};

QTEST_GUILESS_MAIN(TestTemplateDetails)
#include "tst_templatedetails.moc"
