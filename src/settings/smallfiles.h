#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace gb::settings {

// The small per-user files of the data folder. Every save replaces its file safely (see
// safefile.h) and returns false when the file could not be written.

// --- labels.dat: the field captions, one a line in field order, CR LF, Windows-1252. ---------
// A last line without CR LF counts; a lone LF also ends a line. False (labels emptied) when the
// file is missing or cannot be read.
bool loadLabels(const QString &path, QStringList &labels);
bool saveLabels(const QString &path, const QStringList &labels);
QByteArray serialiseLabels(const QStringList &labels);
QStringList parseLabels(QByteArrayView data);

// --- date.dat: the date formats of the three date fields (6, 7 and 20), one decimal number a
// line, CR LF. ------------------------------------------------------------------------------
enum DateFormat : int { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2, YearOnly = 3 };
constexpr int kDateFieldCount = 3;
using DateFormats = std::array<int, kDateFieldCount>; // fields 6, 7, 20 in that order
// "mm/dd/yyyy", "dd/mm/yyyy", "yyyy/mm/dd", "yyyy"; the first for anything else.
QString dateFormatPattern(int format);
// The same pattern for QDate::toString, where the month is "MM".
QString qtDatePattern(int format);
// Every field starts at MonthDayYear; a line that is not a number from 0 to 3 (surrounding
// blanks allowed), or a missing line, leaves its field there. Lines past the third are ignored.
DateFormats parseDateFormats(QByteArrayView data);
QByteArray serialiseDateFormats(const DateFormats &formats);
// False (all fields MonthDayYear) when the file is missing or cannot be read.
bool loadDateFormats(const QString &path, DateFormats &formats);
// False, writing nothing, when a format is outside 0..3.
bool saveDateFormats(const QString &path, const DateFormats &formats);

// --- color.lst: 27 colour indexes 0..15, one byte each, read and written whole. -------------
constexpr int kColorCount = 27;
using ColorIndexes = std::array<uint8_t, kColorCount>;
// Takes the first 27 bytes of the file: each byte read replaces its colour, except an index
// above 15, which leaves that colour as it was; colours past the end of a short file stay as
// they were, and so do all of them when the file is missing. True when the file gave a whole
// block (27 bytes or more, each of the first 27 an index 0..15).
bool loadColors(const QString &path, ColorIndexes &colors);
// False, writing nothing, when an index is above 15.
bool saveColors(const QString &path, const ColorIndexes &colors);

// --- wnd.dat: the main window, five signed 32-bit little-endian values. ---------------------
struct WindowGeometry {
    int32_t top = 0;
    int32_t left = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rightPageWidth = 0;
    bool operator==(const WindowGeometry &) const = default;
};
constexpr int kWindowGeometrySize = 20;
enum class GeometryAction { Apply, Maximise, Ignore };
// Width, height and right page width all above 0: Apply. All three 0: Maximise. Else Ignore.
GeometryAction geometryAction(const WindowGeometry &geometry);
QByteArray serialiseWindowGeometry(const WindowGeometry &geometry);
// False, geometry unchanged, when the file is missing or not exactly 20 bytes long.
bool loadWindowGeometry(const QString &path, WindowGeometry &geometry);
// A maximised window is saved as twenty zero bytes, whatever the geometry holds.
bool saveWindowGeometry(const QString &path, const WindowGeometry &geometry, bool maximised = false);

// --- header.dat: the columns of the record list in display order, as a value-stream list of
// (caption string, width integer) pairs. -----------------------------------------------------
struct HeaderColumn {
    QString caption;
    int32_t width = 0; // pixels
    bool operator==(const HeaderColumn &) const = default;
};
QByteArray serialiseHeaderColumns(const QList<HeaderColumn> &columns);
// The pairs read; on a stream error the complete pairs read before it (a caption whose width is
// missing is dropped) and false. Bytes after the end of the list are ignored.
bool parseHeaderColumns(QByteArrayView data, QList<HeaderColumn> &columns);
// As parseHeaderColumns; false with no columns when the file is missing or cannot be read.
bool loadHeaderColumns(const QString &path, QList<HeaderColumn> &columns);
bool saveHeaderColumns(const QString &path, const QList<HeaderColumn> &columns);

// --- The tab order file: one line holding, for each right-page tab in display order, the last
// character of its caption. ------------------------------------------------------------------
inline constexpr char kDefaultTabOrder[] = "1234";
// The database file name up to and including its first ".", then "tab"; a name without "."
// gets "tab" appended. Only the file name part counts: a folder in front is kept as it is.
// "data.dbf" -> "data.tab", "my.data.dbf" -> "my.tab", "data" -> "datatab".
QString tabOrderFileName(const QString &dbFileName);
// The first line without its line end, Windows-1252; empty when the file is missing.
QString loadTabOrder(const QString &path);
// Writes the line and CR LF.
bool saveTabOrder(const QString &path, const QString &order);

} // namespace gb::settings
