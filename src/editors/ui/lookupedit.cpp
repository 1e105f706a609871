#include "editors/ui/lookupedit.h"

#include "app/folders.h"
#include "app/prompt.h"
#include "editors/lookuplist.h"
#include "platform/dbase/dbfile.h"
#include "store/tableschema.h"

#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>

namespace gb::editors {

LookupEdit::LookupEdit(QWidget *parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("Lookup"));
    setEditable(true);
    setToolTip(kHint);
    // Items come from the list table only: Enter adds nothing, and no completion of its own
    // gets in the way of the text typed.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(12);
}

LookupEdit::~LookupEdit() = default;

void LookupEdit::setListTable(const QString &folder, const QString &fileName) {
    m_folder = folder;
    m_fileName = fileName;
    if (!fileName.isEmpty() && !m_templateFolder.isEmpty() && !dbase::fileExistsNoCase(folder, fileName)) {
        const QString templatePath = app::Folders::join(m_templateFolder, store::kListTemplate);
        if (!createLookupList(templatePath, folder, fileName))
            prompt().error(
                cannotCreateListMessage(QDir::toNativeSeparators(app::Folders::join(folder, fileName))));
    }
    reload();
}

void LookupEdit::reload() {
    const QString kept = currentText();
    const QSignalBlocker block(this);
    clear();
    if (!m_fileName.isEmpty())
        addItems(readLookupList(m_folder, m_fileName).items);
    setEditText(kept);
}

QStringList LookupEdit::items() const {
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void LookupEdit::setText(const QString &text) {
    setEditText(text);
}

void LookupEdit::focusInEvent(QFocusEvent *event) {
    QComboBox::focusInEvent(event);
    // Entering by the keyboard puts the caret at the start of the text.
    const Qt::FocusReason r = event->reason();
    if (lineEdit() && (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
                       r == Qt::ShortcutFocusReason || r == Qt::OtherFocusReason)) {
        lineEdit()->deselect();
        lineEdit()->setCursorPosition(0);
    }
}

} // namespace gb::editors
