#pragma once

#include "shell/ui/widgets/templateitems.h"

#include "settings/headertemplatelist.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QMenu;

namespace gb::shell {

// The column header of the record list: one section per shown field, each with the field's
// caption and a width. Dividers are dragged to resize, sections are dragged to reorder, and
// the pop-up menu inserts and removes fields. Every change the user makes ends in columnsChanged.
//
// The header templates: with a template list set, the menu's template items save, load and
// delete its templates themselves (a loaded template ends in columnsChanged too); without one they
// only report what the user chose (templateLoadChosen, templateSaveChosen, templateDeleteChosen).
class ColumnHeader : public QWidget, public settings::HeaderColumnsTarget {
    Q_OBJECT
public:
    struct Section {
        QString caption;
        int width = 0;   // pixels
        int percent = 0; // of the header's width, 0..100
        int field = -1;  // the field number minus 1; -1 when no field has the caption
        bool operator==(const Section &) const = default;
    };

    // Texts the user sees.
    static inline const QString kInsertField = QStringLiteral("&Insert New Field");
    static inline const QString kRemoveField = QStringLiteral("&Remove Field");
    static inline const QString kLoadTemplate = kLoadTemplateItem;
    static inline const QString kSaveTemplate = kSaveTemplateItem;
    static inline const QString kDeleteTemplate = kDeleteTemplateItem;
    static inline const QString kHelp = QStringLiteral("&Help");
    static inline const QString kSaveTemplateCaption = QStringLiteral("Save Header As Template");
    static inline const QString kTemplateName = kTemplateNameLabel;

    static constexpr int kBorderZone = 4;     // pixels either side of a divider that grab it
    static constexpr int kMinAfterResize = 4; // narrowest a section is left by a resize
    static constexpr int kHalvable = 20;      // narrowest section halved to make room

    explicit ColumnHeader(QWidget *parent = nullptr);
    ~ColumnHeader() override;

    // --- what the header knows of the fields
    // The field captions in field order: field n (caption n - 1) is column n + 1.
    void setFieldCaptions(const QStringList &captions) { m_captions = captions; }
    const QStringList &fieldCaptions() const { return m_captions; }
    // The memo and picture columns (column positions), which the header never offers.
    void setColumnKinds(const QVector<int> &memo, const QVector<int> &picture);
    void setHeaderTemplates(const QStringList &names) { m_templates = names; }
    // The list the template items work on (it outlives the header); nullptr for none.
    void setTemplateList(settings::HeaderTemplateList *list) { m_templateList = list; }
    settings::HeaderTemplateList *templateList() const { return m_templateList; }

    // --- the sections
    const QList<Section> &sections() const { return m_sections; }
    int count() const { return int(m_sections.size()); }
    void setSections(const QList<Section> &sections); // recomputes the percentages
    QRect sectionRect(int index) const;
    int sectionAt(int x) const; // -1 past the last section

    // header.dat; a missing file, or one without columns, gives field 1 at 50 pixels and field
    // 2 at 100. The field numbers are linked from the captions.
    bool load(const QString &path);
    bool save(const QString &path) const;
    // Each section takes its field's caption again, keeping its width.
    void applyCaptions();
    // Each section's field number is looked up from its caption.
    void linkCaptions();
    // The columns as header.dat and the header templates keep them: caption and width. Setting
    // them links the captions and recomputes the percentages (no columnsChanged).
    QList<settings::HeaderColumn> headerColumns() const override;
    void setHeaderColumns(const QList<settings::HeaderColumn> &columns) override;
    // Width x 100 / header width, rounded; 0 while the header has no width.
    void recomputePercentages();

    // --- what the user does (each ends in columnsChanged)
    // Appends a section for the field (0-based) and makes room for it.
    void insertField(int field);
    // Removes a section; never the only one.
    void removeSection(int index);
    // Drops the section dragged from index at x: it moves to the first section whose right
    // edge is at or right of x (the last place when there is none).
    void dropSection(int from, int x);
    // The user made a section this wide: no narrower than 4 pixels.
    void userResized(int index, int width);

    // The pop-up menu, built as it is when it opens (and not shown).
    QMenu *buildMenu();
    // Builds the pop-up menu and opens it at a global position without waiting.
    void popupMenu(const QPoint &globalPos);

    QSize sizeHint() const override;

Q_SIGNALS:
    void columnsChanged();
    void templateLoadChosen(const QString &name);
    void templateSaveChosen(const QString &name);
    void templateDeleteChosen(const QString &name);
    void helpRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int dividerAt(int x) const; // the section whose right edge is near x, or -1
    int dropIndex(int x) const;
    void changed();
    void describe();
    void saveTemplate();

    QList<Section> m_sections;
    QStringList m_captions;
    QVector<int> m_memo, m_picture;
    QStringList m_templates;
    settings::HeaderTemplateList *m_templateList = nullptr;
    QMenu *m_menu = nullptr;

    enum class Drag { None, Resize, Move };
    Drag m_drag = Drag::None;
    int m_dragIndex = -1;
    int m_pressX = 0;
    int m_startWidth = 0;
    int m_dropX = -1; // while moving: where the section would go
};

} // namespace gb::shell
