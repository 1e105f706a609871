/*
 * Checks the picture byte helpers against a known 16×10 image. PNG and JPEG bytes pass through
 * pictureBytesFromFile unchanged. BMP and PPM come out as PNG that decodes back to the same
 * pixels. Bytes that do not decode give a null image and empty bytes. readPictureFile is checked
 * for the same conversion from a file on disk, and for setting its error text when the file is
 * missing or holds no picture.
 */
#include "pictures/picturebytes.h"
#include "support/dbtestutil.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace gb::pictures;

namespace {

// A small picture with something to recognise: four coloured quarters.
QImage sample() {
    // Each quarter is 8×5 pixels. RGB32 matches the format that decoded images are converted to
    // before being compared.
    QImage image(16, 10, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 8, 5, Qt::red);
    p.fillRect(8, 0, 8, 5, Qt::green);
    p.fillRect(0, 5, 8, 5, Qt::blue);
    p.fillRect(8, 5, 8, 5, Qt::yellow);
    return image;
}

// Encodes into memory and returns empty bytes when the writer fails. keptAsTheyAre uses the empty
// result to skip a format this Qt build cannot write.
QByteArray encode(const QImage &image, const char *format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return {};
    return out;
}

} // namespace

class TestPictureBytes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptAsTheyAre_data();
    void keptAsTheyAre();
    void otherFormatsBecomePng_data();
    void otherFormatsBecomePng();
    void garbageIsNoPicture_data();
    void garbageIsNoPicture();
    void encodeAndDecode();
    void readFile();
};

void TestPictureBytes::keptAsTheyAre_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << QByteArray("png");
    QTest::newRow("jpeg") << QByteArray("jpeg");
}

void TestPictureBytes::keptAsTheyAre() {
    QFETCH(QByteArray, format);
    const QByteArray bytes = encode(sample(), format.constData());
    if (bytes.isEmpty())
        QSKIP("this Qt cannot write the format");
    // PNG and JPEG bytes are expected back unchanged, with pictureFormat naming the same format.
    QCOMPARE(pictureBytesFromFile(bytes), bytes);
    QCOMPARE(pictureFormat(bytes), QString::fromLatin1(format));
    QCOMPARE(decodePicture(bytes).size(), sample().size());
}

void TestPictureBytes::otherFormatsBecomePng_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bmp") << QByteArray("bmp");
    QTest::newRow("ppm") << QByteArray("ppm");
}

void TestPictureBytes::otherFormatsBecomePng() {
    QFETCH(QByteArray, format);
    const QByteArray bytes = encode(sample(), format.constData());
    QVERIFY(!bytes.isEmpty());
    const QByteArray kept = pictureBytesFromFile(bytes);
    QCOMPARE(pictureFormat(kept), QStringLiteral("png"));
    // Lossless formats keep every pixel.
    QCOMPARE(decodePicture(kept).convertToFormat(QImage::Format_RGB32), sample());
}

void TestPictureBytes::garbageIsNoPicture_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is no picture at all, only words");
    // Covers bytes with no picture at all, a PNG cut in half, and the 8-byte PNG signature
    // followed by 64 bytes of 0x7f. All of them must fail to decode.
    QTest::newRow("zeros") << QByteArray(300, '\0');
    QByteArray cut = encode(sample(), "png");
    cut.truncate(cut.size() / 2);
    QTest::newRow("png cut short") << cut;
    QByteArray header("\x89PNG\r\n\x1a\n", 8);
    header.append(QByteArray(64, '\x7f'));
    QTest::newRow("png header, garbage after") << header;
}

void TestPictureBytes::garbageIsNoPicture() {
    QFETCH(QByteArray, bytes);
    QVERIFY(decodePicture(bytes).isNull());
    QVERIFY(pictureBytesFromFile(bytes).isEmpty());
}

void TestPictureBytes::encodeAndDecode() {
    const QByteArray png = encodePng(sample());
    QCOMPARE(pictureFormat(png), QStringLiteral("png"));
    QCOMPARE(decodePicture(png).convertToFormat(QImage::Format_RGB32), sample());
    // A null image encodes to empty bytes.
    QVERIFY(encodePng(QImage()).isEmpty());
}

void TestPictureBytes::readFile() {
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("picture.bmp"));
    QVERIFY(sample().save(bmp, "BMP"));
    const QByteArray bytes = readPictureFile(bmp);
    QCOMPARE(pictureFormat(bytes), QStringLiteral("png"));
    QCOMPARE(decodePicture(bytes).convertToFormat(QImage::Format_RGB32), sample());

    QString error;
    // The error out-parameter is expected to be filled whenever the result is empty.
    QVERIFY(readPictureFile(dir.filePath(QStringLiteral("missing.png")), &error).isEmpty());
    QVERIFY(!error.isEmpty());

    // The .png extension does not make the text readable as a picture.
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    gb::test::writeAll(text, "not a picture");
    error.clear();
    QVERIFY(readPictureFile(text, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPictureBytes)
#include "tst_picturebytes.moc"
