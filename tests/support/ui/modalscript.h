#pragma once

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace gb::test {

// Answers modal windows in a fixed order: each step names the window it expects (its object
// name) and what the user does in it. A step runs once per window; a window that stays open after
// its step must be closed by the step itself. Windows that come when no step is left, or another
// window than the next step names, are closed and noted in unexpected.
class ModalScript {
public:
    using Action = std::function<void(QWidget *)>;

    ModalScript() : m_timer(new QTimer) {
        m_timer->setInterval(10);
        QObject::connect(m_timer, &QTimer::timeout, [this] { look(); });
        m_timer->start();
    }
    ~ModalScript() { delete m_timer; }
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    void then(const QString &objectName, Action action) { m_steps.append({objectName, std::move(action)}); }
    // A window that may come at any time (the tips at start-up), answered each time it does.
    void always(const QString &objectName, Action action) { m_always.insert(objectName, std::move(action)); }
    bool done() const { return m_steps.isEmpty(); }
    QStringList handled;
    QStringList unexpected;

private:
    struct Step {
        QString objectName;
        Action action;
    };

    void look() {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == m_last)
            return;
        m_last = w;
        if (const Action any = m_always.value(w->objectName())) {
            any(w);
            return;
        }
        if (m_steps.isEmpty() || m_steps.first().objectName != w->objectName()) {
            unexpected << w->objectName();
            w->close();
            return;
        }
        const Step step = m_steps.takeFirst();
        handled << step.objectName;
        step.action(w);
    }

    QList<Step> m_steps;
    QHash<QString, Action> m_always;
    QPointer<QWidget> m_last;
    QTimer *m_timer;
};

} // namespace gb::test
