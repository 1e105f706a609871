#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace gb::shell {

class ProgramBody;

// The start of the program as a script checks it (the option --quit-after-start): the program
// starts as usual, the tips window is closed as a user closes it, and once the book shows its
// first page the program ends the normal way with exit code 0. Any other window waiting for an
// answer means the start did not go through: its text is printed and the program ends with
// exit code 2 at once; no first page within the time limit ends it with 3.
class StartupCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kFailedAtWindow = 2;
    static constexpr int kTimedOut = 3;

    explicit StartupCheck(ProgramBody &body, int timeLimitMs = 60000);
    // Starts watching; call before the program body starts (the tips window opens inside it).
    void arm();

private:
    void look();

    ProgramBody &m_body;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_timeLimitMs;
    bool m_done = false;
};

} // namespace gb::shell
