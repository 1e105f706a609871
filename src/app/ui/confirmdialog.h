#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gb::app {

// The window that makes the user type "YES" before something is deleted for good. The first
// and the third line say what is deleted; by default a record. OK closes it with Accepted only
// when the box holds exactly "YES"; anything else closes it as cancelled (Rejected).
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Confirm Action");
    static inline const QString kRecordQuestion =
        QStringLiteral("If you want to Delete the selected Record please");
    static inline const QString kTypeYes = QStringLiteral("type in 'YES':");
    static inline const QString kRecordWarning = QStringLiteral("WARNING! Record Deletion cannot be Undone!");
    static inline const QString kYes = QStringLiteral("YES");
    static constexpr int kMaxLength = 3;

    explicit ConfirmDialog(QWidget *parent = nullptr);
    ConfirmDialog(const QString &question, const QString &warning, QWidget *parent = nullptr);

    // Shows the window modally; true when it closed with OK on "YES".
    static bool confirm(QWidget *parent = nullptr);
    static bool confirm(const QString &question, const QString &warning, QWidget *parent = nullptr);

private:
    void onOk();

    QLabel *m_question = nullptr;
    QLabel *m_typeYes = nullptr;
    QLabel *m_warning = nullptr;
    QLineEdit *m_confirm = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

using TDeleteDlg1 = ConfirmDialog;

} // namespace gb::app
