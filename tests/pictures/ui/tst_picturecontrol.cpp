// The picture field: a picture in and out, bytes that are no picture, loading from a file and
// clearing, read-only, the tool bar and the keyboard.

#include "pictures/picturebytes.h"
#include "pictures/ui/picturecontrol.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"
#include "support/ui/editortest.h"

#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace gb;
using pictures::PictureControl;
using test::pngOf;
using test::sampleImage;

class TestPictureControl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pictureRoundTrip();
    void pictureGarbage();
    void pictureLoadAndClear();
    void pictureLoadUnreadable();
    void pictureReadOnly();
    void pictureToolBar();
    void pictureKeyboardStop();
};

void TestPictureControl::pictureRoundTrip() {
    PictureControl c;
    // 260×305 gives the panel room for the scaled picture.
    c.resize(260, 305);
    QVERIFY(c.isEmpty());
    QSignalSpy changed(&c, &PictureControl::changed);
    const QByteArray png = pngOf(sampleImage());
    c.setPicture(png);
    QCOMPARE(c.picture(), png);
    QVERIFY(!c.isEmpty());
    QVERIFY(c.hasImage());
    QCOMPARE(changed.count(), 1);
    c.setPicture(png);
    // The second setPicture passes identical bytes, so changed keeps its count of 1.
    QCOMPARE(changed.count(), 1); // the same picture is no change

    // Scaled to the panel's width with its proportions kept (2:1), centred.
    const QRect panel = c.panelRect();
    const QRect r = c.imageRect();
    QVERIFY(panel.contains(r));
    // The tolerances allow a pixel or two of rounding when scaling keeps the 2:1 shape: the width
    // may be up to 8 pixels short of the panel.
    QVERIFY(qAbs(r.width() - 2 * r.height()) <= 2);
    QVERIFY(r.width() >= panel.width() - 8);
    QVERIFY(qAbs(r.center().y() - panel.center().y()) <= 1);

    const QImage shot = c.grab().toImage();
    // The points a quarter of the way into the image rectangle are expected to be red and yellow.
    const QPoint redQuarter = r.topLeft() + QPoint(r.width() / 4, r.height() / 4);
    const QPoint yellowQuarter = r.topLeft() + QPoint(3 * r.width() / 4, 3 * r.height() / 4);
    QCOMPARE(QColor(shot.pixel(redQuarter)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(yellowQuarter)), QColor(Qt::yellow));
    // Five pixels below the panel top lies above the vertically centred image, so the background
    // colour is expected there.
    QCOMPARE(QColor(shot.pixel(panel.center().x(), panel.top() + 5)), PictureControl::kBackground);
}

void TestPictureControl::pictureGarbage() {
    PictureControl c;
    // The 8-byte PNG signature plus 28 bytes of text make 36 bytes. These are stored as given even
    // though they do not decode.
    const QByteArray garbage("\x89PNG\r\n\x1a\nthis is not really a picture", 36);
    c.setPicture(garbage);
    QVERIFY(!c.hasImage());
    QVERIFY(c.imageRect().isEmpty());
    QCOMPARE(c.picture(), garbage); // kept as it came
    QVERIFY(!c.isEmpty());
    const QImage shot = c.grab().toImage();
    QCOMPARE(QColor(shot.pixel(c.panelRect().center())), PictureControl::kBackground);
    // Painting a second undecodable picture must complete before clear() empties the control.
    c.setPicture(QByteArray(1000, '\xff'));
    c.grab();
    c.clear();
    QVERIFY(c.isEmpty());
}

void TestPictureControl::pictureLoadAndClear() {
    test::ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("photo.bmp"));
    QVERIFY(sampleImage().save(bmp, "BMP"));

    PictureControl c;
    QString askedTitle, askedFilter;
    QString answer = bmp;
    // The chooser returns answer by reference, so later assignments change what the next load
    // gets. An empty answer acts as a cancel.
    c.setFileChooser([&](QWidget *, const QString &title, const QString &filter) {
        askedTitle = title;
        askedFilter = filter;
        return answer;
    });
    QSignalSpy changed(&c, &PictureControl::changed);
    QTest::mouseClick(c.loadButton(), Qt::LeftButton);
    QCOMPARE(askedTitle, QStringLiteral("Load Image From"));
    QCOMPARE(askedFilter,
             QStringLiteral("All Images (*.jpg *.gif *.pcx *.bmp *.png);;BMP Images (*.bmp);;GIF Images "
                            "(*.gif);;PCX Images (*.pcx);;JPG Images (*.jpg);;PNG Images (*.png)"));
    QCOMPARE(changed.count(), 1);
    // The BMP is stored as PNG whose pixels match the sample.
    QCOMPARE(pictures::pictureFormat(c.picture()), QStringLiteral("png"));
    QCOMPARE(c.image().convertToFormat(QImage::Format_RGB32), sampleImage());

    // A PNG file is kept byte for byte.
    const QString png = dir.filePath(QStringLiteral("drawing.png"));
    QVERIFY(sampleImage().mirrored().save(png, "PNG"));
    answer = png;
    QVERIFY(c.loadFromFile());
    const QByteArray onDisk = test::readAll(png);
    QVERIFY(!onDisk.isEmpty());
    QCOMPARE(c.picture(), onDisk);
    QCOMPARE(changed.count(), 2);

    // Cancelled: nothing changes.
    answer.clear();
    QVERIFY(!c.loadFromFile());
    QCOMPARE(changed.count(), 2);

    QTest::mouseClick(c.clearButton(), Qt::LeftButton);
    QVERIFY(c.isEmpty());
    QCOMPARE(changed.count(), 3);
    // No prompt is shown on a successful load, a cancel or a clear.
    QVERIFY(prompt.shown.isEmpty());
}

void TestPictureControl::pictureLoadUnreadable() {
    test::ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.jpg"));
    test::writeAll(path, "no picture in here");

    PictureControl c;
    const QByteArray png = pngOf(sampleImage());
    c.setPicture(png);
    // The unreadable file leaves the earlier picture in place. One error prompt is shown, naming
    // the path with native separators.
    c.setFileChooser([&](QWidget *, const QString &, const QString &) { return path; });
    QVERIFY(!c.loadFromFile());
    QCOMPARE(c.picture(), png);
    QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("Could not load the picture from the file: ") +
                                              QDir::toNativeSeparators(path)});
    QCOMPARE(prompt.shown.first().icon, Prompt::Icon::Error);
}

void TestPictureControl::pictureReadOnly() {
    PictureControl c;
    int asked = 0;
    c.setFileChooser([&](QWidget *, const QString &, const QString &) {
        ++asked;
        return QString();
    });
    c.setPicture(pngOf(sampleImage()));
    c.setReadOnly(true);
    QVERIFY(!c.clearButton()->isEnabled());
    QVERIFY(!c.loadButton()->isEnabled());
    // While read-only, loadFromFile fails without asking the chooser.
    QVERIFY(!c.loadFromFile());
    QCOMPARE(asked, 0);
    QStringList items;
    for (QAction *a : c.popupMenu()->actions())
        items << a->text() + (a->isEnabled() ? QString() : QStringLiteral("-"));
    QCOMPARE(items, (QStringList{QStringLiteral("&Clear-"), QStringLiteral("&Load-")}));
    c.setReadOnly(false);
    QVERIFY(c.clearButton()->isEnabled());
    QVERIFY(!c.loadFromFile()); // asked, and cancelled
    QCOMPARE(asked, 1);
}

void TestPictureControl::pictureToolBar() {
    QWidget window;
    // The control is parented to window, which owns and deletes it. The tool bar is checked only
    // once the window is exposed.
    auto *c = new PictureControl(&window);
    c->setGeometry(0, 0, 260, 305);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(c->isToolBarShown());
    QVERIFY(c->toolBar()->isVisible());
    QCOMPARE(c->toolBar()->height(), PictureControl::kToolBarHeight);
    // The tool bar sits along the bottom edge, and the panel takes the height left above it.
    QCOMPARE(c->toolBar()->geometry().bottom(), c->height() - 1); // along the bottom edge
    QCOMPARE(c->panelRect().height(), c->height() - PictureControl::kToolBarHeight);
    QCOMPARE(c->clearButton()->toolTip(), QStringLiteral("Clear"));
    QCOMPARE(c->loadButton()->toolTip(), QStringLiteral("Load"));
    QVERIFY(c->clearButton()->geometry().left() < c->loadButton()->geometry().left());

    // Too narrow for it: hidden although the switch is on.
    c->resize(200, 305);
    QVERIFY(c->isToolBarVisible());
    QVERIFY(!c->isToolBarShown());
    QVERIFY(!c->toolBar()->isVisible());
    QCOMPARE(c->panelRect(), c->rect());
    c->resize(260, 305);
    QVERIFY(c->toolBar()->isVisible());

    // Turning the switch off hides the tool bar at any width.
    c->setToolBarVisible(false);
    QVERIFY(!c->toolBar()->isVisible());
    QCOMPARE(c->panelRect(), c->rect());
}

void TestPictureControl::pictureKeyboardStop() {
    PictureControl c;
    QCOMPARE(c.focusPolicy(), Qt::StrongFocus);
    QVERIFY(c.isKeyboardStop());
    // Turning the keyboard stop off removes only tab focus, so the control can still take focus by
    // click.
    c.setKeyboardStop(false);
    QVERIFY(!c.isKeyboardStop());
    QVERIFY(!(c.focusPolicy() & Qt::TabFocus));
    QVERIFY(c.focusPolicy() & Qt::ClickFocus);
    QCOMPARE(c.clearButton()->focusPolicy(), Qt::NoFocus);
    // The clear button never takes focus. The size hint is expected to be 210×200.
    QCOMPARE(c.sizeHint(), QSize(210, 200));
}

QTEST_MAIN(TestPictureControl)
#include "tst_picturecontrol.moc"
