/*
 * Builds and drives the single progress window. showWith creates the window on first use, together
 * with a wait cursor, and otherwise only changes its title. closeCurrent deletes the window and
 * restores the cursor, undoing the override made at creation. Callers set a total, then call
 * setPosition or step; the gauge repaints at once only when the rounded percentage moves. The
 * count label and the Cancel button are created only when first asked for.
 */
#include "app/ui/progressdialog.h"

#include "app/ui/percentgauge.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace gb::app {

ProgressDialog::ProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("PercentDlg"));
    setCaption(kDefaultCaption);
    setFixedSize(357, 76);

    m_gauge = new PercentGauge(this);
    m_gauge->setObjectName(QStringLiteral("Percent1"));
    m_gauge->setGeometry(30, 21, 297, 33);
    m_gauge->setPercentColor(kGreen);
    QFont f = m_gauge->font();
    f.setPixelSize(13);
    m_gauge->setFont(f);

    // The window is centred on the available area of the primary screen; without a screen it keeps
    // its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

ProgressDialog *ProgressDialog::showWith(const QString &caption) {
    if (!s_current) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        s_current = new ProgressDialog;
        // Automatic deletion is switched off so that closeCurrent frees the window. s_current is a
        // QPointer, so it still turns null if the window is deleted some other way.
        s_current->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    s_current->setCaption(caption);
    s_current->show();
    return s_current;
}

void ProgressDialog::closeCurrent() {
    if (!s_current)
        return;
    delete s_current.data();
    s_current = nullptr;
    QApplication::restoreOverrideCursor();
}

void ProgressDialog::setCountText(const QString &text) {
    if (!m_count) {
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("L_Count"));
        // The label lies exactly over the gauge, and only one of them is shown at a time: a
        // non-empty text hides the gauge, and an empty one hides the label.
        m_count->setGeometry(m_gauge->geometry());
        m_count->setAlignment(Qt::AlignCenter);
    }
    if (m_count->text() == text)
        return;
    m_count->setText(text);
    m_count->setAccessibleName(text);
    m_count->setVisible(!text.isEmpty());
    m_gauge->setVisible(text.isEmpty());
}

QString ProgressDialog::countText() const {
    return m_count ? m_count->text() : QString();
}

void ProgressDialog::setCancellable(bool cancellable) {
    if (cancellable && !m_cancel) {
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("B_Cancel"));
        m_cancel->setAccessibleName(QStringLiteral("Cancel"));
        m_cancel->setGeometry(141, 64, 75, 25);
        // A click only sets the flag and disables the button, so the button can be pressed once;
        // nothing shown here clears m_cancelRequested again.
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            m_cancelRequested = true;
            m_cancel->setEnabled(false);
        });
    }
    if (m_cancel)
        m_cancel->setVisible(cancellable);
    // The window grows from 76 to 100 pixels high to make room for the button, which ends at y 89.
    setFixedSize(357, cancellable ? 100 : 76);
}

void ProgressDialog::setCaption(const QString &caption) {
    setWindowTitle(caption);
    setAccessibleName(caption);
}

void ProgressDialog::setPosition(qint64 p) {
    if (p == m_position)
        return;
    m_position = p;
    // A total of 0 shows a full gauge instead of dividing by zero. For example, position 1 of 3
    // gives lround(33.33), which is 33.
    const int percent = m_total == 0 ? 100 : int(std::lround(double(p) / double(m_total) * 100.0));
    const int before = m_gauge->percentShaded();
    m_gauge->setPercentShaded(percent);
    // Pending paint and other non-input events are run only when the shown percentage moved, which
    // keeps repeated steps cheap; mouse and key input stays queued.
    if (m_gauge->percentShaded() != before)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace gb::app
