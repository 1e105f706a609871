/*
 * Turns the bytes of an image file into an image and back, and chooses which bytes a picture field
 * keeps. The helpers each wrap a copy of the input in a QBuffer so the Qt image readers and
 * writers can work on memory.
 */
#include "pictures/picturebytes.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

namespace gb::pictures {

namespace {

// The readers guess by content; an empty or unknown format gives nothing.
QString formatOf(QBuffer &buffer) {
    return QString::fromLatin1(QImageReader::imageFormat(&buffer)).toLower();
}

} // namespace

QImage decodePicture(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    // Copying is cheap for QByteArray, which shares its data until one side writes.
    QByteArray copy = bytes; // QBuffer wants a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Auto-transform applies the orientation stored in the file, such as EXIF rotation, so the
    // image comes out upright.
    reader.setAutoTransform(true);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QString pictureFormat(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return formatOf(buffer);
}

QByteArray encodePng(const QImage &image) {
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return out;
}

QByteArray pictureBytesFromFile(const QByteArray &fileBytes) {
    // The bytes are decoded first, so a PNG or JPEG that cannot be read gives empty rather than
    // being kept as it is.
    const QImage image = decodePicture(fileBytes);
    if (image.isNull())
        return {};
    const QString format = pictureFormat(fileBytes);
    // Both "jpeg" and "jpg" are accepted as names. Matching bytes are returned untouched; anything
    // else readable is encoded again as PNG.
    if (format == QLatin1String("png") || format == QLatin1String("jpeg") || format == QLatin1String("jpg"))
        return fileBytes;
    return encodePng(image);
}

QByteArray readPictureFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    const QByteArray bytes = pictureBytesFromFile(file.readAll());
    // The error is set here only when the file opened but held no readable picture; a failed open
    // has already filled it from QFile.
    if (bytes.isEmpty() && error)
        *error = QStringLiteral("the file holds no picture that can be read");
    return bytes;
}

} // namespace gb::pictures
