/*
 * Builds the right page's context menus (template button, template popup, page, caption) as new
 * QMenus parented to the page. Their actions are wired to RightPageWidget slots or lambdas and
 * enabled from the page's RightPage::Enabled flags, read once when a menu is built. popup() keeps
 * at most one menu open and sets each to delete itself when closed.
 */
#include "shell/ui/rightpagemenus.h"

#include "app/help.h"
#include "settings/templatelists.h"
#include "shell/recordstore.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/widgets/templateitems.h"
#include "store/recordops.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace gb::shell {

namespace {

// The values are listed as disabled entries: the submenu only shows the copy buffer and selects
// nothing.
void fillValueMenu(QMenu *menu, const QStringList &values) {
    for (const QString &v : values)
        menu->addAction(menuText(v))->setEnabled(false);
}

} // namespace

RightPageMenus::RightPageMenus(RightPageWidget &page) : m_page(page) {}

// The previous menu is closed before the next is shown; with WA_DeleteOnClose, each menu is
// deleted once it closes.
void RightPageMenus::popup(QMenu *menu, const QPoint &globalPos) {
    if (m_open)
        m_open->close();
    m_open = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// A disabled heading and one checkable Blank entry, checked when the template button already shows
// Blank; choosing it sets the button's text.
QMenu *RightPageMenus::buildTemplateMenu() {
    auto *menu = new QMenu(&m_page);
    menu->setObjectName(QStringLiteral("TemplateMenu"));
    menu->addAction(kTemplatesHeading)->setEnabled(false);
    QAction *blank = menu->addAction(RightPageWidget::kBlank);
    blank->setObjectName(QStringLiteral("M_TemplateBlank"));
    blank->setCheckable(true);
    QPushButton *button = m_page.templateButton();
    blank->setChecked(button->text() == RightPageWidget::kBlank);
    QObject::connect(blank, &QAction::triggered, button,
                     [button] { button->setText(RightPageWidget::kBlank); });
    return menu;
}

QMenu *RightPageMenus::buildTemplatePopupMenu() {
    auto *menu = new QMenu(&m_page);
    menu->setObjectName(QStringLiteral("TemplatePopupMenu"));
    QMenu *replace = menu->addMenu(kTemplateReplace);
    replace->setObjectName(QStringLiteral("M_ReplaceWithTemplate"));
    replace->setEnabled(m_page.page().enabled().replaceWithTemplate);
    RightPageWidget *page = &m_page;
    // Blank clears the page's editors through RecordStore, then updateState refreshes the page so
    // its enabled flags follow the cleared record.
    QObject::connect(replace->addAction(RightPageWidget::kBlank), &QAction::triggered, page, [page] {
        RecordStore::clear(page->editors());
        page->updateState();
    });
    menu->addAction(kSaveToTemplate)->setEnabled(false); // record templates come later
    menu->addSeparator();
    QAction *help = menu->addAction(kHelp);
    help->setEnabled(app::helpAvailable());
    QObject::connect(help, &QAction::triggered, [] { app::showHelp(kTemplateHelpTopic); });
    return menu;
}

QMenu *RightPageMenus::buildPageMenu() {
    auto *menu = new QMenu(&m_page);
    menu->setObjectName(QStringLiteral("RightPageMenu"));
    RightPageWidget *page = &m_page;
    // The flags are copied once, so the menu shows the state at the moment it was built, not when
    // an action is chosen.
    const RightPage::Enabled e = page->page().enabled();
    QMenu *replace = menu->addMenu(kReplaceWithTemplate);
    replace->setObjectName(QStringLiteral("M_ReplaceRecordWithTemplate"));
    replace->setEnabled(e.replaceWithTemplate);
    QObject::connect(replace->addAction(RightPageWidget::kBlank), &QAction::triggered, page, [page] {
        RecordStore::clear(page->editors());
        page->updateState();
    });
    QAction *save = menu->addAction(kSaveToTemplate);
    save->setObjectName(QStringLiteral("M_SaveRecordToTemplate"));
    save->setEnabled(false); // record templates come later
    menu->addSeparator();
    QMenu *buffer = menu->addMenu(kViewCopyBuffer);
    buffer->setObjectName(QStringLiteral("M_ViewCopyBuffer"));
    buffer->setEnabled(e.paste);
    // The buffer values are read only when paste is enabled; otherwise the submenu stays empty and
    // disabled.
    if (e.paste)
        fillValueMenu(buffer, page->recordOps().copyBufferValues(page->schema().dateFormats));
    menu->addSeparator();
    // add names each action and sets its enabled flag, returning it for the connect.
    auto add = [menu](const QString &text, const char *name, bool enabled) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        return a;
    };
    QObject::connect(add(kPasteRecord, "M_PasteRecord", e.paste), &QAction::triggered, page,
                     &RightPageWidget::pasteRecord);
    QObject::connect(add(kCopyRecord, "M_CopyRecord", e.copy), &QAction::triggered, page,
                     &RightPageWidget::copyRecord);
    QObject::connect(add(kUndoChanges, "M_UndoChanges", e.undo), &QAction::triggered, page,
                     &RightPageWidget::undo);
    QObject::connect(add(kDeleteRecord, "M_DeleteRecord", e.deleteRecord), &QAction::triggered, page,
                     &RightPageWidget::deleteRecord);
    QObject::connect(add(kPrintRecord, "M_PrintRecord", page->printEnabled()), &QAction::triggered, page,
                     &RightPageWidget::printRecordRequested);
    // Synchronise is disabled while the page holds a new record.
    QObject::connect(add(kSynchronize, "M_Synchronize", !page->page().isNewRecord()), &QAction::triggered,
                     page, &RightPageWidget::synchronise);
    menu->addSeparator();
    QObject::connect(add(kHelp, "M_Help", app::helpAvailable()), &QAction::triggered,
                     [] { app::showHelp(kPageHelpTopic); });
    return menu;
}

QMenu *RightPageMenus::buildCaptionMenu(int field) {
    auto *menu = new QMenu(&m_page);
    menu->setObjectName(QStringLiteral("CaptionMenu"));
    RightPageWidget *page = &m_page;
    QAction *text = menu->addAction(kCaptionText);
    text->setObjectName(QStringLiteral("M_CaptionText"));
    // field is captured by value, so the action changes the caption the menu was opened for.
    QObject::connect(text, &QAction::triggered, page, [page, field] { page->changeCaptionText(field); });
    menu->addAction(kCaptionColor)->setEnabled(false); // the colour dialog comes with the schemes
    // labelTemplates() may return null: Load and Save are disabled then, and their lambdas check
    // the pointer again.
    settings::CaptionTemplateList *templates = page->labelTemplates();
    QAction *load = menu->addAction(kCaptionLoad);
    load->setObjectName(QStringLiteral("M_CaptionLoad"));
    load->setEnabled(templates != nullptr);
    QObject::connect(load, &QAction::triggered, page, [page, templates] {
        // The captions are read again, from the template or, when that fails, from labels.dat:
        // they are shown again and written to labels.dat (captionsChanged).
        store::RecordSchema &schema = page->schema();
        // Nothing is replaced when loading returns false.
        if (!templates || !loadCaptionTemplate(*templates, schema.captions, page))
            return;
        schema.setCaptions(schema.captions);
        page->captionsReplaced();
    });
    QAction *save = menu->addAction(kCaptionSave);
    save->setObjectName(QStringLiteral("M_CaptionSave"));
    save->setEnabled(templates != nullptr);
    QObject::connect(save, &QAction::triggered, page, [page, templates] {
        if (templates)
            saveCaptionTemplate(*templates, page->schema().captions);
    });
    return menu;
}

} // namespace gb::shell
