#pragma once

#include "printing/printjob.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace gb::printing {

// The window a report job runs under: the job's status text and a Cancel button that stops the
// job after its page. When the job ends the button closes the window; a completed job closes
// it by itself after half a second.
class ReportStatusDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Report Status Screen");
    static inline const QString kCompleted = QStringLiteral("\rReport Completed!");
    static inline const QString kCanceled = QStringLiteral("\rReport Canceled!");
    static constexpr int kCloseDelayMs = 500;

    explicit ReportStatusDialog(QWidget *parent = nullptr);

    // Shows the window modally and runs the job in it (run does the job's work); returns how
    // the job ended. A failed job's message is shown by the caller.
    JobResult runJob(PrintJob &job, const std::function<JobResult()> &run);

    QString statusText() const;

    // Closing the window (or Escape) while the job runs cancels it, as Cancel does.
    void reject() override;

private:
    void setStatus(const QString &text);

    QLabel *m_status = nullptr;
    QPushButton *m_button = nullptr;
    PrintJob *m_job = nullptr;
    bool m_running = false;
};

} // namespace gb::printing
