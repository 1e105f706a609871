#pragma once

#include "shell/ui/widgets/templateitems.h"

#include "settings/filtertemplatelist.h"
#include "store/sortindex.h"

#include <QPixmap>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QMenu;
class QAction;
class QToolButton;

namespace gb::shell {

// The strip above the record list: the primary sort field, the secondary sort field and the
// filter state, as three buttons that never take the focus. A click on a button reports it;
// the right button opens its menu, which changes the sort choice of the SortIndex it works on.
// The owner applies the new choice and then shows it again through setLabels().
//
// The filter templates: with a template list set, the filter menu's template items save, load
// and delete the templates themselves, and a template loaded into the filter fires
// quickFilterLoaded (the owner applies it); without one they only report what the user chose
// (templateLoadChosen, templateSaveChosen, templateDeleteChosen).
class SortButton : public QWidget {
    Q_OBJECT
public:
    using FilterState = store::FilterState;

    // Texts the user sees.
    static inline const QString kEntryOrder = QStringLiteral("Entry Order");
    static inline const QString kNone = QStringLiteral("NONE");
    static inline const QString kAscending = QStringLiteral("Ascending");
    static inline const QString kDescending = QStringLiteral("Descending");
    static inline const QString kPrimaryField = QStringLiteral("&Primary Sort Field");
    static inline const QString kPrimaryDirection = QStringLiteral("&Sort Direction");
    static inline const QString kSecondaryField = QStringLiteral("&Secondary Sort Field");
    static inline const QString kSecondaryDirection = QStringLiteral("Sort &Direction");
    static inline const QString kHelp = QStringLiteral("&Help");
    static inline const QString kLoadTemplate = kLoadTemplateItem;
    static inline const QString kSaveTemplate = kSaveTemplateItem;
    static inline const QString kDeleteTemplate = kDeleteTemplateItem;
    static inline const QString kSaveTemplateCaption = QStringLiteral("Save Filter As Template");
    static inline const QString kTemplateName = kTemplateNameLabel;
    static QString filterStateText(FilterState state);

    explicit SortButton(QWidget *parent = nullptr);

    // --- what the strip shows
    QString label1() const { return m_label1; }
    QString label2() const { return m_label2; }
    bool isDown1() const { return m_down1; }
    bool isDown2() const { return m_down2; }
    // Both field captions and both directions (true: descending, a down arrow) at once.
    void setLabels(const QString &label1, const QString &label2, bool down1, bool down2);
    FilterState filterState() const { return m_filterState; }
    void setFilterState(FilterState state);
    QPixmap filterBmp() const { return m_filterBmp; }
    void setFilterBmp(const QPixmap &glyph); // a null pixmap brings back the funnel
    void setHint1(const QString &hint);
    void setHint2(const QString &hint);
    void setHint3(const QString &hint);
    QToolButton *button(int which) const; // 1, 2 or 3

    // --- what the menus work on
    void setIndex(store::SortIndex *index) { m_index = index; }
    store::SortIndex *index() const { return m_index; }
    // The field captions in field order: field n (caption n - 1) is column n + 1.
    void setFieldCaptions(const QStringList &captions) { m_captions = captions; }
    // The column sets of the data table (column positions), as Database reports them.
    void setColumnKinds(const QVector<int> &text, const QVector<int> &memo, const QVector<int> &picture);
    void setFilterTemplates(const QStringList &names) { m_templates = names; }
    // The list the template items work on (it outlives the button); nullptr for none.
    void setTemplateList(settings::FilterTemplateList *list) { m_templateList = list; }
    settings::FilterTemplateList *templateList() const { return m_templateList; }

    // The menus, built from the current state as when they open (and not shown).
    QMenu *buildSortMenu1();
    QMenu *buildSortMenu2();
    QMenu *buildFilterMenu();
    // Builds menu 1, 2 or 3 and opens it at a global position without waiting.
    void popupMenu(int which, const QPoint &globalPos);

    QSize sizeHint() const override { return {300, 20}; }

Q_SIGNALS:
    void buttonClicked(int button); // the first (1) or the second (2) button
    void filterButtonClicked();
    // A filter template was loaded from the menu (or the filter button clicked with Ctrl held).
    void quickFilterLoaded();
    void sortFieldChosen();
    void primaryMenuChosen();
    void secondaryMenuChosen();
    void filterStateChosen();
    void templateLoadChosen(const QString &name);
    void templateSaveChosen(const QString &name);
    void templateDeleteChosen(const QString &name);
    void helpRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    store::SortIndex::Choice &choice();
    bool isText(int column) const { return m_text.contains(column); }
    bool isMemoOrPicture(int column) const { return m_memo.contains(column) || m_picture.contains(column); }
    bool secondarySet() const;
    bool bothText();
    void chooseField(bool primary, int column);
    void chooseDirection(bool primary, bool descending, QAction *ascending, QAction *descendingAction);
    void chooseFilterState(FilterState state);
    void saveTemplate();
    void refreshButtons();
    void layoutButtons();
    static void resetMenu(QMenu *menu);

    QToolButton *m_buttons[3] = {};
    QMenu *m_menus[3] = {};
    store::SortIndex *m_index = nullptr;
    store::SortIndex::Choice m_ownChoice; // used while no index is set
    QStringList m_captions;
    QVector<int> m_text, m_memo, m_picture;
    QStringList m_templates;
    settings::FilterTemplateList *m_templateList = nullptr;
    QString m_label1 = kEntryOrder;
    QString m_label2 = kNone;
    bool m_down1 = false;
    bool m_down2 = false;
    FilterState m_filterState = FilterState::AllRecords;
    QPixmap m_filterBmp;
};

} // namespace gb::shell
