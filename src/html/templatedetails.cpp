/*
 * Builds the plain-text summary of a saved report definition as a list of lines: the report name,
 * folder, type, grouping and fields, then one block per page level and a closing body-format line.
 * The helpers here add an indented block for one page and one line for a menu.
 */
#include "html/templatedetails.h"

namespace gb::html {

namespace {

// Puts all of a menu's item texts on one line, indented five spaces, with a space after each item
// (the line keeps a trailing space).
void addMenu(QStringList &lines, const QString &heading, const HtmlMenu &menu) {
    lines << heading;
    QString items = QStringLiteral("     ");
    for (const HtmlMenuItem &item : menu)
        items += item.text + QLatin1Char(' ');
    lines << items;
}

void addPage(QStringList &lines, const QString &heading, const PageData &page) {
    lines << heading;
    lines << QStringLiteral("   Title: ") + page.pageTitle;
    // Margins and menus are listed only for a page laid out in a table; any other page shows just
    // its title.
    if (!page.embedTable)
        return;
    // A margin of zero or less is left out rather than printed as 0.
    if (page.lMargin > 0)
        lines << QStringLiteral("   Left Page Margin: ") + QString::number(page.lMargin);
    if (page.tMargin > 0)
        lines << QStringLiteral("   Top Page Margin: ") + QString::number(page.tMargin);
    // BothMenus matches both checks, so the horizontal menu is listed and then the vertical one.
    if (page.menuKind == PageData::HorizontalMenu || page.menuKind == PageData::BothMenus)
        addMenu(lines, QStringLiteral("   Horizontal Menu:"), page.hMenu);
    if (page.menuKind == PageData::VerticalMenu || page.menuKind == PageData::BothMenus)
        addMenu(lines, QStringLiteral("   Vertical Menu:"), page.vMenu);
    if (page.menuKind == PageData::NoMenu)
        lines << QStringLiteral("   No Menu");
}

QString bodyLine(const HtmlData &data) {
    return QStringLiteral("   Body Format: ") +
           (data.bodyFormat == HtmlData::Tabular ? QStringLiteral("Tabular") : QStringLiteral("Plain"));
}

} // namespace

QStringList templateDetails(const HtmlData &data) {
    QStringList lines;
    lines << QStringLiteral("Report Name: ") + data.reportName;
    lines << QStringLiteral("Report Directory: ") + data.reportDir;
    static const char *const types[] = {"1-Level", "2-Level", "3-Level"};
    // A reportType above ThreeLevels falls back to the first entry, so it is shown as "1-Level"
    // and laid out with the main page only.
    const int type = data.reportType <= HtmlData::ThreeLevels ? data.reportType : 0;
    lines << QStringLiteral("Report Type: ") + QLatin1String(types[type]);
    QString grouping = QStringLiteral("Grouping:");
    // groupBy1 decides first: when it is 0 the grouping is "None" whatever groupBy2 holds. For
    // example, groupBy1 = 3 and groupBy2 = 0 gives " 1-Level".
    if (data.groupBy1 == 0)
        grouping += QStringLiteral(" None");
    else if (data.groupBy2 != 0)
        grouping += QStringLiteral(" 2-Level");
    else
        grouping += QStringLiteral(" 1-Level");
    lines << grouping;
    lines << QStringLiteral("Data Fields:");
    for (const DataField &field : data.fields)
        lines << QStringLiteral("   ") + field.fieldName;

    addPage(lines, QStringLiteral("Main Page Options:"), data.mainPage);
    // Each level adds its page block, and the body line always comes last, after the deepest page
    // the type has.
    if (type == HtmlData::OneLevel) {
        lines << bodyLine(data);
        return lines;
    }
    addPage(lines, QStringLiteral("Level-2 Page Options:"), data.l2Page);
    if (type == HtmlData::TwoLevels) {
        lines << bodyLine(data);
        return lines;
    }
    addPage(lines, QStringLiteral("Level-3 Page Options:"), data.l3Page);
    lines << bodyLine(data);
    return lines;
}

} // namespace gb::html
