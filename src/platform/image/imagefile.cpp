/*
 * Reads pictures from bytes or files and writes them in PNG, JPEG, GIF, BMP or PCX. The format is
 * found from the leading bytes, never from a file name. Reading tries Qt's readers first, except
 * for PCX, and falls back to GraphicsMagick unless Qt already found the picture too large. Size
 * limits are checked both from the header and after decoding. Writing sends PNG, JPEG and BMP to
 * Qt and GIF and PCX to GraphicsMagick, whose one-time setup is shared by every call. Failures
 * return an empty image or byte array and put the reason into the optional error string.
 */
#include "platform/image/imagefile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <Magick++.h>

#include <algorithm>
#include <mutex>

namespace gb::image {

namespace {

// GraphicsMagick is set up once for the whole program, on the first call that needs it: no
// signal handlers of its own, and limits that stop a hostile file from taking the memory or the
// disk. The pixel limits are those of the functions here; the memory is what the largest
// picture takes at 16 bits a channel (512 MB) with room for a copy; nothing goes to the disk.
bool magickReady(QString *error) {
    // Both statics are shared by every thread: call_once lets the first caller start the library
    // while the others wait. A failed start is remembered, so later calls return false without
    // trying again.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        MagickLib::ExceptionInfo exception;
        MagickLib::GetExceptionInfo(&exception);
        ready = MagickLib::InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception) == MagickPass;
        MagickLib::DestroyExceptionInfo(&exception);
        if (!ready)
            return;
        // The limits are in bytes and pixels; the product 1536 * megabyte is computed in the
        // library's 64-bit type.
        constexpr MagickLib::magick_int64_t megabyte = 1024 * 1024;
        MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, maxSide);
        MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, maxSide);
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, maxPixels);
        MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, 1536 * megabyte);
        MagickLib::SetMagickResourceLimit(MagickLib::MapResource, 1536 * megabyte);
        MagickLib::SetMagickResourceLimit(MagickLib::DiskResource, 0);
        MagickLib::SetMagickResourceLimit(MagickLib::ReadResource, maxFileSize);
    });
    // The error is set on every call that finds the library not started, not only on the first.
    if (!ready && error)
        *error = QStringLiteral("the image library could not be started");
    return ready;
}

// The name tells GraphicsMagick which single reader or writer to use. Unknown gives an empty name,
// but readImage and writeImage never pass Unknown here.
const char *magickName(Format format) {
    switch (format) {
    case Format::Png: return "PNG";
    case Format::Jpeg: return "JPEG";
    case Format::Gif: return "GIF";
    case Format::Bmp: return "BMP";
    case Format::Pcx: return "PCX";
    case Format::Unknown: break;
    }
    return "";
}

// PCX has no Qt name; readImage and writeImage send PCX only to GraphicsMagick.
const char *qtName(Format format) {
    switch (format) {
    case Format::Png: return "png";
    case Format::Jpeg: return "jpeg";
    case Format::Gif: return "gif";
    case Format::Bmp: return "bmp";
    case Format::Pcx:
    case Format::Unknown: break;
    }
    return "";
}

// The sides are checked before the product, so it multiplies only values up to maxSide, in 64
// bits. A zero side, as from a damaged header, does not fit.
bool fits(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
}

QString bounds() {
    return QStringLiteral("%1 pixels a side and %2 pixels in all").arg(maxSide).arg(maxPixels);
}

QString tooLarge(qint64 width, qint64 height) {
    return QStringLiteral("the picture is %1 × %2 pixels, larger than the program handles (%3)")
        .arg(width)
        .arg(height)
        .arg(bounds());
}

void setError(QString *error, const QString &why) {
    if (error)
        *error = why;
}

// The low byte comes first: the bytes 28 00 00 00 give 40. The caller makes sure that four bytes
// exist at that position.
quint32 littleEndian32(const QByteArray &bytes, int at) {
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
           quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
}

// Qt's readers, for all but PCX. false with why set when Qt cannot read the bytes; refused set
// when the picture is too large, which no other reader is to try either.
bool readWithQt(const QByteArray &bytes, Format format, QImage *image, QString *why, bool *refused) {
    QByteArray copy = bytes; // QBuffer wants a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, qtName(format));
    // Orientation is applied while reading, so the width and height checked below are those after
    // any rotation.
    reader.setAutoTransform(true);
    // size() comes from the header without decoding. When the reader cannot tell it, the size is
    // invalid and only the check after reading applies.
    const QSize size = reader.size();
    if (size.isValid() && !fits(size.width(), size.height())) {
        *why = tooLarge(size.width(), size.height());
        *refused = true;
        return false;
    }
    // A failure here does not set refused, so readImage still hands the bytes to GraphicsMagick.
    if (!reader.read(image) || image->isNull() || !fits(image->width(), image->height())) {
        *image = QImage();
        *why = reader.errorString();
        return false;
    }
    return true;
}

// GraphicsMagick's readers, in the format the bytes were found to be in and no other: its
// readers of formats that run other programs or read other files are never reached.
QImage readWithMagick(const QByteArray &bytes, Format format, QString *error) {
    if (!magickReady(error))
        return {};
    try {
        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        // ping reads only the header, so a picture that is too large is turned away before any
        // pixels are allocated.
        Magick::Image probe;
        probe.quiet(true);
        probe.magick(magickName(format));
        probe.ping(blob);
        if (!fits(probe.columns(), probe.rows())) {
            setError(error, tooLarge(probe.columns(), probe.rows()));
            return {};
        }
        Magick::Image picture;
        picture.quiet(true); // a warning leaves a picture to show; an error throws
        picture.magick(magickName(format));
        // Only one frame is read, so an animated GIF gives its first picture.
        picture.subRange(1);
        picture.read(blob);
        const qint64 width = picture.columns();
        const qint64 height = picture.rows();
        if (!fits(width, height)) {
            setError(error, tooLarge(width, height));
            return {};
        }
        // QImage returns a null image when it cannot allocate the pixels.
        QImage out(int(width), int(height), QImage::Format_RGBA8888); // rows of width * 4 bytes
        if (out.isNull()) {
            setError(error, QStringLiteral("there is not enough memory for the picture"));
            return {};
        }
        // The pixels are copied as four 8-bit bytes each, in R, G, B, A order, which is the byte
        // layout of Format_RGBA8888.
        picture.write(0, 0, uint(width), uint(height), "RGBA", Magick::CharPixel, out.bits());
        // Without matte the picture has no transparency, and RGB32 drops the alpha byte.
        return out.convertToFormat(picture.matte() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    } catch (const Magick::ErrorResourceLimit &) {
        setError(error, QStringLiteral("the picture is larger than the program handles (%1)").arg(bounds()));
        return {};
    } catch (const std::exception &e) { // Magick::Exception and std::bad_alloc alike
        setError(error, QStringLiteral("the %1 picture is damaged or cut short (%2)")
                            .arg(QLatin1String(magickName(format)), QString::fromLocal8Bit(e.what())));
        return {};
    }
}

// The picture on white, for the formats without transparency.
QImage flattened(const QImage &image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // Drawing over the white fill blends each pixel by its alpha, so black at half opacity turns
    // grey.
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.end();
    return out;
}

QByteArray writeWithQt(const QImage &image, Format format, int quality, QString *error) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtName(format));
    // Out-of-range quality is clamped, so 150 becomes 100 and -5 becomes 0.
    if (format == Format::Jpeg)
        writer.setQuality(qBound(0, quality, 100));
    // Only PNG keeps the alpha channel; JPEG and BMP get the picture on white.
    if (!writer.write(format == Format::Png ? image : flattened(image))) {
        setError(error, QStringLiteral("the picture cannot be written: %1").arg(writer.errorString()));
        return {};
    }
    return out;
}

QByteArray writeWithMagick(const QImage &image, Format format, QString *error) {
    if (!magickReady(error))
        return {};
    // Of the two formats written here, only GIF keeps transparency; PCX is flattened onto white.
    const bool transparent = format == Format::Gif && image.hasAlphaChannel();
    QImage rgba = (transparent ? image : flattened(image)).convertToFormat(QImage::Format_RGBA8888);
    if (transparent) {
        // A GIF pixel is transparent or not: less than half opaque is transparent, all alike.
        for (int y = 0; y < rgba.height(); ++y) {
            uchar *pixel = rgba.scanLine(y);
            for (int x = 0; x < rgba.width(); ++x, pixel += 4) {
                // Alpha 127 makes all four bytes zero, and 128 becomes fully opaque. Zeroing the
                // colour gives every transparent pixel the same value.
                if (pixel[3] < 128)
                    std::fill(pixel, pixel + 4, uchar(0));
                else
                    pixel[3] = 255;
            }
        }
    }
    try {
        // The rows of an RGBA8888 image are width * 4 bytes with no padding, which matches what
        // this constructor reads.
        Magick::Image picture(uint(rgba.width()), uint(rgba.height()), "RGBA", Magick::CharPixel,
                              rgba.constBits());
        // A flattened picture is written without an alpha channel.
        picture.matte(transparent);
        picture.magick(magickName(format));
        Magick::Blob blob;
        picture.write(&blob);
        return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
    } catch (const std::exception &e) {
        setError(error,
                 QStringLiteral("the picture cannot be written: %1").arg(QString::fromLocal8Bit(e.what())));
        return {};
    }
}

} // namespace

Format formatOf(const QByteArray &bytes) {
    // The tests run in this order on the leading bytes only, and the first match wins.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return Format::Png;
    if (bytes.startsWith("\xff\xd8\xff"))
        return Format::Jpeg;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return Format::Gif;
    // At least 18 bytes are needed so that the four bytes read at offset 14 exist.
    if (bytes.size() >= 18 && bytes.startsWith("BM")) {
        // The size of the header after the file header tells the BMP versions apart.
        switch (littleEndian32(bytes, 14)) {
        case 12:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124: return Format::Bmp;
        default: break;
        }
    }
    // PCX: a header of 128 bytes, the maker 10, a version, the encoding (1: run lengths) and
    // the bits a pixel in a plane.
    if (bytes.size() >= 128 && bytes[0] == 10) {
        const int version = quint8(bytes[1]);
        const int encoding = quint8(bytes[2]);
        const int bits = quint8(bytes[3]);
        // Any other version, an encoding above 1 or another bit count makes the bytes Unknown.
        if ((version == 0 || (version >= 2 && version <= 5)) && encoding <= 1 &&
            (bits == 1 || bits == 2 || bits == 4 || bits == 8))
            return Format::Pcx;
    }
    return Format::Unknown;
}

QString suffixOf(Format format) {
    switch (format) {
    case Format::Png: return QStringLiteral("png");
    case Format::Jpeg: return QStringLiteral("jpg");
    case Format::Gif: return QStringLiteral("gif");
    case Format::Bmp: return QStringLiteral("bmp");
    case Format::Pcx: return QStringLiteral("pcx");
    case Format::Unknown: break;
    }
    return {};
}

Format formatFromName(QStringView name) {
    // The match ignores case, so "JPG" and "Jpeg" both give Jpeg; any other name gives Unknown.
    const QString lower = name.toString().toLower();
    if (lower == QLatin1String("png"))
        return Format::Png;
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return Format::Jpeg;
    if (lower == QLatin1String("gif"))
        return Format::Gif;
    if (lower == QLatin1String("bmp"))
        return Format::Bmp;
    if (lower == QLatin1String("pcx"))
        return Format::Pcx;
    return Format::Unknown;
}

QImage readImage(const QByteArray &bytes, QString *error) {
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("there is no picture: the bytes are empty"));
        return {};
    }
    const Format format = formatOf(bytes);
    if (format == Format::Unknown) {
        setError(error,
                 QStringLiteral("the bytes are no picture the program reads (PNG, JPEG, GIF, BMP, PCX)"));
        return {};
    }
    QString qtWhy;
    // PCX skips Qt. For the other formats a Qt failure that is not a refusal falls through to
    // GraphicsMagick, and Qt's reason is then dropped.
    if (format != Format::Pcx) {
        QImage image;
        bool refused = false;
        if (readWithQt(bytes, format, &image, &qtWhy, &refused))
            return image;
        if (refused) {
            setError(error, qtWhy);
            return {};
        }
    }
    return readWithMagick(bytes, format, error);
}

QImage readImageFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return {};
    }
    // The size is checked before anything is read, so an oversized file is never loaded. The limit
    // is shown in whole MB through integer division.
    if (file.size() > maxFileSize) {
        setError(error, QStringLiteral("the file is larger than %1 MB").arg(maxFileSize / (1024 * 1024)));
        return {};
    }
    const QByteArray bytes = file.readAll();
    // readAll can return partial data on an error, so the file's error state is checked before the
    // bytes are used.
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return {};
    }
    return readImage(bytes, error);
}

QByteArray writeImage(const QImage &image, Format format, int quality, QString *error) {
    if (image.isNull()) {
        setError(error, QStringLiteral("there is no picture to write"));
        return {};
    }
    // The same limits as for reading apply, so nothing is written that this module would refuse to
    // read back.
    if (!fits(image.width(), image.height())) {
        setError(error, tooLarge(image.width(), image.height()));
        return {};
    }
    switch (format) {
    case Format::Png:
    case Format::Jpeg:
    case Format::Bmp: return writeWithQt(image, format, quality, error);
    case Format::Gif:
    case Format::Pcx: return writeWithMagick(image, format, error);
    case Format::Unknown: break;
    }
    setError(error, QStringLiteral("no format to write the picture in"));
    return {};
}

bool writeImageFile(const QImage &image, const QString &path, Format format, int quality, QString *error) {
    const QByteArray bytes = writeImage(image, format, quality, error);
    // Empty bytes mean writeImage failed and has already set the error.
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
    // leaves the existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace gb::image
