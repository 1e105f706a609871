#pragma once

#include "shell/hints.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace gb::shell {

// "Tips": one tip of hints.txt at a time, with previous and next.
class TipsDialog : public QDialog {
    Q_OBJECT
public:
    // Shows "Cannot open the Hints file." when the file does not open, and opens empty then.
    explicit TipsDialog(const QString &hintsPath, QWidget *parent = nullptr);
    static inline const QString kCannotOpen = QStringLiteral("Cannot open the Hints file.");

    int currentTip() const { return m_current; }
    void showTip(int k);
    // What "Display Tips On Startup" becomes when the window closes.
    bool displayTipsOnStartup() const;

private:
    void updateButtons();

    Hints m_hints;
    int m_current = 0;
    QLabel *m_text = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_close = nullptr;
    QCheckBox *m_doNotDisplay = nullptr;
};

} // namespace gb::shell
