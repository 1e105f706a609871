/*
 * Reads the tips file and splits it into numbered tips: load passes the file's bytes (or nothing,
 * when it cannot be opened) to parse, which rebuilds the count and the tip texts from scratch. tip
 * and firstTip then only read that state.
 */
#include "shell/hints.h"

#include "platform/text/codepage.h"

#include <QFile>
#include <QRandomGenerator>

namespace gb::shell {

bool Hints::load(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Parsing nothing still resets the count and tips to zero, so a failed load leaves no old
        // tips behind.
        parse(QByteArray());
        return false;
    }
    parse(f.readAll());
    return true;
}

void Hints::parse(const QByteArray &content) {
    QString text = text::fromCp1252(content);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool ok = false;
    m_count = lines.isEmpty() ? 0 : lines.first().trimmed().toInt(&ok);
    if (!ok || m_count < 0)
        m_count = 0;
    // Tips whose header never appears stay empty strings.
    m_tips = QStringList(m_count);
    int current = 0;
    QStringList body;
    // Trailing blank lines of a tip are dropped; a number outside 1 .. N discards its text, and a
    // repeated number overwrites the earlier tip.
    auto flush = [&] {
        if (current >= 1 && current <= m_count) {
            while (!body.isEmpty() && body.last().trimmed().isEmpty())
                body.removeLast();
            m_tips[current - 1] = body.join(QLatin1Char('\n'));
        }
        body.clear();
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.startsWith(QLatin1Char('['))) {
            flush();
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // "[]" or a header that is not a number gives 0, so the lines under it are skipped,
            // like the lines before the first header.
            current = close > 1 ? line.mid(1, close - 1).trimmed().toInt() : 0;
            // Text after the "]" of a header, as in "[3] Hello", becomes the tip's first line.
            const QString rest = close > 0 ? line.mid(close + 1).trimmed() : QString();
            if (!rest.isEmpty())
                body << rest;
        } else if (current > 0) {
            body << line;
        }
    }
    flush();
}

QString Hints::tip(int k) const {
    if (m_count == 0)
        return QString();
    // A number below 1 gives the first tip.
    k = qBound(1, k, m_count);
    return m_tips.value(k - 1);
}

int Hints::firstTip() const {
    if (m_count <= 0)
        return 0;
    if (m_count == 1)
        return 1;
    // bounded(N - 1) yields 0 .. N - 2, so the last tip is never the first one shown.
    return 1 + int(QRandomGenerator::global()->bounded(m_count - 1)); // 1 .. N - 1
}

} // namespace gb::shell
