#pragma once

#include <QString>
#include <QStringList>

namespace gb::shell {

// The tips of hints.txt: a first line with their number N, then each tip as a line "[k]"
// followed by its text lines, up to the next line that begins with "[".
class Hints {
public:
    // False when the file cannot be opened.
    bool load(const QString &path);
    void parse(const QByteArray &content);

    int count() const { return m_count; }
    // Tip k (1 to count); a number above count gives the last tip.
    QString tip(int k) const;
    // Where the tips window opens: a random tip from 1 to N - 1 (1 when N is 1, 0 when N is 0).
    int firstTip() const;

private:
    int m_count = 0;
    QStringList m_tips; // index k - 1
};

} // namespace gb::shell
