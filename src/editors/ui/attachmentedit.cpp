#include "editors/ui/attachmentedit.h"

#include <QLineEdit>
#include <QToolButton>

namespace gb::editors {

AttachmentEdit::AttachmentEdit(QWidget *parent) : ButtonEdit(parent) {
    setObjectName(QStringLiteral("MultiMediaEdit"));
    setToolTip(kHint);
    // The dialog that sets and runs the attachment is not there yet: the button cannot be pressed.
    button()->setAccessibleName(QStringLiteral("Set/Run"));
    button()->setEnabled(false);
    // Shows a name, holds a path: typing, cutting and pasting would break the two apart.
    edit()->setReadOnly(true);
}

QString AttachmentEdit::shownName(const QString &path) {
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

void AttachmentEdit::setText(const QString &path) {
    const bool changed = path != m_path;
    m_path = path;
    const QString name = shownName(path);
    if (edit()->text() != name)
        edit()->setText(name); // tells about the change itself
    else if (changed)
        emitTextChanged();
}

void AttachmentEdit::setReadOnly(bool readOnly) {
    ButtonEdit::setReadOnly(readOnly);
    edit()->setReadOnly(true);
}

} // namespace gb::editors
