#include "printing/labelstock.h"

#include "platform/text/codepage.h"

#include <QFile>

namespace gb::printing {

bool LabelStock::load(const QString &path) {
    m_names.clear();
    m_sections.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = text::fromCp1252(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);

    auto isSection = [](const QString &l) {
        return l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']'));
    };
    qsizetype i = 0;
    if (i < lines.size() && lines[i].trimmed().compare(QLatin1String("[Index]"), Qt::CaseInsensitive) == 0) {
        for (++i; i < lines.size(); ++i) {
            const QString name = lines[i].trimmed();
            if (name.isEmpty() || isSection(name))
                break;
            m_names << name;
        }
    }
    QString current;
    for (; i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();
        if (isSection(l)) {
            current = l.mid(1, l.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (current.isEmpty() || eq <= 0)
            continue;
        m_sections[current].values.insert(l.left(eq).trimmed(), l.mid(eq + 1).trimmed());
    }
    return true;
}

std::optional<LabelStock::Section> LabelStock::section(const QString &stockName) const {
    const auto it = m_sections.constFind(stockName.trimmed());
    if (it == m_sections.constEnd() || it->values.isEmpty())
        return std::nullopt;
    return *it;
}

} // namespace gb::printing
