#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace gb::app {

class PercentGauge;

// The progress window of long operations: one gauge, above every other window, centred on the
// screen. At most one exists; Open makes it (with the hourglass) and Close frees it.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kDefaultCaption = QStringLiteral("Progress");
    static inline const QColor kGreen = QColor(0, 128, 0);

    // The open progress window, or nullptr.
    static ProgressDialog *current() { return s_current; }
    // Shows the hourglass and the window with this caption, without waiting; an open window
    // only takes the caption.
    static ProgressDialog *showWith(const QString &caption);
    // Frees the open window, if any, and restores the cursor.
    static void closeCurrent();

    void setCaption(const QString &caption);
    qint64 total() const { return m_total; }
    void setTotal(qint64 total) { m_total = total; }
    qint64 position() const { return m_position; }
    // Moves to p; the gauge shows p of the total in percent (100 when the total is 0) and the
    // window repaints whenever that percentage changes.
    void setPosition(qint64 p);
    void step() { setPosition(m_position + 1); }

    PercentGauge *gauge() const { return m_gauge; }

    // A line of text in place of the gauge, for work whose end is not known ("Record #: 12");
    // an empty text shows the gauge again.
    void setCountText(const QString &text);
    QString countText() const;

    // A Cancel button under the gauge, for work that can stop part way; its click is only
    // noted, the work asks cancelRequested() between records.
    void setCancellable(bool cancellable);
    bool cancelRequested() const { return m_cancelRequested; }

private:
    explicit ProgressDialog(QWidget *parent = nullptr);

    static inline QPointer<ProgressDialog> s_current;
    PercentGauge *m_gauge = nullptr;
    qint64 m_total = 0;
    qint64 m_position = 0;
    QLabel *m_count = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelRequested = false;
};

} // namespace gb::app
