#pragma once

#include <QObject>

namespace gb::shell {

// Keeps every hint (tool tip) of the program from showing while the user has hint messages
// switched off. One filter on the application serves every window.
class HintFilter : public QObject {
    Q_OBJECT
public:
    // The application's filter, installed on first use.
    static HintFilter &instance();
    void setHintsShown(bool shown) { m_shown = shown; }
    bool hintsShown() const { return m_shown; }
    // True (the event is dropped) for a hint while hints are off.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HintFilter() = default;
    bool m_shown = true;
};

} // namespace gb::shell
