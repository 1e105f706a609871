#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace gb::pictures {

// A record's picture field holds the bytes of a standard image file. Pictures the program
// makes itself are PNG; a PNG or JPEG file loaded by the user is kept as it is (a JPEG made
// into PNG would grow several times over); any other format it can read is made into PNG.

// The picture the bytes hold; a null image when they are empty or no picture it can read.
QImage decodePicture(const QByteArray &bytes);

// The format of the bytes in lower case as the image readers name it ("png", "jpeg", "bmp",
// ...); empty when no reader knows them.
QString pictureFormat(const QByteArray &bytes);

// The PNG file of an image; empty for a null image.
QByteArray encodePng(const QImage &image);

// The bytes to keep for the contents of an image file: PNG and JPEG bytes unchanged, any other
// readable format as PNG; empty when the bytes are no picture.
QByteArray pictureBytesFromFile(const QByteArray &fileBytes);

// Reads an image file and returns its picture bytes as pictureBytesFromFile() does; empty when
// the file cannot be read or holds no picture. error, when given, says why.
QByteArray readPictureFile(const QString &path, QString *error = nullptr);

} // namespace gb::pictures
