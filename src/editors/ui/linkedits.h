#pragma once

#include "editors/ui/attachmentedit.h"
#include "editors/ui/buttonedit.h"

#include <QString>

namespace gb::editors {

// The editors of the link fields (the attachment's is AttachmentEdit). Each holds one line of
// text; its button will run the field's action (dial, send e-mail, open the address) and stays
// disabled until that action exists.

// A phone number.
class PhoneEdit : public ButtonEdit {
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("Phone Field - Enter Phone Number Here");
    explicit PhoneEdit(QWidget *parent = nullptr);
};

// An e-mail address.
class EmailEdit : public ButtonEdit {
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("E-Mail Address Field");
    explicit EmailEdit(QWidget *parent = nullptr);
};

// An internet address.
class WebEdit : public ButtonEdit {
    Q_OBJECT
public:
    static inline const QString kHint =
        QStringLiteral("Internet Address Field - see Help on how to use it with your Web Browser");
    explicit WebEdit(QWidget *parent = nullptr);
};

} // namespace gb::editors
