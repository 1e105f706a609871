/*
 * Tests the gb::image reading and writing functions by writing pictures to bytes or files as PNG,
 * BMP, GIF, PCX and JPEG, reading them back and comparing them with a known 16 × 12 sample pixel
 * by pixel. Helpers build that sample, a PCX encoded by hand, a GIF that claims a size its data
 * cannot fill, and seeded random noise. Other tests check format detection from bytes and from
 * names, and that damaged, cut or oversized input is refused with an error text. They also cover
 * reading from several threads at once and, where gm is installed, agreement with GraphicsMagick.
 */
#include "platform/image/imagefile.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace gb::image;

namespace {

// 16 × 12 pixels, each of its own colour: 192 colours, few enough for a GIF to keep them all.
QRgb colourAt(int x, int y) {
    // Red steps by 16 with x and green by 20 with y, so no two places share a colour; blue falls 9
    // a step, from 255 at (0, 0) to 255 - 26 × 9 = 21 at (15, 11), which keeps every channel
    // within 0 to 255.
    return qRgb(x * 16, y * 20, 255 - (x + y) * 9);
}

QImage sample() {
    QImage image(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colourAt(x, y));
    return image;
}

// "" when every pixel of the image is the sample's within tolerance in each channel, else the
// first that is not.
QString differenceFromSample(const QImage &image, int tolerance) {
    // A wrong size is reported before any pixel is read, so image.pixel() is never asked for a
    // place outside the image.
    if (image.size() != QSize(16, 12))
        return QStringLiteral("size %1 × %2").arg(image.width()).arg(image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = colourAt(x, y);
            const QRgb got = image.pixel(x, y);
            // Alpha must be exactly 255 whatever the tolerance, so a reader that leaves pixels
            // partly transparent fails even for JPEG.
            if (qAbs(qRed(want) - qRed(got)) > tolerance || qAbs(qGreen(want) - qGreen(got)) > tolerance ||
                qAbs(qBlue(want) - qBlue(got)) > tolerance || qAlpha(got) != 255)
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(want, 8, 16, QLatin1Char('0'));
        }
    // An empty string means the image matched, which lets callers pass it straight to QVERIFY2 as
    // both test and message.
    return {};
}

// Low byte first, as both PCX and GIF store their 16-bit fields: 300 becomes 0x2C then 0x01.
void appendLittle16(QByteArray &bytes, int value) {
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

// The 128 bytes that open a PCX file of one plane of 8 bits a pixel, run-length encoded.
QByteArray pcxHeader(int width, int height) {
    QByteArray header;
    header.append(char(10));             // 0: maker, ZSoft
    header.append(char(5));              // 1: version 5 (3.0), with a palette of 256 colours at the end
    header.append(char(1));              // 2: encoding: run lengths
    header.append(char(8));              // 3: bits a pixel in each plane
    appendLittle16(header, 0);           // 4: xmin
    appendLittle16(header, 0);           // 6: ymin
    appendLittle16(header, width - 1);   // 8: xmax, inclusive
    appendLittle16(header, height - 1);  // 10: ymax, inclusive
    appendLittle16(header, 72);          // 12: horizontal dots an inch
    appendLittle16(header, 72);          // 14: vertical dots an inch
    header.append(QByteArray(48, '\0')); // 16: the 16-colour palette, unused at 8 bits
    header.append(char(0));              // 64: reserved
    header.append(char(1));              // 65: planes
    // Width 4 gives 4 and width 5 gives 6, so every encoded line holds a whole even count of
    // bytes.
    appendLittle16(header, width + (width & 1)); // 66: bytes a line in a plane, even
    appendLittle16(header, 1);                   // 68: palette of colours, not grey
    appendLittle16(header, 0);                   // 70: screen width
    appendLittle16(header, 0);                   // 72: screen height
    header.append(QByteArray(54, '\0'));         // 74: filler to 128
    return header;
}

// A 4 × 2 picture by hand. Line 0 holds the indexes 0 1 2 3 as they are; line 1 a run of three
// 4s (0xC3: a run of 3, then the index) and one 200, which as an index of 0xC0 or more must be
// written as a run of one (0xC1 0xC8). The palette follows the marker 12 at the end.
QByteArray handMadePcxBytes() {
    QByteArray bytes = pcxHeader(4, 2);
    // The length is given because the string opens with a NUL byte, at which a plain C string
    // would end.
    bytes.append("\x00\x01\x02\x03", 4);
    bytes.append("\xC3\x04\xC1\xC8", 4);
    // After the 128 header bytes and 8 pixel bytes the marker sits at offset 136, which
    // brokenInputs_data cuts just before.
    bytes.append(char(12));
    // 256 entries of three bytes; entries not set below stay black.
    QByteArray palette(768, '\0');
    const auto setColour = [&palette](int index, int r, int g, int b) {
        palette[3 * index] = char(r);
        palette[3 * index + 1] = char(g);
        palette[3 * index + 2] = char(b);
    };
    setColour(0, 255, 0, 0);
    setColour(1, 0, 255, 0);
    setColour(2, 0, 0, 255);
    setColour(3, 255, 255, 255);
    setColour(4, 1, 2, 3);
    setColour(200, 10, 20, 30);
    return bytes + palette;
}

// A GIF whose screen and only picture claim the given size, with two bytes of picture data.
QByteArray gifClaiming(int width, int height) {
    // The result is 29 bytes in all: 13 of header and screen, 10 of picture descriptor, then the 6
    // bytes of data and the trailer, far too few for any large claimed size.
    QByteArray bytes("GIF89a");
    appendLittle16(bytes, width);
    appendLittle16(bytes, height);
    bytes.append("\x00\x00\x00", 3); // no global colour table, background colour, pixel shape
    // the picture at 0, 0 of the same size, no colour table of its own; codes of 8 bits, one
    // block of two bytes, the end of the blocks and the end of the file
    bytes.append(',');
    appendLittle16(bytes, 0);
    appendLittle16(bytes, 0);
    appendLittle16(bytes, width);
    appendLittle16(bytes, height);
    bytes.append("\x00\x08\x02\x4c\x01\x00;", 7);
    return bytes;
}

QByteArray randomBytes(int size, quint32 seed) {
    // A fixed seed gives the same bytes on every run, so a failing data row repeats exactly.
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

QByteArray written(Format format) {
    QString error;
    // Quality 90; an empty result is only warned about here, so the data functions still build
    // their rows and the failure shows in the test that uses them.
    const QByteArray bytes = writeImage(sample(), format, 90, &error);
    if (bytes.isEmpty())
        qWarning("writing failed: %s", qPrintable(error));
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows for the
// slot of the same name.
class TestImageFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readersInSeveralThreadsAtOnce();
    void roundTrip_data();
    void roundTrip();
    void transparency();
    void gifOfManyColoursIsReduced();
    void pcxWrittenByGraphicsMagick();
    void handMadePcx();
    void formatDetection_data();
    void formatDetection();
    void names();
    void brokenInputs_data();
    void brokenInputs();
    void damagedBytesNeverCrash();
    void tooLargeToWrite();
    void files();
    void gifReadBackByGm();
};

// The image library starts once whichever thread comes first.
void TestImageFile::readersInSeveralThreadsAtOnce() {
    const QByteArray pcx = handMadePcxBytes();
    // Atomic because four threads increment it at once; 4 threads × 10 reads gives the 40 checked
    // below.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 10; ++n)
                if (readImage(pcx).size() == QSize(4, 2))
                    ++good;
        });
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(good.load(), 40);
}

void TestImageFile::roundTrip_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("png") << Format::Png << 0;
    QTest::newRow("bmp") << Format::Bmp << 0;
    // Zero tolerance holds for GIF because the sample's 192 colours fit in a palette of 256
    // without merging.
    QTest::newRow("gif") << Format::Gif << 0;
    QTest::newRow("pcx") << Format::Pcx << 0;
    // JPEG is lossy even at quality 100, so each channel may drift by up to 24.
    QTest::newRow("jpeg") << Format::Jpeg << 24;
}

void TestImageFile::roundTrip() {
    QFETCH(Format, format);
    QFETCH(int, tolerance);
    QString error;
    const QByteArray bytes = writeImage(sample(), format, 100, &error);
    QVERIFY2(!bytes.isEmpty(), qPrintable(error));
    // Also checks that detection recognises what the writer produced.
    QCOMPARE(formatOf(bytes), format);
    const QImage back = readImage(bytes, &error);
    QVERIFY2(!back.isNull(), qPrintable(error));
    const QString difference = differenceFromSample(back, tolerance);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestImageFile::transparency() {
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 0));
    image.setPixel(2, 0, qRgba(0, 255, 0, 200));
    image.setPixel(3, 0, qRgba(0, 255, 0, 60));

    // PNG keeps partial alpha, so even the pixels at 200 and 60 must come back unchanged.
    const QImage png = readImage(writeImage(image, Format::Png));
    for (int x = 0; x < 4; ++x)
        QCOMPARE(png.pixel(x, 0), image.pixel(x, 0));

    // GIF: transparent or not, at half
    const QImage gif = readImage(writeImage(image, Format::Gif));
    QVERIFY(gif.hasAlphaChannel());
    QCOMPARE(gif.pixel(0, 0), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(gif.pixel(1, 0)), 0);
    // Alpha 200 is above half, so the pixel becomes fully opaque and keeps its colour; 60 is below
    // half and becomes transparent.
    QCOMPARE(gif.pixel(2, 0), qRgba(0, 255, 0, 255));
    QCOMPARE(qAlpha(gif.pixel(3, 0)), 0);

    // PCX and BMP: on white
    for (Format format : {Format::Pcx, Format::Bmp}) {
        const QImage flat = readImage(writeImage(image, format));
        QCOMPARE(flat.pixel(0, 0), qRgb(255, 0, 0));
        // A fully transparent blue pixel lands on white, not on its own colour, when there is no
        // alpha to keep.
        QCOMPARE(flat.pixel(1, 0), qRgb(255, 255, 255));
    }
    const QImage jpeg = readImage(writeImage(image, Format::Jpeg, 100));
    // Only a bound is checked because JPEG compression moves the white slightly.
    QVERIFY(qRed(jpeg.pixel(1, 0)) > 200 && qGreen(jpeg.pixel(1, 0)) > 200 && qBlue(jpeg.pixel(1, 0)) > 200);
}

void TestImageFile::gifOfManyColoursIsReduced() {
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xff));
    QString error;
    const QByteArray bytes = writeImage(image, Format::Gif, 85, &error);
    QVERIFY2(!bytes.isEmpty(), qPrintable(error));
    const QImage back = readImage(bytes, &error);
    QVERIFY2(!back.isNull(), qPrintable(error));
    QCOMPARE(back.size(), image.size());
    QSet<QRgb> colours;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            colours.insert(back.pixel(x, y));
    QVERIFY(colours.size() <= 256);
    // More than 16 colours shows the reduction kept a useful palette rather than collapsing it.
    QVERIFY(colours.size() > 16);
}

// What writeImage() makes is GraphicsMagick's own PCX; gm convert makes another from a PNG with
// few colours (a palette file of 8 bits).
void TestImageFile::pcxWrittenByGraphicsMagick() {
    const QByteArray ours = written(Format::Pcx);
    // 10 is the PCX maker byte.
    QCOMPARE(quint8(ours[0]), quint8(10));
    QCOMPARE(formatOf(ours), Format::Pcx);
    QString error;
    QImage back = readImage(ours, &error);
    QVERIFY2(differenceFromSample(back, 0).isEmpty(), qPrintable(error + differenceFromSample(back, 0)));

    const QString gm = QStandardPaths::findExecutable(QStringLiteral("gm"));
    // QSKIP ends the test here as skipped; the checks on our own PCX above have already run.
    if (gm.isEmpty())
        QSKIP("gm (package graphicsmagick) is not installed");
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("in.png"));
    const QString pcx = dir.filePath(QStringLiteral("out.pcx"));
    QVERIFY(writeImageFile(sample(), png, Format::Png));
    QProcess convert;
    convert.start(gm,
                  {QStringLiteral("convert"), png, QStringLiteral("-type"), QStringLiteral("Palette"), pcx});
    // Waits up to 60 seconds; a false return fails the test instead of reading a file that was
    // never finished.
    QVERIFY(convert.waitForFinished(60000));
    QCOMPARE(convert.exitCode(), 0);
    back = readImageFile(pcx, &error);
    QVERIFY2(!back.isNull(), qPrintable(error));
    QVERIFY2(differenceFromSample(back, 0).isEmpty(), qPrintable(differenceFromSample(back, 0)));
}

void TestImageFile::handMadePcx() {
    const QByteArray bytes = handMadePcxBytes();
    QCOMPARE(formatOf(bytes), Format::Pcx);
    QString error;
    const QImage image = readImage(bytes, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), QSize(4, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(2, 0), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(3, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(0, 1), qRgb(1, 2, 3));
    QCOMPARE(image.pixel(1, 1), qRgb(1, 2, 3));
    QCOMPARE(image.pixel(2, 1), qRgb(1, 2, 3));
    // The last pixel is the escaped index 200, so the reader must treat 0xC1 as a count and not as
    // an index.
    QCOMPARE(image.pixel(3, 1), qRgb(10, 20, 30));
}

void TestImageFile::formatDetection_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Format>("format");
    QTest::newRow("png") << written(Format::Png) << Format::Png;
    QTest::newRow("jpeg") << written(Format::Jpeg) << Format::Jpeg;
    QTest::newRow("gif") << written(Format::Gif) << Format::Gif;
    QTest::newRow("bmp") << written(Format::Bmp) << Format::Bmp;
    QTest::newRow("pcx") << written(Format::Pcx) << Format::Pcx;
    QTest::newRow("hand-made pcx") << handMadePcxBytes() << Format::Pcx;
    QTest::newRow("empty") << QByteArray() << Format::Unknown;
    QTest::newRow("text") << QByteArray("Hello, world") << Format::Unknown;
    // Rows from here start with bytes that resemble a format but whose header does not hold up, so
    // detection must not rest on the first bytes alone.
    QTest::newRow("BM and no header") << QByteArray("BM") + QByteArray(30, '\x7f') << Format::Unknown;
    QTest::newRow("10 and no pcx header")
        << QByteArray("\x0a\x09\x07\x03") + QByteArray(200, '\0') << Format::Unknown;
    // Cut at 100 bytes, short of the 128-byte header.
    QTest::newRow("pcx header cut short") << handMadePcxBytes().left(100) << Format::Unknown;
    QTest::newRow("GIF90a") << QByteArray("GIF90a") + QByteArray(20, '\0') << Format::Unknown;
    // The length is needed because the fourth byte is NUL.
    QTest::newRow("tiff") << QByteArray("II*\0", 4) + QByteArray(20, '\0') << Format::Unknown;
}

void TestImageFile::formatDetection() {
    QFETCH(QByteArray, bytes);
    QFETCH(Format, format);
    QCOMPARE(formatOf(bytes), format);
}

void TestImageFile::names() {
    QCOMPARE(formatFromName(u"JPG"), Format::Jpeg);
    // Names are matched regardless of case, and both jpg and jpeg mean JPEG.
    QCOMPARE(formatFromName(u"jpeg"), Format::Jpeg);
    QCOMPARE(formatFromName(u"Gif"), Format::Gif);
    QCOMPARE(formatFromName(u"pcx"), Format::Pcx);
    QCOMPARE(formatFromName(u"tif"), Format::Unknown);
    QCOMPARE(formatFromName(u""), Format::Unknown);
    for (Format f : {Format::Png, Format::Jpeg, Format::Gif, Format::Bmp, Format::Pcx})
        QCOMPARE(formatFromName(suffixOf(f)), f);
    QCOMPARE(suffixOf(Format::Jpeg), QStringLiteral("jpg"));
    QVERIFY(suffixOf(Format::Unknown).isEmpty());
}

void TestImageFile::brokenInputs_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray png = written(Format::Png);
    const QByteArray gif = written(Format::Gif);
    const QByteArray pcx = written(Format::Pcx);
    const QByteArray bmp = written(Format::Bmp);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random bytes") << randomBytes(4096, 7);
    QTest::newRow("png signature alone") << png.left(8);
    QTest::newRow("png cut in its header") << png.left(20);
    QTest::newRow("png cut in its data") << png.left(png.size() / 2);
    // 33 bytes are the PNG signature of 8 and the whole IHDR chunk of 25, so the header is sound
    // and only what follows is noise.
    QTest::newRow("png header, then random") << png.left(33) + randomBytes(500, 8);
    // 13 bytes hold the GIF signature and logical screen descriptor, with nothing after.
    QTest::newRow("gif header alone") << gif.left(13);
    QTest::newRow("gif cut in its colour table") << gif.left(40);
    // Each row takes its own seed, 7 to 11, so the noise differs between rows yet repeats between
    // runs.
    QTest::newRow("gif, then random") << QByteArray("GIF89a") + randomBytes(500, 9);
    QTest::newRow("jpeg start, then random") << QByteArray("\xff\xd8\xff", 3) + randomBytes(500, 10);
    QTest::newRow("bmp cut in its header") << bmp.left(30);
    QTest::newRow("pcx header alone") << pcx.left(128);
    // 136 bytes keep the header and pixel data but drop the marker and palette.
    QTest::newRow("hand-made pcx without its palette") << handMadePcxBytes().left(128 + 8);
    QTest::newRow("pcx header, then random") << pcx.left(128) + randomBytes(50, 11);
    // GIF and PCX give a side in 16 bits: 65535 is the most they can claim.
    QTest::newRow("gif of 65535 × 65535") << gifClaiming(65535, 65535);
    QTest::newRow("gif of 65535 × 65535, then zeros") << gifClaiming(65535, 65535) + QByteArray(2000, '\0');
    QTest::newRow("gif of 20000 × 10") << gifClaiming(20000, 10);
    QTest::newRow("pcx of 65535 × 65535") << pcxHeader(65535, 65535) + QByteArray(1000, '\x55');
    QTest::newRow("pcx of 20000 × 10") << pcxHeader(20000, 10) + QByteArray(1000, '\x55');
    QByteArray hugeBmp = bmp;
    // Offsets 18 to 21 and 22 to 25 are the 32-bit little-endian width and height of the BMP info
    // header that follows the 14-byte file header.
    hugeBmp[18] = '\xa0'; // width 100000 (0x000186a0)
    hugeBmp[19] = '\x86';
    hugeBmp[20] = '\x01';
    hugeBmp[21] = '\x00';
    hugeBmp[22] = '\xa0'; // height 100000
    hugeBmp[23] = '\x86';
    hugeBmp[24] = '\x01';
    hugeBmp[25] = '\x00';
    QTest::newRow("bmp of 100000 × 100000") << hugeBmp;
}

void TestImageFile::brokenInputs() {
    QFETCH(QByteArray, bytes);
    QString error;
    const QImage image = readImage(bytes, &error);
    // On failure the message gives the size that was wrongly read.
    QVERIFY2(image.isNull(),
             qPrintable(QStringLiteral("read %1 × %2").arg(image.width()).arg(image.height())));
    QVERIFY(!error.isEmpty());
    // Rows whose tag contains " × " are the oversized ones; each must say it is too large or
    // damaged, not fail for some unrelated reason.
    if (QByteArray(QTest::currentDataTag()).contains(" × "))
        QVERIFY2(error.contains(QLatin1String("larger")) || error.contains(QLatin1String("damaged")),
                 qPrintable(error));
    // Prints the message so each refusal can be read in the test output.
    qDebug("%s", qPrintable(error));
}

// Files of each format with bytes changed at random: whatever comes out, a picture within the
// bounds or a null picture with a reason.
void TestImageFile::damagedBytesNeverCrash() {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false")); // the readers' complaints
    // The guard clears the rules even when a QVERIFY returns early, so later tests see the image
    // readers' messages again.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // A fixed seed makes every run damage the same bytes.
    QRandomGenerator random(20240611);
    const QList<QByteArray> originals = {written(Format::Png), written(Format::Jpeg), written(Format::Gif),
                                         written(Format::Bmp), written(Format::Pcx),  handMadePcxBytes()};
    for (const QByteArray &original : originals)
        for (int round = 0; round < 60; ++round) {
            QByteArray bytes = original;
            // One to eight bytes change in each round.
            const int changes = 1 + random.bounded(8);
            for (int i = 0; i < changes; ++i)
                bytes[4 + random.bounded(int(bytes.size()) - 4)] = char(random.bounded(256));
            if (random.bounded(3) == 0)
                bytes.truncate(4 + random.bounded(int(bytes.size()) - 4));
            QString error;
            const QImage image = readImage(bytes, &error);
            if (image.isNull())
                QVERIFY(!error.isEmpty());
            else
                QVERIFY(image.width() <= maxSide && image.height() <= maxSide);
        }
}

void TestImageFile::tooLargeToWrite() {
    const QImage wide(maxSide + 1, 1, QImage::Format_RGB32);
    // One pixel past maxSide must be refused for each of these formats with a message about size.
    for (Format format : {Format::Png, Format::Gif, Format::Pcx}) {
        QString error;
        QVERIFY(writeImage(wide, format, 85, &error).isEmpty());
        QVERIFY(error.contains(QLatin1String("larger")));
    }
    QString error;
    QVERIFY(writeImage(QImage(), Format::Gif, 85, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    QVERIFY(writeImage(sample(), Format::Unknown, 85, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestImageFile::files() {
    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath(QStringLiteral("picture.gif"));
    QVERIFY2(writeImageFile(sample(), path, Format::Gif, 85, &error), qPrintable(error));
    const QImage back = readImageFile(path, &error);
    QVERIFY2(differenceFromSample(back, 0).isEmpty(), qPrintable(error + differenceFromSample(back, 0)));

    QVERIFY(readImageFile(dir.filePath(QStringLiteral("none.gif")), &error).isNull());
    QVERIFY(!error.isEmpty());
    // Cleared so the check below sees only the message of the failed write.
    error.clear();
    // The folder does not exist, so writing must fail with a reason rather than create it.
    QVERIFY(!writeImageFile(sample(), dir.filePath(QStringLiteral("no/such/folder/p.gif")), Format::Gif, 85,
                            &error));
    QVERIFY(!error.isEmpty());
}

// Another reader than ours: gm identify names the format and size of a GIF written here.
void TestImageFile::gifReadBackByGm() {
    const QString gm = QStandardPaths::findExecutable(QStringLiteral("gm"));
    if (gm.isEmpty())
        QSKIP("gm (package graphicsmagick) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.gif"));
    QVERIFY(writeImageFile(sample(), path, Format::Gif));
    QProcess identify;
    identify.start(gm,
                   {QStringLiteral("identify"), QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
    QVERIFY(identify.waitForFinished(60000));
    QCOMPARE(identify.exitCode(), 0);
    // trimmed() drops the newline gm prints after the line.
    QCOMPARE(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(), QStringLiteral("GIF 16 12"));
}

// Runs the tests with a QCoreApplication, as they need no window system.
QTEST_GUILESS_MAIN(TestImageFile)
#include "tst_imagefile.moc"
