#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace gb::store {

// "Reminder": asks for a backup, a re-index and a pack when they are due. GoTo Maintenance
// closes it with Accepted, Close with Rejected; both leave "Do Not Display" for the caller.
class ReminderDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Reminder");
    static constexpr int kHelpTopic = 28;

    explicit ReminderDialog(QWidget *parent = nullptr);

    bool doNotDisplay() const;
    QCheckBox *doNotDisplayBox() const { return m_doNotDisplay; }

private:
    QCheckBox *m_doNotDisplay = nullptr;
};

} // namespace gb::store
