/*
 * Runs site generation under a small modal window. The Cancel button sets a flag that generateSite
 * reads through SiteOptions, and a wrapped progress callback pumps window events so the button can
 * be clicked during the work.
 */
#include "html/ui/waitdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::html {

WaitDialog::WaitDialog(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("HTML Report"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(kWaitText, this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    // The flag only marks the request; generateSite sees it through options.cancel. Disabling the
    // button shows that the click was taken.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_cancel->setEnabled(false);
    });
}

SiteResult WaitDialog::generate(const HtmlData &definition, const RecordSource &source,
                                const QString &mainPage, SiteOptions options, QWidget *parent) {
    WaitDialog wait(parent);
    wait.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One event pass lets the window paint before the work starts.
    QApplication::processEvents();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const auto ownProgress = options.progress;
    // The pointer and the callback below refer to locals of this call, which is fine because
    // generateSite finishes before they go away.
    options.cancel = &wait.m_cancelled;
    options.progress = [&](qint64 records) {
        if (ownProgress)
            ownProgress(records);
        // Often enough for the window to answer, seldom enough not to slow the site.
        if (sinceEvents.elapsed() >= 50 || records == 1) {
            QApplication::processEvents();
            sinceEvents.restart();
        }
    };
    SiteResult result = generateSite(definition, source, mainPage, options);
    // The cursor is restored and the window hidden before the result is handed back.
    QApplication::restoreOverrideCursor();
    wait.hide();
    return result;
}

} // namespace gb::html
