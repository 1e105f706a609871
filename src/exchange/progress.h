#pragma once

#include <QString>
#include <functional>

namespace gb::exchange {

// How far a long export or import is, for its progress window.
struct ProgressStep {
    qint64 records = 0;  // records read so far
    qint64 position = 0; // of total: records for an export and a DBF import, bytes for a file read
    qint64 total = 0;
    // The gauge: position times 100 divided by total, rounded; 100 when total is 0.
    int percent() const { return total <= 0 ? 100 : int((position * 100 + total / 2) / total); }
};

// What the caller hears while the work goes on. step is called after every record; returning
// false cancels, and what was written before stays. Either may be empty.
struct Progress {
    std::function<void(const QString &caption)> caption;
    std::function<bool(const ProgressStep &step)> step;

    void setCaption(const QString &text) const {
        if (caption)
            caption(text);
    }
    bool go(const ProgressStep &s) const { return !step || step(s); }
};

} // namespace gb::exchange
