/*
 * Builds the letter strip: a panel of 26 stay-down ColorButton tabs, "A" to "Z", between two
 * auto-repeating scroll buttons, with each tab emitting letterClicked with its letter. Each tab's
 * colours follow its letter's record count, and setColors and setCounts repaint all of them.
 * Scrolling is a count of steps, m_steps, each moving the tabs up by one tab height less a pixel.
 * layoutTabs clamps that count to maxSteps, places the buttons, panel and tabs, and enables each
 * scroll button only while there is something to scroll to.
 */
#include "shell/ui/letterbar.h"

#include "shell/ui/widgets/colorbutton.h"

#include <QToolButton>

namespace gb::shell {

QString LetterBar::tabHint(char letter) {
    return QStringLiteral("Jump to Page beginning with ") + QLatin1Char(letter);
}

LetterBar::LetterBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LetterBar"));
    setAccessibleName(QStringLiteral("Letter Tabs"));

    // Neither scroll button takes the focus, and each repeats while held, so the strip can be
    // scrolled by holding a button down.
    auto makeScroll = [this](const char *name, Qt::ArrowType arrow, const QString &hint,
                             const QString &title) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(hint);
        b->setAccessibleName(title);
        b->setAccessibleDescription(hint);
        return b;
    };
    m_up = makeScroll("B_ScrollUp", Qt::UpArrow, kScrollUpHint, QStringLiteral("Scroll Up"));
    m_down = makeScroll("B_ScrollDown", Qt::DownArrow, kScrollDownHint, QStringLiteral("Scroll Down"));
    connect(m_up, &QToolButton::clicked, this, &LetterBar::scrollUp);
    connect(m_down, &QToolButton::clicked, this, &LetterBar::scrollDown);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("LetterPanel"));
    m_panel->setAccessibleName(QStringLiteral("Letters"));
    m_panel->setToolTip(kPanelHint);
    m_panel->setAccessibleDescription(kPanelHint);

    for (int i = 0; i < kLetterCount; ++i) {
        const char letter = char('A' + i);
        auto *t = new ColorButton(m_panel);
        t->setObjectName(QStringLiteral("LetterTab") + QLatin1Char(letter));
        t->setCaption(QString(QLatin1Char(letter)));
        t->setAccessibleName(QStringLiteral("Letter ") + QLatin1Char(letter));
        t->setToolTip(tabHint(letter));
        t->setAccessibleDescription(tabHint(letter));
        t->setStayDown(true);
        // The keyboard stays with the record lines.
        t->setFocusPolicy(Qt::NoFocus);
        // The letter is captured by value, so each tab reports its own letter.
        connect(t, &ColorButton::clicked, this, [this, letter] { Q_EMIT letterClicked(letter); });
        m_tabs[size_t(i)] = t;
    }
    // The counts start at zero here, so every tab first gets the empty-letter colours of the
    // default scheme.
    setColors(m_colors);
    setFixedWidth(kWidth);
    // The strip starts as tall as sizeHint, 400 pixels, until a parent resizes it.
    resize(kWidth, sizeHint().height());
    layoutTabs();
}

ColorButton *LetterBar::tab(char letter) const {
    // Guards every caller that indexes m_tabs, since a char outside 'A'..'Z' would index past the
    // array.
    if (letter < 'A' || letter > 'Z')
        return nullptr;
    return m_tabs[size_t(letter - 'A')];
}

// --- colours ------------------------------------------------------------------------------------

LetterBar::Colors LetterBar::colorsFrom(const settings::ColorScheme &scheme) {
    Colors c;
    c.text = scheme.color(settings::NotEmptyLetterTabText);
    c.bgnd = scheme.color(settings::NotEmptyLetterTabBackground);
    c.emptyText = scheme.color(settings::EmptyLetterTabText);
    c.emptyBgnd = scheme.color(settings::EmptyLetterTabBackground);
    c.selText = scheme.color(settings::SelectedLetterTabText);
    c.selBgnd = scheme.color(settings::SelectedLetterTabBackground);
    return c;
}

void LetterBar::setColors(const Colors &colors) {
    m_colors = colors;
    for (char l = 'A'; l <= 'Z'; ++l)
        recolour(l);
}

void LetterBar::recolour(char letter) {
    ColorButton *t = tab(letter);
    if (!t)
        return;
    // A count of zero or below counts as empty, so letters without records use the empty colours
    // while the selected colours are set either way.
    const bool empty = m_counts[size_t(letter - 'A')] <= 0;
    t->setTextColor(empty ? m_colors.emptyText : m_colors.text);
    t->setBgndColor(empty ? m_colors.emptyBgnd : m_colors.bgnd);
    t->setSelTextColor(m_colors.selText);
    t->setSelBgndColor(m_colors.selBgnd);
}

void LetterBar::setCount(char letter, int64_t count) {
    if (letter < 'A' || letter > 'Z')
        return;
    m_counts[size_t(letter - 'A')] = count;
    recolour(letter);
}

void LetterBar::setCounts(const std::array<int64_t, kLetterCount> &counts) {
    m_counts = counts;
    for (char l = 'A'; l <= 'Z'; ++l)
        recolour(l);
}

int64_t LetterBar::count(char letter) const {
    // Outside 'A'..'Z' the count is 0.
    return letter >= 'A' && letter <= 'Z' ? m_counts[size_t(letter - 'A')] : 0;
}

void LetterBar::setSelectedLetter(char letter) {
    if (ColorButton *t = tab(letter)) {
        t->setSelected(true);
        // Bring the tab into view.
        while (t->y() < 0 && canScrollUp())
            scrollUp();
        while (t->y() + t->height() > panelHeight() && canScrollDown())
            scrollDown();
    } else if (ColorButton *selected = ColorButton::selectedUnder(m_panel)) {
        selected->setSelected(false);
    }
}

char LetterBar::selectedLetter() const {
    // The first selected tab in A to Z order wins.
    for (int i = 0; i < kLetterCount; ++i)
        if (m_tabs[size_t(i)]->selected())
            return char('A' + i);
    return 0;
}

void LetterBar::setTabsEnabled(bool on) {
    m_tabsEnabled = on;
    for (ColorButton *t : m_tabs)
        t->setEnabled(on);
}

// --- layout and scrolling ------------------------------------------------------------------------

int LetterBar::panelHeight() const {
    // The two 16-pixel scroll buttons come off the strip's height: a 300-pixel strip leaves 268
    // for the tabs.
    return std::max(0, height() - 2 * kScrollButtonHeight);
}

int LetterBar::tabHeight() const {
    // 268 / 26 is 10, so the tabs stay at the 14-pixel minimum and no longer all fit.
    return std::max(kMinTabHeight, panelHeight() / kLetterCount);
}

bool LetterBar::canScrollUp() const {
    return offset() < 0;
}

bool LetterBar::canScrollDown() const {
    const int h = tabHeight();
    // Tab Z's bottom edge is the offset plus 25 overlapping steps of h - 1 and one full tab
    // height: 25 * 13 + 14 = 339 pixels when nothing is scrolled.
    return offset() + (kLetterCount - 1) * (h - 1) + h > panelHeight();
}

int LetterBar::maxSteps() const {
    const int h = tabHeight();
    int steps = 0;
    // With a 268-pixel panel and 14-pixel tabs, the span shrinks 339, 326, …, 274, 261, so the
    // loop stops at 6 steps, the first at which tab Z ends inside the panel.
    while (steps < kLetterCount && -steps * (h - 1) + (kLetterCount - 1) * (h - 1) + h > panelHeight())
        ++steps;
    return steps;
}

void LetterBar::scrollUp() {
    if (!canScrollUp())
        return;
    --m_steps;
    layoutTabs();
}

void LetterBar::scrollDown() {
    if (!canScrollDown())
        return;
    ++m_steps;
    layoutTabs();
}

void LetterBar::resizeEvent(QResizeEvent *event) {
    layoutTabs();
    QWidget::resizeEvent(event);
}

void LetterBar::layoutTabs() {
    const int w = width();
    m_up->setGeometry(0, 0, w, kScrollButtonHeight);
    m_panel->setGeometry(0, kScrollButtonHeight, w, panelHeight());
    m_down->setGeometry(0, kScrollButtonHeight + panelHeight(), w, kScrollButtonHeight);

    // After a resize the old step count may scroll past tab Z, so it is brought back into range
    // before anything is placed.
    m_steps = std::clamp(m_steps, 0, maxSteps());
    const int h = tabHeight();
    const int top = offset();
    // The letter fills the face inside the tab's frame.
    QFont letterFont = font();
    letterFont.setBold(true);
    // A 14-pixel tab gets an 8-pixel letter; the size stays between 7 and 12 whatever the tab
    // height.
    letterFont.setPixelSize(std::clamp(h - 6, 7, 12));
    for (int i = 0; i < kLetterCount; ++i) {
        // Each tab starts one pixel above the previous tab's bottom, so their frames overlap.
        m_tabs[size_t(i)]->setGeometry(0, top + i * (h - 1), w, h);
        m_tabs[size_t(i)]->setFont(letterFont);
    }
    // A later tab overlaps the one before it by a pixel: it must be drawn over it.
    for (ColorButton *t : m_tabs)
        t->raise();
    m_up->setEnabled(canScrollUp());
    m_down->setEnabled(canScrollDown());
}

} // namespace gb::shell
