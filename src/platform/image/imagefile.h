#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringView>

namespace gb::image {

// Reading and writing the picture files the program deals in. Qt's own readers and writers do
// PNG, JPEG and BMP and read GIF; GraphicsMagick writes GIF and reads and writes PCX, and reads
// what Qt's readers refuse in one of these formats. Nothing else sees GraphicsMagick.
//
// Every function may be called from any thread. Bytes from anywhere (a damaged record, a file
// made to harm) give a null image and a message, never a crash; a picture larger than the
// bounds below is refused before its pixels are allocated.

enum class Format { Unknown, Png, Jpeg, Gif, Bmp, Pcx };

// The largest picture read or written: no side over maxSide pixels and no more than maxPixels
// pixels in all (256 MB at four bytes a pixel, what Qt's readers allow by default).
inline constexpr int maxSide = 16384;
inline constexpr qint64 maxPixels = qint64(64) * 1024 * 1024;

// The largest file readImageFile() reads.
inline constexpr qint64 maxFileSize = qint64(256) * 1024 * 1024;

// The format of the bytes, told by their first bytes alone; Unknown when none of the five.
Format formatOf(const QByteArray &bytes);

// The format's name in lower case, as a file suffix: "png", "jpg", "gif", "bmp", "pcx"; empty for
// Unknown.
QString suffixOf(Format format);

// The format a name or file suffix stands for, in any case: "png", "jpg" or "jpeg", "gif",
// "bmp", "pcx"; Unknown for any other.
Format formatFromName(QStringView name);

// The picture the bytes hold (the first one of an animated GIF); a null image when they are
// empty, unreadable, too large or in no format above, and then error, when given, says why. (A
// JPEG cut short may still give the part of the picture that is there, as Qt's reader does.)
// Pictures with transparency come as ARGB32, others as RGB32 or what Qt's reader gives.
QImage readImage(const QByteArray &bytes, QString *error = nullptr);

// The picture in a file, as readImage() gives it; error also tells a file that cannot be read.
QImage readImageFile(const QString &path, QString *error = nullptr);

// The bytes of a file in the format holding the image; empty when the image is null or too
// large or the format Unknown, and then error, when given, says why. quality (0 to 100) counts
// for JPEG alone. JPEG, BMP and PCX keep no transparency: a transparent picture is put on white.
// A GIF holds 256 colours at most: a picture with more is reduced to 256 of them; one with 256 or
// fewer keeps its colours exactly, and a pixel less than half opaque becomes transparent.
QByteArray writeImage(const QImage &image, Format format, int quality = 85, QString *error = nullptr);

// Writes the image as writeImage() makes it into a file, whole or not at all; false, and error
// says why, when it cannot.
bool writeImageFile(const QImage &image, const QString &path, Format format, int quality = 85,
                    QString *error = nullptr);

} // namespace gb::image
