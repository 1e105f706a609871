#pragma once

#include "settings/colorblock.h"
#include "settings/options.h"
#include "shell/fieldlayout.h"
#include "shell/rightpage.h"
#include "shell/ui/widgeteditors.h"
#include "shell/ui/widgets/templateitems.h"

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace gb::store {
class Database;
class RecordOps;
class SortIndex;
} // namespace gb::store

namespace gb::shell {

class LeftPageWidget;
class FieldMenu;
class RightPageMenus;

// The right page of the book: the status strip with the template button, the four tabs of
// field editors and the record speed bar with the record counter. What it does with the record
// is RightPage's; this is the widgets around it.
class RightPageWidget : public QWidget {
    Q_OBJECT
public:
    // Texts the user sees.
    static constexpr int kPictureHelpTopic = 132; // the picture fields
    static inline const QString kBlank = QStringLiteral("Blank");
    static inline const QString kTemplateHint =
        QStringLiteral("Left Click - Select New Record Template; Right Click - Popup Menu");
    static inline const QString kSpeedBarHint =
        QStringLiteral("This is a Speed Bar for the Current Record (above)");
    static inline const QString kTabHint = QStringLiteral("Use Drag and Drop to change the Tab Order");
    static inline const QString kCaptionHint = QStringLiteral("Click to Display Popup Menu");
    static inline const QString kChangeLabelCaption = QStringLiteral("Change Label Text");
    static inline const QString kChangeLabelPrompt = QStringLiteral("Enter New Text:");

    // The page's parts, in pixels.
    static constexpr int kInitialWidth = 280;
    static constexpr int kStatusHeight = 16;
    static constexpr int kTemplateButtonWidth = 91;
    static constexpr int kSpeedBarHeight = 30;
    static constexpr int kSpeedButtonWidth = 24;
    static constexpr int kSpeedButtonHeight = 23;
    static constexpr int kFieldsBottomMargin = 6; // below the lowest field of a scrolled page
    // The tab page on which the editors' designed places hold.
    static inline const QSize kBaseTabPageSize = QSize(272, 326);

    enum SpeedButton {
        Synchronize,
        Print,
        Delete,
        Undo,
        Copy,
        Paste,
        Capture,
        GoTo,
        Previous,
        Next,
        ButtonCount
    };

    // Everything passed in is kept by reference and must outlive the page.
    RightPageWidget(store::Database &database, store::SortIndex &index, store::RecordOps &recordOps,
                    LeftPageWidget &leftPage, settings::UserOptions &options, store::RecordSchema &schema,
                    QWidget *parent = nullptr);
    ~RightPageWidget() override;

    RightPage &page() { return *m_page; }
    WidgetEditors &editors() { return m_editors; }
    FieldMenu *fieldMenu() const { return m_fieldMenu.get(); }

    // --- the parts
    QWidget *editor(int field) const { return m_editors.editor(field); }
    QLabel *caption(int field) const;
    QTabWidget *tabs() const { return m_tabs; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *templateButton() const { return m_template; }
    QAbstractButton *speedButton(SpeedButton which) const { return m_buttons[which]; }
    QLabel *positionLabel() const { return m_position; }
    QLabel *percentLabel() const { return m_percent; }
    QWidget *speedBar() const { return m_speedBar; }
    // The field whose editor holds the keyboard focus, 0 for none.
    int focusedField() const;
    // The tab (1..4) a field's editor is on, and that tab's index in the display order.
    int tabIndexOf(int tab) const;

    // --- tabs in display order, as a line of tab numbers such as "1234"
    QString tabOrder() const;
    void setTabOrder(const QString &order);
    // Makes the n-th tab in display order (from 1) the active one, when it exists.
    void selectTab(int n);

    // --- captions, formats, fonts, colours
    void applyCaptions();
    void applyDateFormats();
    void applyFonts();
    void setColorScheme(const settings::ColorScheme &scheme);
    const settings::ColorScheme &colorScheme() const { return m_colors; }
    int oneLineHeight() const { return m_oneLineHeight; }
    const FieldLayout &layout() const { return m_layout; }

    // --- the pop-up menus
    RightPageMenus &menus() { return *m_menus; }
    // What the menus work with.
    store::RecordOps &recordOps() { return m_ops; }
    store::RecordSchema &schema() { return m_schema; }
    // The captions were replaced as a whole: shown again and reported (captionsChanged).
    void captionsReplaced();
    // Print Record (the speed bar button and the page menu's item), on once a print command is
    // connected to printRecordRequested.
    bool printEnabled() const;
    void setPrintEnabled(bool enabled);

    // A found text: the field's tab comes forward, the editor is highlighted and, in the notes,
    // the match selected. A field without an editor does nothing.
    void showFindMatch(int field, int offset, int length);
    void clearFindMatch();
    int highlightedField() const { return m_highlighted; }

public Q_SLOTS:
    // Shows what the page's state says: counter, status, enabled commands, editor colours.
    void updateState();
    void newRecord();
    void undo();
    void copyRecord();
    void pasteRecord();
    void deleteRecord();
    void previous();
    void next();
    void synchronise();
    void showPageMenu(const QPoint &globalPos);
    void showCaptionMenu(int field);
    void changeCaptionText(int field);
    // The page's layout follows its size, the fonts and the splitter.
    void layoutFields();

Q_SIGNALS:
    // The record shown or its state changed: the left page follows.
    void recordChanged();
    // A caption was renamed (labels.dat is saved by the owner).
    void captionsChanged();
    // The enabled state of the record commands changed.
    void commandsChanged();
    // Print Record was chosen on the page.
    void printRecordRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStatusStrip();
    void buildTabs();
    void buildSpeedBar();
    QWidget *createEditor(const store::FieldDescriptor &f, QWidget *page);
    void layoutSpeedBar();
    void applyEditorColors();
    void focusField(int field);
    QVector<int> tabDisplayOrder() const;

    store::Database &m_db;
    store::RecordOps &m_ops;
    LeftPageWidget &m_left;
    settings::UserOptions &m_options;
    store::RecordSchema &m_schema;
    WidgetEditors m_editors;
    std::unique_ptr<RightPage> m_page;
    std::unique_ptr<FieldMenu> m_fieldMenu;
    std::unique_ptr<RightPageMenus> m_menus;
    bool m_printEnabled = false;

    QWidget *m_statusStrip = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_template = nullptr;
    QTabWidget *m_tabs = nullptr;
    QVector<QWidget *> m_tabPages;   // by tab number - 1: the tab's scrolling page ("Part1" ...)
    QVector<QWidget *> m_fieldPages; // by tab number - 1: the page inside it that holds the fields
    QVector<QLabel *> m_captions;    // by field - 1
    QWidget *m_speedBar = nullptr;
    QAbstractButton *m_buttons[ButtonCount] = {};
    QLabel *m_position = nullptr;
    QLabel *m_percent = nullptr;

    settings::ColorScheme m_colors;
    FieldLayout m_layout = baseFieldLayout();
    int m_oneLineHeight = kBaseOneLineHeight;
    bool m_layingOut = false;
    int m_highlighted = 0;
    uint32_t m_highlightedRecord = 0; // the record number of the record it was found in

public:
    // The caption templates (labels.tml) of the caption menu's "&Load From Template..." and
    // "&Save As Template..."; the list outlives the page. Without one both items are disabled.
    void setLabelTemplates(settings::CaptionTemplateList *list) { m_labelTemplates = list; }
    settings::CaptionTemplateList *labelTemplates() const { return m_labelTemplates; }

private:
    settings::CaptionTemplateList *m_labelTemplates = nullptr;
};

} // namespace gb::shell
