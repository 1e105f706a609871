/*
 * A modal status window that runs a print job inside its own event loop. runJob hooks the job's
 * status and between-page callbacks, then starts the work from a zero-delay timer once exec is
 * running. One button aborts the job while it runs, then becomes OK and closes the window.
 */
#include "printing/ui/reportstatusdialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace gb::printing {

ReportStatusDialog::ReportStatusDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    auto *title = new QLabel(QStringLiteral("Printing Status"), this);
    title->setObjectName(QStringLiteral("L_Status"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusText"));
    m_status->setAccessibleName(QStringLiteral("Printing Status"));
    m_status->setMinimumSize(260, 60);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_button = new QPushButton(QStringLiteral("&Cancel"), this);
    m_button->setObjectName(QStringLiteral("B_Cancel"));
    m_button->setAccessibleName(QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_running && m_job)
            m_job->abort();
        else
            accept();
    });
}

QString ReportStatusDialog::statusText() const {
    QString text = m_status->text();
    // This turns line breaks back into carriage returns, undoing the conversion setStatus makes.
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

void ReportStatusDialog::reject() {
    // Escape or closing the window during a job aborts it instead of closing; the window stays
    // open until run returns.
    if (m_running) {
        if (m_job)
            m_job->abort();
        return;
    }
    QDialog::reject();
}

void ReportStatusDialog::setStatus(const QString &text) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_status->setText(shown);
}

JobResult ReportStatusDialog::runJob(PrintJob &job, const std::function<JobResult()> &run) {
    m_job = &job;
    JobResult result = JobResult::Completed;
    job.statusChanged = [this](const QString &text) { setStatus(text); };
    // Processing events between pages keeps the window painted and lets a Cancel click reach
    // abort.
    job.betweenPages = [] { QCoreApplication::processEvents(); };
    // The zero-delay timer makes run start inside exec. The references to result and job stay
    // valid because exec does not return before this lambda ends.
    QTimer::singleShot(0, this, [&] {
        m_running = true;
        result = run();
        m_running = false;
        m_button->setText(QStringLiteral("OK"));
        m_button->setAccessibleName(QStringLiteral("OK"));
        if (result == JobResult::Canceled) {
            setStatus(job.statusText() + kCanceled);
        } else {
            if (result == JobResult::Completed)
                setStatus(job.statusText() + kCompleted);
            // A completed job closes after kCloseDelayMs. A failed one closes at once with no
            // suffix. A canceled one waits for OK.
            QTimer::singleShot(result == JobResult::Completed ? kCloseDelayMs : 0, this, &QDialog::accept);
        }
    });
    exec();
    // The callbacks are cleared so that the job no longer calls into this dialog.
    job.statusChanged = nullptr;
    job.betweenPages = nullptr;
    m_job = nullptr;
    return result;
}

} // namespace gb::printing
