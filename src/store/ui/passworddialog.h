#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace gb::store {

// Asks for one password ("Password Dialog"): a box of at most 20 characters shown as '*',
// under the label of the step (old, new, new again).
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 27;

    explicit PasswordDialog(const QString &label, QWidget *parent = nullptr);

    QString password() const;

    // Shows the window with the label; false when it was cancelled, else the typed text.
    static bool ask(const QString &label, QString &typed, QWidget *parent = nullptr);

private:
    QLabel *m_label = nullptr;
    QLineEdit *m_password = nullptr;
};

using TPasswordDlg = PasswordDialog;

} // namespace gb::store
