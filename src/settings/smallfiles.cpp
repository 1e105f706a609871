/*
 * Reads and writes the small per-user files of the data folder. Each loader goes through
 * readWholeFile and then a parser, and each saver through a serialiser and then replaceFile, so a
 * failed write leaves the old file. The line-based files share splitLines and the CR LF ending,
 * while window geometry and header columns use the value writer and reader.
 */
#include "settings/smallfiles.h"

#include "platform/text/codepage.h"
#include "settings/safefile.h"
#include "settings/valuestream.h"

#include <algorithm>

namespace gb::settings {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Lines ended by CR LF (or a lone LF); a last line without an end counts, an empty one after the
// last line end does not.
QList<QByteArrayView> splitLines(QByteArrayView data) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    // Each pass takes one line, from start to the next LF or to the end of data when none is left;
    // start then skips the LF, so data ending in LF stops without an empty last line.
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool lastLine = end < 0;
        if (lastLine)
            end = data.size();
        QByteArrayView line = data.sliced(start, end - start);
        // Only a line ended by LF loses a trailing CR; a last line without LF keeps it. For
        // "a\r\nb" the lines are "a" and "b".
        if (!lastLine && line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

int32_t int32At(QByteArrayView data, qsizetype pos) {
    uint32_t u = 0;
    // Builds the value from the highest byte down, so bytes 01 00 00 00 give 1; the caller must
    // leave four bytes at pos.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<uint8_t>(data[pos + i]);
    return static_cast<int32_t>(u);
}

} // namespace

// --- labels.dat ----------------------------------------------------------------------------

QByteArray serialiseLabels(const QStringList &labels) {
    QByteArray out;
    for (const QString &label : labels) {
        out.append(text::toCp1252(label));
        out.append(kLineEnd);
    }
    return out;
}

QStringList parseLabels(QByteArrayView data) {
    QStringList labels;
    // Each line decodes on its own, so an empty line in the middle, as in "a\r\n\r\nb", stays in
    // the list as an empty caption.
    for (QByteArrayView line : splitLines(data))
        labels.append(text::fromCp1252(line));
    return labels;
}

bool loadLabels(const QString &path, QStringList &labels) {
    labels.clear();
    QByteArray data;
    if (!readWholeFile(path, data))
        return false;
    labels = parseLabels(data);
    return true;
}

bool saveLabels(const QString &path, const QStringList &labels) {
    return replaceFile(path, serialiseLabels(labels));
}

// --- date.dat ------------------------------------------------------------------------------

QString dateFormatPattern(int format) {
    switch (format) {
    case DayMonthYear: return QStringLiteral("dd/mm/yyyy");
    case YearMonthDay: return QStringLiteral("yyyy/mm/dd");
    case YearOnly: return QStringLiteral("yyyy");
    default: return QStringLiteral("mm/dd/yyyy");
    }
}

QString qtDatePattern(int format) {
    QString pattern = dateFormatPattern(format);
    // Only the month letters change: "dd/mm/yyyy" becomes "dd/MM/yyyy" and "yyyy" is left as it
    // is.
    pattern.replace(QLatin1String("mm"), QLatin1String("MM"));
    return pattern;
}

DateFormats parseDateFormats(QByteArrayView data) {
    DateFormats formats{};
    formats.fill(MonthDayYear);
    const QList<QByteArrayView> lines = splitLines(data);
    for (qsizetype i = 0; i < kDateFieldCount && i < lines.size(); ++i) {
        const QByteArrayView text = lines[i].trimmed();
        // Digits only: no sign, no base prefix, no blanks inside.
        bool digits = !text.isEmpty() && text.size() <= 9;
        for (char c : text)
            digits = digits && c >= '0' && c <= '9';
        if (!digits)
            continue;
        const int value = text.toInt();
        // A number out of range, such as 7, is skipped and leaves MonthDayYear for that field.
        if (value >= MonthDayYear && value <= YearOnly)
            formats[static_cast<size_t>(i)] = value;
    }
    return formats;
}

QByteArray serialiseDateFormats(const DateFormats &formats) {
    QByteArray out;
    for (int f : formats) {
        out.append(QByteArray::number(f));
        out.append(kLineEnd);
    }
    return out;
}

bool loadDateFormats(const QString &path, DateFormats &formats) {
    QByteArray data;
    const bool ok = readWholeFile(path, data);
    // A failed read still resets every field, by parsing empty data.
    formats = parseDateFormats(ok ? data : QByteArray());
    return ok;
}

bool saveDateFormats(const QString &path, const DateFormats &formats) {
    // Checked before anything is written, so one bad format leaves the old file untouched.
    for (int f : formats)
        if (f < MonthDayYear || f > YearOnly)
            return false;
    return replaceFile(path, serialiseDateFormats(formats));
}

// --- color.lst -----------------------------------------------------------------------------

bool loadColors(const QString &path, ColorIndexes &colors) {
    QByteArray data;
    if (!readWholeFile(path, data))
        return false;
    // Each byte there is replaces its colour; a short file leaves the rest as they were, and
    // an index outside the palette leaves its own colour alone.
    bool whole = data.size() >= kColorCount;
    const int n = std::min(int(data.size()), kColorCount);
    for (int i = 0; i < n; ++i) {
        const auto index = static_cast<uint8_t>(data[i]);
        // An index above 15 clears the whole-block result but the loop goes on, so later colours
        // still load: 27 bytes with byte 3 equal to 20 load 26 colours and return false.
        if (index > 15) {
            whole = false;
            continue;
        }
        colors[static_cast<size_t>(i)] = index;
    }
    return whole;
}

bool saveColors(const QString &path, const ColorIndexes &colors) {
    QByteArray out;
    for (uint8_t index : colors) {
        // A bad index returns before replaceFile is reached, so the old file stays.
        if (index > 15)
            return false;
        out.append(static_cast<char>(index));
    }
    return replaceFile(path, out);
}

// --- wnd.dat -------------------------------------------------------------------------------

GeometryAction geometryAction(const WindowGeometry &g) {
    if (g.width > 0 && g.height > 0 && g.rightPageWidth > 0)
        return GeometryAction::Apply;
    // All three at zero is how saveWindowGeometry marks a maximised window; a mix such as width 0
    // with height 400 matches neither case and is ignored.
    if (g.width == 0 && g.height == 0 && g.rightPageWidth == 0)
        return GeometryAction::Maximise;
    return GeometryAction::Ignore;
}

QByteArray serialiseWindowGeometry(const WindowGeometry &g) {
    ValueWriter w;
    // Written in the order loadWindowGeometry reads them back, at offsets 0, 4, 8, 12 and 16.
    for (int32_t v : {g.top, g.left, g.width, g.height, g.rightPageWidth})
        w.writeRawInt32(v);
    return w.data();
}

bool loadWindowGeometry(const QString &path, WindowGeometry &geometry) {
    QByteArray data;
    if (!readWholeFile(path, data) || data.size() != kWindowGeometrySize)
        return false;
    geometry.top = int32At(data, 0);
    geometry.left = int32At(data, 4);
    geometry.width = int32At(data, 8);
    geometry.height = int32At(data, 12);
    geometry.rightPageWidth = int32At(data, 16);
    return true;
}

bool saveWindowGeometry(const QString &path, const WindowGeometry &geometry, bool maximised) {
    return replaceFile(path,
                       maximised ? QByteArray(kWindowGeometrySize, '\0') : serialiseWindowGeometry(geometry));
}

// --- header.dat ----------------------------------------------------------------------------

QByteArray serialiseHeaderColumns(const QList<HeaderColumn> &columns) {
    ValueWriter w;
    w.writeListStart();
    for (const HeaderColumn &c : columns) {
        w.writeString(c.caption);
        w.writeInteger(c.width);
    }
    w.writeListEnd();
    return w.data();
}

bool parseHeaderColumns(QByteArrayView data, QList<HeaderColumn> &columns) {
    columns.clear();
    ValueReader r(data.toByteArray());
    try {
        r.readListStart();
        // Pairs are read until the list-end marker; data ending inside throws StreamError, and a
        // pair is appended only after both its parts are read.
        while (!r.atListEnd()) {
            HeaderColumn c;
            c.caption = r.readString();
            c.width = r.readInteger();
            columns.append(c);
        }
        r.readListEnd();
    } catch (const StreamError &) {
        // columns keeps the complete pairs appended before the error.
        return false;
    }
    return true;
}

bool loadHeaderColumns(const QString &path, QList<HeaderColumn> &columns) {
    // Cleared first so a missing file leaves none of the caller's columns behind.
    columns.clear();
    QByteArray data;
    if (!readWholeFile(path, data))
        return false;
    return parseHeaderColumns(data, columns);
}

bool saveHeaderColumns(const QString &path, const QList<HeaderColumn> &columns) {
    return replaceFile(path, serialiseHeaderColumns(columns));
}

// --- tab order -----------------------------------------------------------------------------

QString tabOrderFileName(const QString &dbFileName) {
    // Takes the later of the last slash and backslash, so both separators work; with neither, -1 +
    // 1 gives 0 and the whole name is searched.
    const qsizetype nameStart =
        std::max(dbFileName.lastIndexOf(QLatin1Char('/')), dbFileName.lastIndexOf(QLatin1Char('\\'))) + 1;
    // The search starts at nameStart, so a dot in a folder is not taken: "a.b/data" has no dot in
    // its name and gives "a.b/datatab".
    const qsizetype dot = dbFileName.indexOf(QLatin1Char('.'), nameStart);
    // left(dot + 1) keeps the dot: "my.data.dbf" has its first dot at 2 and gives "my.", then
    // "my.tab".
    const QString stem = dot < 0 ? dbFileName : dbFileName.left(dot + 1);
    return stem + QStringLiteral("tab");
}

QString loadTabOrder(const QString &path) {
    QByteArray data;
    if (!readWholeFile(path, data))
        return QString();
    const QList<QByteArrayView> lines = splitLines(data);
    // Only the first line counts; an empty file gives no lines and so an empty order.
    return lines.isEmpty() ? QString() : text::fromCp1252(lines.first());
}

bool saveTabOrder(const QString &path, const QString &order) {
    // The line end is always added, so splitLines reads the order back as one line without it.
    return replaceFile(path, text::toCp1252(order) + kLineEnd);
}

} // namespace gb::settings
