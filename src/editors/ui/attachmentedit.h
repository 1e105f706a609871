#pragma once

#include "editors/ui/buttonedit.h"

#include <QString>

namespace gb::editors {

// The attached file: it holds the file's full path and shows only its name. Nothing can be
// typed into it; the path changes only through setText() (and later its dialog).
class AttachmentEdit : public ButtonEdit {
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("Attachment Field - see help for more information");
    explicit AttachmentEdit(QWidget *parent = nullptr);

    // The full path.
    QString text() const override { return m_path; }
    void setText(const QString &path) override;
    // The name shown: the part of the path after its last "/" or "\".
    static QString shownName(const QString &path);

    void setReadOnly(bool readOnly) override;

private:
    QString m_path;
};

} // namespace gb::editors
