/*
 * The record list page of the book: a letter bar, a sort strip, a column header, one
 * FormattedButton per record line and a paging bar, all laid out to the page's size. The number of
 * lines follows the height and the record font. refresh asks LeftPage to fill the lines, then
 * updates the paging buttons, letter tabs, selection and focus. Hooks on the sort index and the
 * record operations are chained in front of the ones already installed and put back in the
 * destructor. Line commands first check that the line still shows the record it was filled with.
 */
#include "shell/ui/leftpagewidget.h"

#include "app/folders.h"
#include "app/help.h"
#include "app/ignorederror.h"
#include "app/prompt.h"
#include "app/ui/confirmdialog.h"
#include "platform/dbase/dberror.h"
#include "shell/ui/fonts.h"
#include "shell/ui/letterbar.h"
#include "shell/ui/widgets/columnheader.h"
#include "shell/ui/widgets/formattedbutton.h"
#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/sortbutton.h"
#include "shell/ui/widgets/templateitems.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace gb::shell {

namespace {

enum class Glyph { First, PageUp, Home, PageDown, Last };

// A 16 x 16 glyph of the paging bar, drawn at the given device pixel ratio.
QPixmap drawGlyph(Glyph kind, qreal ratio) {
    // The pixmap is 16 x 16 logical pixels at the given ratio, so a ratio of 2 gives 32 x 32
    // device pixels drawn with the same coordinates.
    QPixmap pm(QSize(16, 16) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 128));
    auto triangle = [&p](QPointF a, QPointF b, QPointF c) {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (kind) {
    case Glyph::First:
        // Half-pixel coordinates put the 1-pixel pen on whole pixels, so the outlines stay crisp.
        p.drawRect(QRectF(2.5, 3.5, 2, 9));
        triangle({12.5, 3.5}, {12.5, 12.5}, {6, 8});
        break;
    case Glyph::PageUp: triangle({11.5, 3.5}, {11.5, 12.5}, {4.5, 8}); break;
    case Glyph::PageDown: triangle({4.5, 3.5}, {4.5, 12.5}, {11.5, 8}); break;
    case Glyph::Last:
        triangle({3.5, 3.5}, {3.5, 12.5}, {10, 8});
        p.drawRect(QRectF(11.5, 3.5, 2, 9));
        break;
    case Glyph::Home: {
        // A small house: the roof, the walls and a door.
        p.setBrush(QColor(160, 0, 0));
        triangle({8, 1.5}, {15, 8}, {1, 8});
        p.setBrush(QColor(255, 255, 192));
        p.drawRect(QRectF(3.5, 8, 9, 6.5));
        p.setBrush(QColor(128, 64, 0));
        p.drawRect(QRectF(7, 10.5, 2.5, 4));
        break;
    }
    }
    return pm;
}

QIcon glyphIcon(Glyph kind) {
    QIcon icon;
    // Both ratios are added so the icon can pick the sharper pixmap on high-density screens.
    icon.addPixmap(drawGlyph(kind, 1));
    icon.addPixmap(drawGlyph(kind, 2));
    return icon;
}

void resetMenu(QMenu *menu) {
    // Submenus are children of the menu, not actions it owns: clear() would leave them.
    const QList<QMenu *> subs = menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    menu->clear();
    qDeleteAll(subs);
}

} // namespace

LeftPageWidget::LeftPageWidget(store::Database &database, store::SortIndex &index,
                               store::RecordOps &recordOps, settings::UserOptions &options, QWidget *parent)
    : QWidget(parent), m_db(database), m_index(index), m_ops(recordOps), m_options(options),
      m_page(database, index) {
    setObjectName(QStringLiteral("LeftPage"));
    setAccessibleName(QStringLiteral("Record List"));
    app::setHelpTopic(this, kHelpTopic);
    // The page starts with the captions completeCaptions gives for an empty list; setFieldCaptions
    // replaces them later.
    m_page.fieldCaptions = store::completeCaptions({});
    // The height depends on both the record font and the widget's own font, which is why
    // changeEvent remakes the lines on a font change.
    m_lineHeight = lineHeightFor(recordFont(), font());
    // Held as a member so the confirmation can be replaced; deleteRecord passes it to RecordOps.
    confirmDelete = [this] { return app::ConfirmDialog::confirm(this); };

    m_letterBar = new LetterBar(this);
    connect(m_letterBar, &LetterBar::letterClicked, this, &LeftPageWidget::selectLetter);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("PageClient"));
    m_client->setAccessibleName(QStringLiteral("Records"));

    m_sort = new SortButton(m_client);
    m_sort->setObjectName(QStringLiteral("SortButton1"));
    m_sort->setIndex(&m_index);
    m_sort->setFieldCaptions(m_page.fieldCaptions);
    connect(m_sort, &SortButton::sortFieldChosen, this, &LeftPageWidget::applySortChoice);
    connect(m_sort, &SortButton::primaryMenuChosen, this, &LeftPageWidget::applySortChoice);
    connect(m_sort, &SortButton::secondaryMenuChosen, this, &LeftPageWidget::applySortChoice);
    connect(m_sort, &SortButton::helpRequested, this, [] { app::showHelp(kHelpTopic); });
    connect(m_sort, &SortButton::buttonClicked, this, [this](int which) {
        // A click on a sort field opens its menu under it.
        const QToolButton *b = m_sort->button(which);
        m_sort->popupMenu(which, b->mapToGlobal(QPoint(0, b->height())));
    });

    m_header = new ColumnHeader(m_client);
    m_header->setObjectName(QStringLiteral("CorvoHeader1"));
    m_header->setFieldCaptions(m_page.fieldCaptions);
    connect(m_header, &ColumnHeader::columnsChanged, this, &LeftPageWidget::headerChanged);
    connect(m_header, &ColumnHeader::helpRequested, this, [] { app::showHelp(kHelpTopic); });

    m_pagingBar = new QWidget(m_client);
    m_pagingBar->setObjectName(QStringLiteral("PagingBar"));
    m_pagingBar->setAccessibleName(QStringLiteral("Paging"));
    struct ButtonDef {
        const char *name;
        QString caption;
        const char *title;
        Glyph glyph;
        void (LeftPageWidget::*command)();
    };
    // The order must match the First, PageUp, Home, PageDown, Last indices: the loop stores button
    // i in m_paging[i] and compares i with Home.
    const ButtonDef defs[5] = {
        {"B_First", kFirst, "First Page", Glyph::First, &LeftPageWidget::firstPage},
        {"B_PgUp", kPageUp, "Previous Page", Glyph::PageUp, &LeftPageWidget::pageUp},
        {"B_Home", QString(), "Home Page", Glyph::Home, nullptr},
        {"B_PgDn", kPageDown, "Next Page", Glyph::PageDown, &LeftPageWidget::pageDown},
        {"B_Last", kLast, "Last Page", Glyph::Last, &LeftPageWidget::lastPage},
    };
    for (int i = 0; i < 5; ++i) {
        const ButtonDef &d = defs[i];
        auto *b = new HotButton(d.caption, m_pagingBar);
        b->setObjectName(QLatin1String(d.name));
        b->setAccessibleName(QLatin1String(d.title));
        // Home shows kHomeHint; the other buttons use their title as the hint.
        b->setToolTip(i == Home ? kHomeHint : QLatin1String(d.title));
        b->setIcon(glyphIcon(d.glyph));
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::NoFocus); // the keyboard stays with the record lines
        b->setAutoDefault(false);
        if (d.command)
            connect(b, &QPushButton::clicked, this, d.command);
        else
            connect(b, &QPushButton::clicked, this, &LeftPageWidget::homePageRequested);
        m_paging[i] = b;
    }

    m_lineMenu = new QMenu(this);
    m_lineMenu->setObjectName(QStringLiteral("LineMenu"));

    // The sort index and the record operations tell the page what changed.
    m_previousOrderChanged = m_index.orderChanged;
    // Each new hook first calls the one it replaced, so earlier listeners still run; the
    // destructor restores the saved ones.
    m_index.orderChanged = [this] {
        if (m_previousOrderChanged)
            m_previousOrderChanged();
        orderChanged();
    };
    m_previousLetterCountChanged = m_index.letterCountChanged;
    m_index.letterCountChanged = [this](int letter) {
        if (m_previousLetterCountChanged)
            m_previousLetterCountChanged(letter);
        // Letters outside A to Z, or counts arriving while letter ranges are not in use, leave the
        // bar unchanged.
        if (letter >= 'A' && letter <= 'Z' && m_index.letterRangesInUse())
            m_letterBar->setCount(char(letter), m_index.letterCounts[size_t(letter - 'A')]);
    };
    m_previousRefresh = m_ops.refreshLeftPage;
    m_ops.refreshLeftPage = [this] {
        if (m_previousRefresh)
            m_previousRefresh();
        refresh();
        Q_EMIT recordSetChanged(); // the record on the right page may stand elsewhere now
    };

    m_client->setAutoFillBackground(true);
    // No lines exist yet, so this colours only the client and the letter bar; lines made later are
    // coloured in makeLines.
    setColorScheme(m_scheme);
    // The header is loaded before layout, so that makeLines gives each new line one column per
    // loaded section.
    loadHeader();
    layoutPage();
    // With data open, orderChanged counts the letters and selects 'A', which refreshes; otherwise
    // a plain refresh fills the lines.
    if (dataOpen())
        orderChanged();
    else
        refresh();
}

LeftPageWidget::~LeftPageWidget() {
    // Puts back the hooks that were in force before this page chained its own.
    m_index.orderChanged = m_previousOrderChanged;
    m_index.letterCountChanged = m_previousLetterCountChanged;
    m_ops.refreshLeftPage = m_previousRefresh;
}

bool LeftPageWidget::dataOpen() const {
    return m_db.data().isOpen();
}

// --- set-up -------------------------------------------------------------------------------------

void LeftPageWidget::setFieldCaptions(const QStringList &captions) {
    m_page.fieldCaptions = store::completeCaptions(captions);
    m_sort->setFieldCaptions(m_page.fieldCaptions);
    m_header->setFieldCaptions(m_page.fieldCaptions);
    // Sections known by field take the field's new caption; the others are looked up again.
    m_header->applyCaptions();
    m_header->linkCaptions();
    // The lines are rebuilt to match the header's sections again, and showSortFields relabels the
    // sort strip with the new captions.
    rebuildLineColumns();
    showSortFields();
    refresh();
}

void LeftPageWidget::setDateFormats(const settings::DateFormats &formats) {
    m_page.dateFormats = formats;
    refresh();
}

QString LeftPageWidget::headerPath() const {
    // The column layout of the header is kept as header.dat in the database's data folder.
    return app::Folders::join(m_db.folders().dataFolder, QStringLiteral("header.dat"));
}

bool LeftPageWidget::loadHeader() {
    m_header->setFieldCaptions(m_page.fieldCaptions);
    const bool ok = m_header->load(headerPath());
    // The columns are rebuilt even when loading fails, so the lines match whatever sections the
    // header ends up with.
    rebuildLineColumns();
    return ok;
}

bool LeftPageWidget::saveHeader() const {
    return m_header->save(headerPath());
}

// --- geometry -----------------------------------------------------------------------------------

QFont LeftPageWidget::recordFont() const {
    return fontOf(m_options.fontRecordButtons);
}

int LeftPageWidget::lineHeightFor(const QFont &recordFont, const QFont &defaultFont) {
    const int text = QFontMetrics(recordFont).height();
    const int plain = QFontMetrics(defaultFont).height();
    // Four pixels of padding, plus the record font's height, plus a quarter of the smaller of the
    // two heights. For heights 16 and 13: 4 + 16 + 13 / 4 = 4 + 16 + 3 = 23.
    return 4 * 1 + text + std::min(text, plain) / 4;
}

int LeftPageWidget::linesFor(int clientHeight, int lineHeight) {
    // The height left below the first line's top and above the paging bar is divided by one line
    // plus its spacing; the result is at least 1 even when not one line fits.
    return std::max(1, (clientHeight - kFirstLineTop - kPagingBarHeight) / (lineHeight + kLineSpacing));
}

void LeftPageWidget::resizeEvent(QResizeEvent *event) {
    layoutPage();
    QWidget::resizeEvent(event);
}

void LeftPageWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        remakeLines(); // the line height follows the default font too
    QWidget::changeEvent(event);
}

void LeftPageWidget::layoutPage() {
    // The letter bar stands at the page's edge unless the book window placed it itself.
    const bool ownsBar = m_letterBar->parentWidget() == this;
    const int barWidth = ownsBar ? LetterBar::kWidth : 0;
    if (ownsBar)
        m_letterBar->setGeometry(0, 0, LetterBar::kWidth, height());
    m_client->setGeometry(barWidth, 0, std::max(0, width() - barWidth), height());
    const int cw = m_client->width();
    const int ch = m_client->height();
    const int w = std::max(0, cw - 2 * kMargin);

    // Checked before the header is resized, because it decides whether the percentages and the
    // line columns are recomputed.
    const bool widthChanged = m_header->width() != w;
    m_sort->setGeometry(kMargin, kSortTop, w, kStripHeight);
    m_header->setGeometry(kMargin, kHeaderTop, w, kStripHeight);
    if (widthChanged)
        m_header->recomputePercentages();

    // The old count is kept so that refresh runs only when the number of lines changed.
    const int before = linesPerPage();
    makeLines(linesFor(ch, m_lineHeight));
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setGeometry(kLineLeft, lineTop(i), w, m_lineHeight);

    m_pagingBar->setGeometry(0, ch - kPagingBarHeight, cw, kPagingBarHeight);
    // The bar was created before the lines, so raising it keeps it above them.
    m_pagingBar->raise();
    layoutPagingBar();

    if (widthChanged)
        rebuildLineColumns();
    if (linesPerPage() != before)
        refresh();
}

void LeftPageWidget::layoutPagingBar() {
    const int w = m_pagingBar->width();
    // Below the full width the buttons drop their captions and become square, kPagingButtonHeight
    // on each side.
    m_compact = w < kFullPagingBarWidth;
    const int bw = m_compact ? kPagingButtonHeight : kPagingButtonWidth;
    const int hw = m_compact ? kPagingButtonHeight : kHomeButtonWidth;
    const int h = kPagingButtonHeight;
    const int y = (kPagingBarHeight - h) / 2;
    const QString captions[5] = {kFirst, kPageUp, QString(), kPageDown, kLast};
    for (int i = 0; i < 5; ++i)
        m_paging[i]->setText(m_compact ? QString() : captions[i]);

    const int firstX = 4;
    const int pageUpX = firstX + bw + 2;
    const int lastX = w - 4 - bw;
    const int pageDownX = lastX - 2 - bw;
    // Home is centred in the gap between the end of Page Up and the start of Page Down. With w =
    // 300 and compact buttons of 20: firstX 4, pageUpX 26, lastX 276, pageDownX 254, so homeX =
    // (26 + 20 + 254) / 2 - 10 = 140.
    const int homeX = (pageUpX + bw + pageDownX) / 2 - hw / 2;
    m_paging[First]->setGeometry(firstX, y, bw, h);
    m_paging[PageUp]->setGeometry(pageUpX, y, bw, h);
    m_paging[Home]->setGeometry(homeX, y, hw, h);
    m_paging[PageDown]->setGeometry(pageDownX, y, bw, h);
    m_paging[Last]->setGeometry(lastX, y, bw, h);
}

// --- the lines ----------------------------------------------------------------------------------

void LeftPageWidget::makeLines(int count) {
    count = std::max(1, count);
    while (m_lines.size() > count)
        delete m_lines.takeLast();
    const QFont font = recordFont();
    while (m_lines.size() < count) {
        const int index = int(m_lines.size());
        auto *line = new FormattedButton(m_client);
        line->setObjectName(QStringLiteral("RecordLine%1").arg(index));
        line->setAccessibleName(QStringLiteral("Record line %1").arg(index + 1));
        line->setToolTip(kLineHint);
        line->setFont(font);
        line->setStayDown(true);
        line->setGap(0);
        colourLine(line);
        line->setContextMenuPolicy(Qt::CustomContextMenu);
        // A new line gets one empty column per header section, at that section's percent.
        for (const ColumnHeader::Section &s : m_header->sections())
            line->addColumn(QString(), s.percent, false);
        connect(line, &FormattedButton::clicked, this, [this, index] { chooseLine(index); });
        connect(line, &QWidget::customContextMenuRequested, this, [this, index] { showLineMenu(index); });
        // The tab order follows the lines from top to bottom.
        if (index > 0)
            setTabOrder(m_lines.last(), line);
        m_lines << line;
        line->show();
    }
}

void LeftPageWidget::remakeLines() {
    if (!m_client)
        return; // still being made
    m_lineHeight = lineHeightFor(recordFont(), font());
    // Every line is deleted, so that layoutPage makes them again with the new font and height.
    qDeleteAll(m_lines);
    m_lines.clear();
    layoutPage();
    refresh();
}

void LeftPageWidget::rebuildLineColumns() {
    QStringList captions;
    for (const ColumnHeader::Section &s : m_header->sections())
        captions << s.caption;
    // The page receives the section captions in header order.
    m_page.headerCaptions = captions;
    for (FormattedButton *line : std::as_const(m_lines)) {
        line->clearColumns();
        for (const ColumnHeader::Section &s : m_header->sections())
            line->addColumn(QString(), s.percent, false);
    }
    // Texts from the last fill are put back into the rebuilt columns.
    showShown();
}

void LeftPageWidget::headerChanged() {
    rebuildLineColumns();
    refresh();
}

void LeftPageWidget::showShown() {
    for (int i = 0; i < m_lines.size(); ++i) {
        FormattedButton *line = m_lines[i];
        // Every line is cleared first, so lines past the filled ones show blank.
        line->clearColumnTexts();
        if (i >= m_shown.size())
            continue;
        const LeftPage::Line &l = m_shown[i];
        if (l.texts.size() != line->columnCount())
            continue; // filled for other columns: the next refresh fills it
        for (int c = 0; c < l.texts.size(); ++c) {
            line->setColumnText(c, l.texts[c]);
            // value(c) gives false when rightAligned is shorter than texts, which leaves that
            // column left-aligned.
            line->setColumnAlignment(c, l.rightAligned.value(c));
        }
    }
}

void LeftPageWidget::refresh() {
    // The page fills as many lines as the widget has, at least one.
    m_page.linesPerPage = std::max(1, linesPerPage());
    try {
        // After deletions the page may start past the end.
        if (dataOpen() && m_page.first > 0 && m_page.first >= m_page.recordCount())
            m_page.lastPage();
        m_shown = m_page.fill();
    } catch (const dbase::DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e); // the page shows empty lines until the next refresh
        // On a table error the page gets one default, blank line per page line and no selection.
        m_shown = QVector<LeftPage::Line>(m_page.linesPerPage);
        m_page.selectedLine = -1;
    }
    showShown();

    // The paging buttons follow what LeftPage reports as possible; Home is not touched here.
    const LeftPage::Buttons b = m_page.buttons();
    m_paging[First]->setEnabled(b.first);
    m_paging[PageUp]->setEnabled(b.pageUp);
    m_paging[PageDown]->setEnabled(b.pageDown);
    m_paging[Last]->setEnabled(b.last);
    showLetterTabs();

    const int selected = m_page.selectedLine;
    // When no shown line is selected, whichever line is still selected under the client is
    // cleared.
    if (selected >= 0 && selected < m_lines.size()) {
        m_lines[selected]->setSelected(true);
    } else if (ColorButton *previous = ColorButton::selectedUnder(m_client)) {
        previous->setSelected(false);
    }
    if (!m_lines.isEmpty())
        m_lines[selected >= 0 && selected < m_lines.size() ? selected : 0]->setFocus(Qt::OtherFocusReason);
}

void LeftPageWidget::showOtherUsersChanges() {
    QWidget *focus = QApplication::focusWidget(); // the user may be typing on the right page
    if (m_index.letterRangesInUse()) {
        try {
            m_index.countLetters(); // leaves the range of "A" in force
            m_letterBar->setCounts(m_index.letterCounts);
            // The current letter's range is applied again, so the list stays on the same letter
            // after the count.
            m_index.applyLetterRange(m_page.currentLetter);
        } catch (const dbase::DbError &e) {
            app::ignoreError(Q_FUNC_INFO, e);
        }
    }
    refresh();
    // refresh moves the focus to a line; the widget that had it before gets it back.
    if (focus && focus != QApplication::focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
}

void LeftPageWidget::showLetterTabs() {
    // The tabs are enabled only while a letter selection succeeded; otherwise no letter is shown
    // as selected.
    m_letterBar->setTabsEnabled(m_lettersApplied);
    if (!m_lettersApplied) {
        m_letterBar->setSelectedLetter(0);
        return;
    }
    const char letter = m_page.currentLetter;
    // Only the current letter's count is updated here; the full set of counts comes from
    // orderChanged and showOtherUsersChanges.
    if (letter >= 'A' && letter <= 'Z')
        m_letterBar->setCount(letter, m_index.letterCounts[size_t(letter - 'A')]);
    m_letterBar->setSelectedLetter(letter);
}

// --- colours ------------------------------------------------------------------------------------

void LeftPageWidget::setColorScheme(const settings::ColorScheme &scheme) {
    m_scheme = scheme;
    QPalette pal = m_client->palette();
    // The page background uses the LeftPages colour; the lines take their own four colours in
    // colourLine.
    pal.setColor(QPalette::Window, m_scheme.color(settings::LeftPages));
    m_client->setPalette(pal);
    for (FormattedButton *line : std::as_const(m_lines))
        colourLine(line);
    m_letterBar->setColorScheme(m_scheme);
}

void LeftPageWidget::colourLine(FormattedButton *line) const {
    line->setTextColor(m_scheme.color(settings::RecordButtonText));
    line->setBgndColor(m_scheme.color(settings::RecordButtonBackground));
    line->setSelTextColor(m_scheme.color(settings::SelectedRecordButtonText));
    line->setSelBgndColor(m_scheme.color(settings::SelectedRecordButtonBackground));
}

void LeftPageWidget::setCurrentRecordNumber(uint32_t recordNumber) {
    m_page.currentRecordNumber = recordNumber;
    refresh();
}

// --- commands -----------------------------------------------------------------------------------

namespace {

// Runs a paging step of the page; a table error leaves the page as it was.
bool step(LeftPage &page, bool (LeftPage::*what)()) {
    try {
        // The widget refreshes only when this returns true; a table error is shown to the user and
        // counts as false.
        return (page.*what)();
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
        return false;
    }
}

} // namespace

void LeftPageWidget::firstPage() {
    if (step(m_page, &LeftPage::firstPage))
        refresh();
}

void LeftPageWidget::pageUp() {
    if (step(m_page, &LeftPage::pageUp))
        refresh();
}

void LeftPageWidget::pageDown() {
    if (step(m_page, &LeftPage::pageDown))
        refresh();
}

void LeftPageWidget::lastPage() {
    if (step(m_page, &LeftPage::lastPage))
        refresh();
}

void LeftPageWidget::selectLetter(char letter) {
    if (letter < 'A' || letter > 'Z')
        return;
    try {
        // The result tells whether letter tabs are in force; an error turns them off, so the bar
        // shows no selection.
        m_lettersApplied = m_page.selectLetter(letter);
    } catch (const dbase::DbError &e) {
        m_lettersApplied = false;
        prompt().error(e.message());
    }
    refresh();
    // The right page is told, because the records listed have changed.
    Q_EMIT recordSetChanged();
}

void LeftPageWidget::orderChanged() {
    // The sort strip and the header learn which columns are text, memo or blob before the labels
    // are shown.
    m_sort->setColumnKinds(m_db.stringColumns(), m_db.memoColumns(), m_db.blobColumns());
    m_header->setColumnKinds(m_db.memoColumns(), m_db.blobColumns());
    // All counts stay zero when letter ranges are not in use or counting fails.
    std::array<int64_t, LetterBar::kLetterCount> counts{};
    try {
        if (m_index.letterRangesInUse()) {
            m_index.countLetters();
            counts = m_index.letterCounts;
        }
    } catch (const dbase::DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e);
    }
    m_letterBar->setCounts(counts);
    showSortFields();
    // Selecting 'A' lists the records from the first letter and refreshes the page.
    selectLetter('A');
}

void LeftPageWidget::showSortFields() {
    const store::SortIndex::Choice &c = m_index.choice;
    const auto caption = [this](int column) {
        return m_page.fieldCaptions.value(column - store::kFirstFieldColumn);
    };
    // A secondary column below the first field column, or equal to the primary, is shown as none;
    // a primary of 0 is shown as entry order.
    const bool noSecondary = c.secondary < store::kFirstFieldColumn || c.secondary == c.primary;
    m_sort->setLabels(c.primary == 0 ? SortButton::kEntryOrder : caption(c.primary),
                      noSecondary ? SortButton::kNone : caption(c.secondary), c.primaryDescending != 0,
                      c.secondaryDescending != 0);
    m_sort->setFilterState(m_index.filterState);
}

void LeftPageWidget::applySortChoice() {
    // The filter state is saved first, because a changed choice resets it before the order is
    // applied.
    const store::FilterState state = m_index.filterState;
    const bool variant = m_index.filterVariant;
    if (!m_index.choiceUnchanged()) {
        // A new order ends the filter.
        m_index.filterState = store::FilterState::AllRecords;
        m_index.filterVariant = false;
    }
    bool applied = false;
    try {
        applied = m_index.applySortIndex();
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
    if (!applied) {
        // The previous order is in force again, and with it the filter it had: the records
        // listed must be those of the tag the table is open in.
        m_index.filterState = state;
        m_index.filterVariant = variant;
        showSortFields(); // the previous choice is back
    }
    // Whether or not the order was applied, the list starts again at 'A'.
    selectLetter('A');
}

void LeftPageWidget::chooseLine(int line) {
    if (line < 0 || line >= m_lines.size())
        return;
    if (!dataOpen()) {
        // Without data the click's selection is undone and the user is told.
        m_lines[line]->setSelected(false);
        prompt().error(LeftPage::kNotOpen);
        return;
    }
    // Lines past the shown records give 0, which skips the currency check below.
    const uint32_t number = line < m_shown.size() ? m_shown[line].recordNumber : 0;
    if (number != 0 && !m_ops.lineIsCurrent(m_page.first + line, number)) {
        // Another user's change moved the records under the line: the clicked record is shown
        // wherever it stands now, or the user is told that it is gone.
        const int64_t index = m_ops.indexOf(number);
        if (index < 0) {
            lineOutOfDate(store::RecordOps::kRecordGone);
            return;
        }
        m_page.currentRecordNumber = number;
        // The selection is left as it was; recordChosen carries the record's present index instead
        // of the line's position.
        Q_EMIT recordChosen(int(index));
        return;
    }
    m_page.selectedLine = line;
    m_page.currentRecordNumber = number;
    m_lines[line]->setSelected(true);
    Q_EMIT recordChosen(m_page.first + line);
}

store::RecordOps::LineRecord LeftPageWidget::lineRecord(int line) const {
    if (line < 0 || line >= m_shown.size() || m_shown[line].isEmpty())
        return 0u; // the line shows no record
    const uint32_t number = m_shown[line].recordNumber;
    if (number == 0)
        return std::nullopt; // a row without a record number (written by another tool): no check
    return number;
}

void LeftPageWidget::lineOutOfDate(const QString &message) {
    // The page is refilled before the message, so the user sees the current records behind it.
    refresh();
    Q_EMIT recordSetChanged();
    prompt().information(message);
}

// --- keys ---------------------------------------------------------------------------------------

int LeftPageWidget::focusedLine() const {
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i]->hasFocus())
            return i;
    // With no line focused, the first line is used.
    return 0;
}

void LeftPageWidget::keyPressEvent(QKeyEvent *event) {
    // Only these four modifiers count, so other modifier bits, such as the keypad's, do not stop a
    // match.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const int key = event->key();
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Home: firstPage(); return;
        case Qt::Key_PageUp: pageUp(); return;
        case Qt::Key_PageDown: pageDown(); return;
        case Qt::Key_End: lastPage(); return;
        default: break;
        }
    }
    if (mods == Qt::NoModifier && key == Qt::Key_F3) {
        showLineMenu(focusedLine());
        return;
    }
    // Ctrl+Alt+letter jumps to that letter when letter tabs are in use; the key is consumed either
    // way.
    if (mods == (Qt::ControlModifier | Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        if (m_page.letterTabsInUse())
            selectLetter(char('A' + (key - Qt::Key_A)));
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- the line menu ------------------------------------------------------------------------------

QMenu *LeftPageWidget::buildLineMenu(int line) {
    QMenu *menu = m_lineMenu;
    // The same menu object is reused and emptied each time, its submenus included.
    resetMenu(menu);
    // A negative line counts as the page's first line.
    const int position = m_page.first + std::max(0, line);
    const bool writable = !m_readOnly;

    auto addValues = [menu](const QString &title, const QStringList &values, const char *name) {
        QMenu *sub = menu->addMenu(title);
        sub->setObjectName(QLatin1String(name));
        for (const QString &v : values)
            sub->addAction(menuText(v))->setEnabled(false);
        return sub;
    };
    const QStringList record =
        dataOpen() ? m_ops.recordValues(position, m_page.dateFormats, lineRecord(line)) : QStringList();
    QMenu *quick = addValues(kQuickView, record, "QuickViewMenu");
    quick->menuAction()->setEnabled(!record.isEmpty());

    // The copy buffer's values are listed only when the buffer holds a record and the page is
    // writable.
    const bool bufferShown = m_ops.bufferFilled() && writable;
    const QStringList buffer =
        bufferShown && dataOpen() ? m_ops.copyBufferValues(m_page.dateFormats) : QStringList();
    QMenu *copyBuffer = addValues(kViewCopyBuffer, buffer, "CopyBufferMenu");
    copyBuffer->menuAction()->setEnabled(bufferShown);

    menu->addSeparator();
    QAction *copy = menu->addAction(kCopyRecord);
    copy->setEnabled(writable);
    // The actions capture the line, not the record; each command checks again through lineRecord
    // that the line is still current.
    connect(copy, &QAction::triggered, this, [this, line] { copyRecord(line); });
    QAction *paste = menu->addAction(kPasteRecord);
    paste->setEnabled(writable && m_ops.bufferFilled());
    connect(paste, &QAction::triggered, this, [this, line] { pasteRecord(line); });
    QAction *del = menu->addAction(kDeleteRecord);
    del->setEnabled(writable);
    connect(del, &QAction::triggered, this, [this, line] { deleteRecord(line); });
    menu->addAction(kPrintRecord)->setEnabled(false); // printing comes with the reports

    menu->addSeparator();
    connect(menu->addAction(kFont), &QAction::triggered, this, &LeftPageWidget::chooseRecordFont);
    menu->addAction(kColor)->setEnabled(false); // the colour scheme comes later
    menu->addSeparator();
    QAction *help = menu->addAction(kHelp);
    help->setEnabled(app::helpAvailable());
    connect(help, &QAction::triggered, this, [] { app::showHelp(kHelpTopic); });
    return menu;
}

void LeftPageWidget::showHeaderMenu() {
    showHeaderMenu(m_header->mapToGlobal(QPoint(0, m_header->height())));
}

void LeftPageWidget::showHeaderMenu(const QPoint &globalPos) {
    m_header->popupMenu(globalPos);
}

void LeftPageWidget::showSortMenu(int which, const QPoint &globalPos) {
    if (which >= 1 && which <= 3)
        m_sort->popupMenu(which, globalPos);
}

void LeftPageWidget::showLineMenu(int line) {
    if (line < 0 || line >= m_lines.size())
        return;
    // With data open, the menu opens only if the line still shows the record it was filled with;
    // otherwise the page is refreshed and the user told.
    if (dataOpen() && !m_ops.lineIsCurrent(m_page.first + line, lineRecord(line))) {
        lineOutOfDate(store::RecordOps::kLineOutOfDate);
        return;
    }
    const FormattedButton *b = m_lines[line];
    // The menu opens under the line, a quarter of the way across.
    buildLineMenu(line)->popup(b->mapToGlobal(QPoint(b->width() / 4, b->height())));
}

void LeftPageWidget::copyRecord(int line) {
    if (m_readOnly)
        return;
    // Only a Stale outcome needs handling here; any other outcome leaves the page as it is.
    if (m_ops.copyToBuffer(m_page.first + line, lineRecord(line)) == store::RecordOps::Outcome::Stale)
        lineOutOfDate(store::RecordOps::kLineOutOfDate);
}

void LeftPageWidget::pasteRecord(int line) {
    if (m_readOnly)
        return;
    // Stale refreshes through lineOutOfDate; Done refreshes here; any other outcome changes
    // nothing.
    const store::RecordOps::Outcome outcome = m_ops.pasteFromBuffer(m_page.first + line, lineRecord(line));
    if (outcome == store::RecordOps::Outcome::Stale) {
        lineOutOfDate(store::RecordOps::kLineOutOfDate);
    } else if (outcome == store::RecordOps::Outcome::Done) {
        refresh();
        Q_EMIT recordSetChanged(); // the record on the right page may stand elsewhere now
    }
}

void LeftPageWidget::deleteRecord(int line) {
    if (m_readOnly)
        return;
    // A successful delete refreshes the page through refreshLeftPage.
    if (m_ops.deleteRecord(m_page.first + line, confirmDelete, lineRecord(line)) ==
        store::RecordOps::Outcome::Stale)
        lineOutOfDate(store::RecordOps::kLineOutOfDate);
}

void LeftPageWidget::setRecordFont(const QFont &font) {
    // The font is written into the options record first, because recordFont reads it from there;
    // remakeLines then rebuilds the lines at the new height.
    storeFont(font, m_options.fontRecordButtons);
    remakeLines();
}

void LeftPageWidget::chooseRecordFont() {
    QFont font = recordFont();
    // The record font changes only when the user confirms the chooser.
    if (prompt().chooseFont(QStringLiteral("Record Font"), font))
        setRecordFont(font);
}

} // namespace gb::shell
