/*
 * Reads the Avery label stock files: plain text made of bracketed sections of Key=Value lines,
 * optionally headed by an [Index] section of stock names. load parses the whole file into names
 * and sections. section looks one up by name, and applySection copies its shape, orientation,
 * lengths and counts into a LabelRec, converting lengths between the file's unit and the
 * definition's.
 */
#include "printing/labelstock.h"

#include "platform/text/codepage.h"
#include "printing/reportrec.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace gb::printing {

// Custom stock has no file, and the empty path tells applyStock there is nothing to read.
QString LabelStock::filePathOf(int stockKind, const QString &programFolder) {
    if (stockKind == LabelRec::AveryNorthAmerica)
        return QDir(programFolder).filePath(kNorthAmericaFile);
    if (stockKind == LabelRec::AveryEurope)
        return QDir(programFolder).filePath(kEuropeFile);
    return QString();
}

QString LabelStock::generalText(double value) {
    // Fifteen significant digits let a converted length such as 6.35 / 2.54 show as 2.5; each '.'
    // then becomes the system's decimal point.
    QString text = QString::number(value, 'g', 15);
    const QString point = QLocale::system().decimalPoint();
    if (!point.isEmpty())
        text.replace(QLatin1Char('.'), point.front());
    return text;
}

void LabelStock::applySection(LabelRec &d, const Section &section, bool fileInCentimetres) {
    const QString shape = section.value(QStringLiteral("Shape"));
    // Any shape other than Round or Rectangle, a missing one included, gives the rounded
    // rectangle.
    d.labelShape = shape == QLatin1String("Round")       ? LabelRec::Round
                   : shape == QLatin1String("Rectangle") ? LabelRec::Rectangle
                                                         : LabelRec::RoundRect;
    d.orientation = section.value(QStringLiteral("PageOrientation")) == QLatin1String("Landscape")
                        ? LabelRec::Landscape
                        : LabelRec::Portrait;
    const bool shownInCentimetres = d.units == LabelRec::Centimeters;
    // The factor converts the file's unit to the definition's: a Europe file width of 6.35 cm in
    // an inch definition becomes 2.5.
    const double factor =
        fileInCentimetres == shownInCentimetres ? 1.0 : (fileInCentimetres ? 1 / 2.54 : 2.54);
    const std::pair<QString *, const char *> lengths[] = {
        {&d.labelWidth, "Width"},        {&d.labelHeight, "Height"},    {&d.pitchAcross, "SpacingWidth"},
        {&d.pitchDown, "SpacingHeight"}, {&d.sheetLeft, "SpacingLeft"}, {&d.sheetTop, "SpacingTop"}};
    for (const auto &[field, key] : lengths) {
        const QString text = ReportRec::normalisedMeasure(section.value(QString::fromLatin1(key)));
        *field = factor == 1.0 ? text : generalText(ReportRec::readMeasure(text) * factor);
    }
    // Across and Down are copied as text without a check; LabelSettings::countOf reads them when
    // the settings are built.
    d.across = section.value(QStringLiteral("Across"));
    d.down = section.value(QStringLiteral("Down"));
}

bool LabelStock::load(const QString &path) {
    // Both are cleared before opening, so a failed load leaves no names and no sections.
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
    // Only an [Index] on the very first line is read as the list of names, which ends at a blank
    // line or the next section header.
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
            // The text between the brackets, trimmed, names the section; a repeated header adds to
            // the same section.
            current = l.mid(1, l.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        // Lines before the first section and lines with no key before '=' are ignored; the key and
        // value are both trimmed.
        if (current.isEmpty() || eq <= 0)
            continue;
        m_sections[current].values.insert(l.left(eq).trimmed(), l.mid(eq + 1).trimmed());
    }
    return true;
}

std::optional<LabelStock::Section> LabelStock::section(const QString &stockName) const {
    // The name is trimmed and must match a section exactly; a section with no values counts as
    // missing.
    const auto it = m_sections.constFind(stockName.trimmed());
    if (it == m_sections.constEnd() || it->values.isEmpty())
        return std::nullopt;
    return *it;
}

} // namespace gb::printing
