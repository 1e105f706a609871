#pragma once

#include "editors/ui/multimediaedit.h"
#include "editors/ui/mybtnedit.h"

#include <QString>

namespace gb::editors {

// The editors of the link fields (the attachment's is TMultiMediaEdit). Each holds one line of
// text; its button will run the field's action (dial, send e-mail, open the address) and stays
// disabled until that action exists.

// A phone number.
class TPhoneEdit : public TMyBtnEdit {
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("Phone Field - Enter Phone Number Here");
    explicit TPhoneEdit(QWidget *parent = nullptr);
};

// An e-mail address.
class TEMailEdit : public TMyBtnEdit {
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("E-Mail Address Field");
    explicit TEMailEdit(QWidget *parent = nullptr);
};

// An internet address.
class TWebEdit : public TMyBtnEdit {
    Q_OBJECT
public:
    static inline const QString kHint =
        QStringLiteral("Internet Address Field - see Help on how to use it with your Web Browser");
    explicit TWebEdit(QWidget *parent = nullptr);
};

} // namespace gb::editors
