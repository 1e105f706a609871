#pragma once

#include "settings/colorblock.h"
#include "settings/options.h"
#include "settings/smallfiles.h"
#include "shell/leftpage.h"
#include "store/recordops.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QMenu;

namespace gb::store {
class Database;
class RecordOps;
class SortIndex;
} // namespace gb::store

namespace gb::shell {

class LetterBar;
class ColumnHeader;
class FormattedButton;
class HotButton;
class SortButton;

// The left page of the book: the sort strip, the column header, a page of record lines and
// the paging bar, with the letter tabs along the page's outer edge. It shows the current
// record set through LeftPage; a click on a line asks for that record's details.
//
// The page hooks the sort index's orderChanged and letterCountChanged callbacks (calling any
// that were set before it) and the record operations' refreshLeftPage, and lets go of them
// when it is destroyed.
class LeftPageWidget : public QWidget {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kLineHint = QStringLiteral("Left Click - Details; Right Click - Menu");
    static constexpr int kHelpTopic = 105; // the record lines and their menu
    static inline const QString kFirst = QStringLiteral("First");
    static inline const QString kPageUp = QStringLiteral("PgUp");
    static inline const QString kPageDown = QStringLiteral("PgDn");
    static inline const QString kLast = QStringLiteral("Last");
    static inline const QString kHomeHint = QStringLiteral("Click to visit Halvard home page");
    static inline const QString kQuickView = QStringLiteral("&Quick View");
    static inline const QString kViewCopyBuffer = QStringLiteral("&View Copy Buffer");
    static inline const QString kCopyRecord = QStringLiteral("&Copy Record");
    static inline const QString kPasteRecord = QStringLiteral("&Paste Record");
    static inline const QString kDeleteRecord = QStringLiteral("&Delete Record");
    static inline const QString kPrintRecord = QStringLiteral("P&rint Record");
    static inline const QString kFont = QStringLiteral("&Font...");
    static inline const QString kColor = QStringLiteral("C&olor...");
    static inline const QString kHelp = QStringLiteral("&Help");

    // The page's client area, in pixels.
    static constexpr int kMargin = 5;       // left of the sort strip and the header
    static constexpr int kSortTop = 3;      // the sort strip
    static constexpr int kHeaderTop = 25;   // the column header
    static constexpr int kStripHeight = 20; // both
    static constexpr int kLineLeft = 4;
    static constexpr int kLineSpacing = 2; // between two lines
    static constexpr int kLinesBelowHeader = 8;
    static constexpr int kFirstLineTop = kHeaderTop + kStripHeight + kLinesBelowHeader;
    static constexpr int kPagingBarHeight = 35;
    static constexpr int kPagingButtonWidth = 64;
    static constexpr int kHomeButtonWidth = 32;
    static constexpr int kPagingButtonHeight = 25;
    // Below this width the paging buttons show their glyphs alone, as squares.
    static constexpr int kFullPagingBarWidth = 4 * kPagingButtonWidth + kHomeButtonWidth + 12;

    enum PagingButton { First, PageUp, Home, PageDown, Last };

    // Everything passed in is kept by reference and must outlive the page.
    LeftPageWidget(store::Database &database, store::SortIndex &index, store::RecordOps &recordOps,
                   settings::UserOptions &options, QWidget *parent = nullptr);
    ~LeftPageWidget() override;

    // --- set-up
    // The field captions as labels.dat gave them (completed to every field).
    void setFieldCaptions(const QStringList &captions);
    const QStringList &fieldCaptions() const { return m_page.fieldCaptions; }
    void setDateFormats(const settings::DateFormats &formats);
    // Copy, paste and delete are not offered while the database is read-only.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // header.dat of the data folder; the header's defaults when it is missing.
    QString headerPath() const;
    bool loadHeader();
    bool saveHeader() const;
    // Asked before a record is deleted when the delete mode wants a confirmation; by default
    // the window that wants "YES" typed in.
    std::function<bool()> confirmDelete;

    // --- the parts
    LeftPage &page() { return m_page; }
    const LeftPage &page() const { return m_page; }
    QWidget *clientArea() const { return m_client; }
    SortButton *sortButton() const { return m_sort; }
    ColumnHeader *header() const { return m_header; }
    LetterBar *letterBar() const { return m_letterBar; }
    QWidget *pagingBar() const { return m_pagingBar; }
    HotButton *pagingButton(PagingButton which) const { return m_paging[which]; }
    const QList<FormattedButton *> &lines() const { return m_lines; }
    // The lines as last filled.
    const QVector<LeftPage::Line> &shownLines() const { return m_shown; }

    // --- geometry
    QFont recordFont() const;
    // 4 pixels of border, the record font's text height and a quarter of the smaller of that
    // and the default font's text height.
    int lineHeight() const { return m_lineHeight; }
    static int lineHeightFor(const QFont &recordFont, const QFont &defaultFont);
    int lineTop(int line) const { return kFirstLineTop + line * (m_lineHeight + kLineSpacing); }
    // How many lines a client area this high holds: at least one.
    static int linesFor(int clientHeight, int lineHeight);
    int linesPerPage() const { return int(m_lines.size()); }
    bool pagingBarCompact() const { return m_compact; }

    // --- colours: the record lines, the page and the letter tabs
    void setColorScheme(const settings::ColorScheme &scheme);
    const settings::ColorScheme &colorScheme() const { return m_scheme; }

    // --- the line menu, built as it is when it opens (and not shown)
    QMenu *buildLineMenu(int line);
    // The line that has the keyboard focus; the first line when none has it.
    int focusedLine() const;
    // Letter tabs are in use: the list shows one letter at a time.
    bool letterTabsInUse() const { return m_page.letterTabsInUse(); }

    // --- the menus of the page, opened without waiting
    // The column header's menu, under the header's left end unless a place is given.
    void showHeaderMenu();
    void showHeaderMenu(const QPoint &globalPos);
    // The sort strip's primary sort (1), secondary sort (2) or filter (3) menu.
    void showSortMenu(int which, const QPoint &globalPos);

public Q_SLOTS:
    // Fills the lines from the current record set and shows which commands apply.
    void refresh();
    // Another user changed the table: the letter counts and this page again, where they were,
    // and the keyboard focus left where it is.
    void showOtherUsersChanges();
    void firstPage();
    void pageUp();
    void pageDown();
    void lastPage();
    void selectLetter(char letter);
    // The data table's order changed: count the letters, show the sort fields, go to "A".
    void orderChanged();
    void showSortFields();
    // The sort strip's menus changed the choice: apply it.
    void applySortChoice();
    // What a click on a line does: the record at first + line is asked for.
    void chooseLine(int line);
    void showLineMenu(int line);
    void copyRecord(int line);
    void pasteRecord(int line);
    void deleteRecord(int line);
    // The record line font (FontRecordButtons): the lines are made again.
    void setRecordFont(const QFont &font);
    void chooseRecordFont();
    // The record on the right page, whose line is drawn selected.
    void setCurrentRecordNumber(uint32_t recordNumber);

Q_SIGNALS:
    void recordChosen(int position);
    // Another letter, order or filter: the records listed are another set.
    void recordSetChanged();
    void homePageRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What line shows, for the checks of the line commands.
    store::RecordOps::LineRecord lineRecord(int line) const;
    // A line command found the list out of date: the page is filled again and the user told.
    void lineOutOfDate(const QString &message);
    void layoutPage();
    void layoutPagingBar();
    void makeLines(int count);
    void remakeLines();
    void rebuildLineColumns();
    void headerChanged();
    void showShown();
    void showLetterTabs();
    void colourLine(FormattedButton *line) const;
    bool dataOpen() const;

    store::Database &m_db;
    store::SortIndex &m_index;
    store::RecordOps &m_ops;
    settings::UserOptions &m_options;
    LeftPage m_page;

    QWidget *m_client = nullptr;
    SortButton *m_sort = nullptr;
    ColumnHeader *m_header = nullptr;
    LetterBar *m_letterBar = nullptr;
    QWidget *m_pagingBar = nullptr;
    HotButton *m_paging[5] = {};
    QList<FormattedButton *> m_lines;
    QMenu *m_lineMenu = nullptr;
    QVector<LeftPage::Line> m_shown;
    settings::ColorScheme m_scheme;

    int m_lineHeight = 0;
    bool m_compact = false;
    bool m_readOnly = false;
    bool m_lettersApplied = false;
    std::function<void()> m_previousOrderChanged;
    std::function<void(int)> m_previousLetterCountChanged;
    std::function<void()> m_previousRefresh;
};

} // namespace gb::shell
