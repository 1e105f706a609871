#pragma once

#include "printing/labelrec.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace gb::printing {

// The label stock files beside the program: av_na.ini (North American sheets, in inches) and
// av_eu.ini (European sheets, in centimetres). The first line is "[Index]"; the lines after it,
// up to an empty line or a section line, name the stocks; each stock has a section of
// key=value lines.
class LabelStock {
public:
    static inline const QString kNorthAmericaFile = QStringLiteral("av_na.ini");
    static inline const QString kEuropeFile = QStringLiteral("av_eu.ini");

    // One stock's lines as the file gives them (keys Shape, PageOrientation, Width, Height,
    // SpacingWidth, SpacingHeight, SpacingLeft, SpacingTop, Across, Down).
    struct Section {
        QHash<QString, QString> values;
        QString value(const QString &key) const { return values.value(key); }
    };

    // Texts the user sees.
    static inline const QString kFileUnreadable = QStringLiteral("Error! Could not read Label File: ");
    static inline const QString kNoSection = QStringLiteral("Error! Could not read Label Parameters.");

    // The stock file of an Avery kind, in the program's folder; empty for custom stock.
    static QString filePathOf(int stockKind, const QString &programFolder);
    // Puts a stock's shape, orientation, the six lengths (normalised, and converted when the
    // file measures in the other unit) and the counts across and down into the definition.
    static void applySection(LabelRec &definition, const Section &section, bool fileInCentimetres);
    // A number as the dialogs show a converted length: up to 15 significant digits, the
    // system's decimal separator.
    static QString generalText(double value);

    // Reads the file; false when it cannot be read.
    bool load(const QString &path);
    // The stock names in file order, the last line of the file included.
    const QStringList &names() const { return m_names; }
    // The section of that stock; none when the file holds no key line under that name.
    std::optional<Section> section(const QString &stockName) const;

private:
    QStringList m_names;
    QHash<QString, Section> m_sections;
};

} // namespace gb::printing
