#pragma once

#include "settings/colorblock.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QToolButton;

namespace gb::shell {

class ColorButton;

// The strip of letter tabs beside the record list: a scroll button, the tabs "A" to "Z" and a
// second scroll button, top to bottom. A tab is coloured by whether records begin with its
// letter; the tab of the current letter is drawn down. Tabs that do not fit the strip are
// reached through the scroll buttons.
class LetterBar : public QWidget {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kScrollUpHint = QStringLiteral("Scroll Letter Bar Up");
    static inline const QString kScrollDownHint = QStringLiteral("Scroll Letter Bar Down");
    static inline const QString kPanelHint =
        QStringLiteral("If Letter Tabs are disabled select Primary Sort Field");
    static QString tabHint(char letter); // "Jump to Page beginning with A"

    static constexpr int kWidth = 24;
    static constexpr int kScrollButtonHeight = 16;
    static constexpr int kMinTabHeight = 14;
    static constexpr int kLetterCount = 26;

    // The colours of the default colour scheme until one is set.
    struct Colors {
        QColor text = QColor(0, 0, 255); // letters with records
        QColor bgnd = QColor(192, 192, 192);
        QColor emptyText = QColor(128, 128, 128); // letters without records
        QColor emptyBgnd = QColor(192, 192, 192);
        QColor selText = QColor(255, 255, 255); // the current letter
        QColor selBgnd = QColor(128, 128, 128);
    };
    // The letter tab colours of a colour scheme.
    static Colors colorsFrom(const settings::ColorScheme &scheme);

    explicit LetterBar(QWidget *parent = nullptr);

    // --- the parts
    ColorButton *tab(char letter) const; // 'A'..'Z'; nullptr for anything else
    QToolButton *scrollUpButton() const { return m_up; }
    QToolButton *scrollDownButton() const { return m_down; }
    QWidget *panel() const { return m_panel; }

    // --- what the tabs show
    void setColors(const Colors &colors);
    void setColorScheme(const settings::ColorScheme &scheme) { setColors(colorsFrom(scheme)); }
    const Colors &colors() const { return m_colors; }
    void setCount(char letter, int64_t count);
    void setCounts(const std::array<int64_t, kLetterCount> &counts);
    int64_t count(char letter) const;
    // Selects the tab of letter (scrolled into view); 0 selects none.
    void setSelectedLetter(char letter);
    char selectedLetter() const; // 0 when none
    // Greyed tabs take no clicks.
    void setTabsEnabled(bool on);
    bool tabsEnabled() const { return m_tabsEnabled; }

    // --- scrolling
    int panelHeight() const; // between the scroll buttons
    int tabHeight() const;   // the panel's height / 26, at least kMinTabHeight
    int scrollSteps() const { return m_steps; }
    bool canScrollUp() const;   // tab A begins above the panel
    bool canScrollDown() const; // tab Z ends below the panel
    void scrollUp();
    void scrollDown();

    QSize sizeHint() const override { return {kWidth, 400}; }

Q_SIGNALS:
    void letterClicked(char letter);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int offset() const { return -m_steps * (tabHeight() - 1); }
    int maxSteps() const;
    void recolour(char letter);
    void layoutTabs();

    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QWidget *m_panel = nullptr;
    std::array<ColorButton *, kLetterCount> m_tabs{};
    std::array<int64_t, kLetterCount> m_counts{};
    Colors m_colors;
    int m_steps = 0; // how many times the tabs were moved up
    bool m_tabsEnabled = true;
};

} // namespace gb::shell
