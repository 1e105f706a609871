/*
 * Gives text-like field editors their own context menu. attach stores the field kind as a dynamic
 * property on the editor, sets its help topic, and switches the widget that receives the right
 * click to a custom menu. Each request builds a new menu through build, which reads the property
 * and the editor's current state to decide which items are enabled. An editor is a QPlainTextEdit
 * memo, a QLineEdit, or a ButtonEdit or LookupEdit with an inner line edit, and each action calls
 * whichever one is present. Load and Save move memo text to and from files, and Font writes into
 * UserOptions and reports the change through fontChanged.
 */
#include "shell/ui/fieldmenu.h"

#include "app/help.h"
#include "app/prompt.h"
#include "editors/ui/buttonedit.h"
#include "editors/ui/lookupedit.h"
#include "platform/text/codepage.h"
#include "shell/ui/fonts.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace gb::shell {

namespace {

// attach writes this property and build reads it back to know the field kind.
const char *const kKindProperty = "gbFieldKind";

// Returns the inner line edit of the composite editors, the widget itself for a plain QLineEdit,
// and null for anything else, including a memo.
QLineEdit *lineEditOf(QWidget *editor) {
    if (auto *e = qobject_cast<QLineEdit *>(editor))
        return e;
    if (auto *e = qobject_cast<editors::ButtonEdit *>(editor))
        return e->edit();
    if (auto *e = qobject_cast<editors::LookupEdit *>(editor))
        return e->lineEdit();
    return nullptr;
}

} // namespace

// Keeps a reference to the options, which must outlive this object; the Font and Auto-Fill items
// write into them.
FieldMenu::FieldMenu(settings::UserOptions &options, QObject *parent) : QObject(parent), m_options(options) {}

// Only these five kinds get this menu. attach leaves every other kind alone.
bool FieldMenu::hasFieldMenu(store::FieldKind kind) {
    switch (kind) {
    case store::FieldKind::Text:
    case store::FieldKind::Phone:
    case store::FieldKind::Currency:
    case store::FieldKind::Notes:
    case store::FieldKind::Lookup: return true;
    default: return false;
    }
}

void FieldMenu::attach(QWidget *editor, store::FieldKind kind) {
    if (!editor || !hasFieldMenu(kind))
        return;
    editor->setProperty(kKindProperty, int(kind));
    app::setHelpTopic(editor, kHelpTopic);
    QWidget *target = editor;
    // The right click lands on the inner line edit, so that widget gets the custom menu. The outer
    // editor is still the one passed to build, for its kind property and enabled state.
    if (QLineEdit *line = lineEditOf(editor))
        target = line;
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is parented to the editor and deleted when it closes, so each right click builds a
    // new menu that reflects the current selection, text and undo state.
    connect(target, &QWidget::customContextMenuRequested, this, [this, editor, target](const QPoint &pos) {
        QMenu *menu = build(editor);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(target->mapToGlobal(pos));
    });
}

QMenu *FieldMenu::build(QWidget *editor) {
    auto *menu = new QMenu(editor);
    menu->setObjectName(QStringLiteral("FieldMenu"));
    const auto kind = store::FieldKind(editor->property(kKindProperty).toInt());
    auto *memo = qobject_cast<QPlainTextEdit *>(editor);
    // A memo takes precedence, and line stays null for it.
    QLineEdit *line = memo ? nullptr : lineEditOf(editor);
    const bool lookup = kind == store::FieldKind::Lookup;
    // Read-only means the editor is disabled or its inner text widget is set read-only. Copy, Save
    // and Font stay enabled even then.
    const bool readOnly =
        !editor->isEnabled() || (line && line->isReadOnly()) || (memo && memo->isReadOnly());

    const bool selected = memo ? memo->textCursor().hasSelection() : line && line->hasSelectedText();
    const bool hasText = memo ? !memo->document()->isEmpty() : line && !line->text().isEmpty();
    const bool canUndo = memo ? memo->document()->isUndoAvailable() : line && line->isUndoAvailable();

    auto add = [menu](const QString &text, const char *name, bool enabled) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        return a;
    };
    // Lookup editors get no Undo item.
    if (!lookup) {
        QAction *undo = add(kUndo, "M_Undo", canUndo && !readOnly);
        connect(undo, &QAction::triggered, editor, [memo, line] {
            if (memo)
                memo->undo();
            else if (line)
                line->undo();
        });
        menu->addSeparator();
    }
    QAction *cut = add(kCut, "M_Cut", selected && !readOnly);
    QAction *copy = add(kCopy, "M_Copy", selected);
    QAction *paste = add(kPaste, "M_Paste", !readOnly);
    QAction *del = add(kDelete, "M_Delete", selected && !readOnly);
    menu->addSeparator();
    // Select All is enabled only when there is text and nothing is selected. For example, "abc"
    // with "b" selected leaves it disabled.
    QAction *all = add(kSelectAll, "M_SelectAll", !selected && hasText);
    // Connected with the editor as context, so these connections are dropped if the editor is
    // deleted before the menu.
    connect(cut, &QAction::triggered, editor, [memo, line] { memo ? memo->cut() : line->cut(); });
    connect(copy, &QAction::triggered, editor, [memo, line] { memo ? memo->copy() : line->copy(); });
    connect(paste, &QAction::triggered, editor, [memo, line] { memo ? memo->paste() : line->paste(); });
    connect(del, &QAction::triggered, editor, [memo, line] {
        if (memo)
            memo->textCursor().removeSelectedText();
        else
            line->del();
    });
    connect(all, &QAction::triggered, editor, [memo, line] { memo ? memo->selectAll() : line->selectAll(); });
    menu->addSeparator();
    // Load and Save appear only for memos. Load is disabled when read-only, and Save is always
    // enabled.
    if (memo) {
        QAction *load = add(kLoad, "M_Load", !readOnly);
        QAction *save = add(kSave, "M_Save", true);
        connect(load, &QAction::triggered, this, [this, memo] { loadText(memo); });
        connect(save, &QAction::triggered, this, [this, memo] { saveText(memo); });
        menu->addSeparator();
    }
    QAction *font = add(kFont, "M_Font", true);
    connect(font, &QAction::triggered, this, [this, editor, memo] { chooseFont(editor, memo != nullptr); });
    add(kColor, "M_Color", false); // the colour dialog comes with the colour schemes
    if (lookup) {
        add(kEditList, "M_EditList", false); // the list editor comes with the lookup lists
        QAction *fill = add(kAutoFill, "M_AutoFill", true);
        fill->setCheckable(true);
        // The check shows the stored Auto-Fill option and writes it back the moment it is toggled.
        fill->setChecked(m_options.autoFill);
        connect(fill, &QAction::toggled, this, [this](bool on) { m_options.autoFill = on; });
    }
    menu->addSeparator();
    // Help is enabled only when app::helpAvailable returns true, and opens the text fields' topic.
    connect(add(kHelp, "M_Help", app::helpAvailable()), &QAction::triggered, this,
            [] { app::showHelp(kHelpTopic); });
    return menu;
}

void FieldMenu::loadText(QPlainTextEdit *memo) {
    const QString path = prompt().chooseFileToOpen(QString(), QStringLiteral("*.txt"));
    if (path.isEmpty())
        return;
    // A file that cannot be opened gives an error and leaves the memo unchanged.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        prompt().error(QStringLiteral("Could not open the file: ") + path);
        return;
    }
    // Text files are Windows-1252 with CR LF line ends.
    QString text = text::fromCp1252(f.readAll());
    // Only CR LF pairs become LF, so "a\r\nb" becomes "a\nb" while a lone CR stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(text);
}

void FieldMenu::saveText(QPlainTextEdit *memo) {
    const QString path = prompt().chooseFileToSave(QString(), QStringLiteral("*.txt"));
    if (path.isEmpty())
        return;
    QFile f(path);
    // The reverse of loadText: LF becomes CR LF and the text is encoded to Windows-1252. Truncate
    // replaces an existing file. A failed open or a negative write result shows the error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(text::toCp1252(memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")))) < 0) {
        prompt().error(QStringLiteral("Could not save the file: ") + path);
    }
}

void FieldMenu::chooseFont(QWidget *editor, bool multiLine) {
    // A reference into the options, so storeFont writes the new font straight into the memo or
    // one-line setting.
    settings::FontRecord &record = multiLine ? m_options.fontMultiLine : m_options.fontOneLine;
    Q_UNUSED(editor)
    QFont font = fontOf(record);
    // A cancelled font dialog leaves the options unchanged and no callback fires.
    if (!prompt().chooseFont(QString(), font))
        return;
    storeFont(font, record);
    // fontChanged may be empty; it is called only when set.
    if (fontChanged)
        fontChanged(multiLine);
}

} // namespace gb::shell
