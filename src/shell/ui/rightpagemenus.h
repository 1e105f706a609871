#pragma once

#include <QPointer>
#include <QString>

class QMenu;
class QPoint;

namespace gb::settings {
class CaptionTemplateList;
}

namespace gb::shell {

class RightPageWidget;

// The right page's pop-up menus: the page menu (right click, F4), the caption menu of a field's
// label, and the template button's two menus. Each is built as it is when it opens; the items
// act on the page they belong to.
class RightPageMenus {
public:
    // Texts the user sees.
    static inline const QString kTemplatesHeading = QStringLiteral("Templates For Adding New Records:");
    static constexpr int kTemplateHelpTopic = 99; // the template button
    static constexpr int kPageHelpTopic = 31;     // the right page and its menu
    static inline const QString kReplaceWithTemplate = QStringLiteral("R&eplace Record With Template");
    static inline const QString kTemplateReplace = QStringLiteral("&Replace Record With Template");
    static inline const QString kSaveToTemplate = QStringLiteral("&Save Record To Template");
    static inline const QString kViewCopyBuffer = QStringLiteral("&View Copy Buffer");
    static inline const QString kPasteRecord = QStringLiteral("&Paste Record");
    static inline const QString kCopyRecord = QStringLiteral("&Copy Record");
    static inline const QString kUndoChanges = QStringLiteral("&Undo Changes");
    static inline const QString kDeleteRecord = QStringLiteral("&Delete Record");
    static inline const QString kPrintRecord = QStringLiteral("P&rint Record");
    static inline const QString kSynchronize = QStringLiteral("S&ynchronize");
    static inline const QString kHelp = QStringLiteral("&Help");
    static inline const QString kCaptionText = QStringLiteral("&Text...");
    static inline const QString kCaptionColor = QStringLiteral("&Color...");
    static inline const QString kCaptionLoad = QStringLiteral("&Load From Template...");
    static inline const QString kCaptionSave = QStringLiteral("&Save As Template...");

    explicit RightPageMenus(RightPageWidget &page);

    // The menus, built and not shown; the caller owns them.
    QMenu *buildPageMenu();
    QMenu *buildCaptionMenu(int field);
    QMenu *buildTemplateMenu();
    QMenu *buildTemplatePopupMenu();

    // Shows a menu built for the purpose, closing the one still open; it goes when it closes.
    void popup(QMenu *menu, const QPoint &globalPos);

private:
    RightPageWidget &m_page;
    QPointer<QMenu> m_open;
};

} // namespace gb::shell
