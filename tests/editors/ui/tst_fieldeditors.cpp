// What every field editor has: its object name, an accessible name and a place in the tab
// order; and all of them on one panel, to see how they look side by side. Each editor class
// has a test of its own beside this one.

#include "editors/ui/attachmentedit.h"
#include "editors/ui/buttonedit.h"
#include "editors/ui/currencyedit.h"
#include "editors/ui/dateedit.h"
#include "editors/ui/linkedits.h"
#include "editors/ui/lookupedit.h"
#include "editors/ui/notesedit.h"
#include "pictures/ui/picturecontrol.h"
#include "store/tableschema.h"
#include "support/ui/editortest.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace gb;
using namespace gb::editors;
using pictures::PictureControl;
using test::EditorKind;
using test::makeEditor;
using test::pngOf;
using test::sampleImage;
using test::showActive;

// Each test gets a fresh data folder, while the program folder with the template tables is made
// once for the whole run.
class TestFieldEditors : public QObject {
    Q_OBJECT

    test::ListFolders m_folders;
    // Folder that holds the template tables.
    QString program() const { return m_folders.program(); }
    // Folder that holds the list tables the lookup editors read.
    QString data() const { return m_folders.data(); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void objectNames_data();
    void objectNames();
    void panel();
};

// Runs once before all tests and puts the template tables into the program folder.
void TestFieldEditors::initTestCase() {
    QVERIFY(m_folders.isValid());
    QVERIFY(QDir().mkpath(program()));
    store::ensureTemplateTables(program());
}

// Runs before each test. Clearing the data folder keeps one test's list files from showing up in
// the next.
void TestFieldEditors::init() {
    QDir(data()).removeRecursively();
    QVERIFY(QDir().mkpath(data()));
}

// Each row gives an editor kind as an int, because the column is an int, and the object name its
// widget must carry.
void TestFieldEditors::objectNames_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("name");
    QTest::newRow("ButtonEdit") << int(EditorKind::Button) << QStringLiteral("MyBtnEdit");
    QTest::newRow("DateEdit") << int(EditorKind::Date) << QStringLiteral("DateEdit");
    QTest::newRow("CurrencyEdit") << int(EditorKind::Currency) << QStringLiteral("CurrencyEdit");
    QTest::newRow("PhoneEdit") << int(EditorKind::Phone) << QStringLiteral("PhoneEdit");
    QTest::newRow("EmailEdit") << int(EditorKind::Email) << QStringLiteral("EMailEdit");
    QTest::newRow("WebEdit") << int(EditorKind::Web) << QStringLiteral("WebEdit");
    QTest::newRow("AttachmentEdit") << int(EditorKind::Attachment) << QStringLiteral("MultiMediaEdit");
    QTest::newRow("LookupEdit") << int(EditorKind::Lookup) << QStringLiteral("Lookup");
    QTest::newRow("NotesEdit") << int(EditorKind::Notes) << QStringLiteral("Memo");
    QTest::newRow("PictureControl") << int(EditorKind::Picture) << QStringLiteral("DbMultiImgControl");
}

void TestFieldEditors::objectNames() {
    QFETCH(int, which);
    QFETCH(QString, name);
    // The unique_ptr owns the editor and deletes it when the row ends.
    std::unique_ptr<QWidget> w(makeEditor(EditorKind(which)));
    QCOMPARE(w->objectName(), name);
    w->setAccessibleName(QStringLiteral("Field"));
    QCOMPARE(w->accessibleName(), QStringLiteral("Field"));
    // Every editor kind must be reachable with Tab.
    QVERIFY(w->focusPolicy() & Qt::TabFocus);
}

// Every editor on one panel; saved as editors.png in GB_WIDGET_SHOTS when that names a folder.
void TestFieldEditors::panel() {
    // The lookup on the panel needs list1.dbf in the data folder to fill its list.
    m_folders.makeList(QStringLiteral("list1.dbf"), {QStringLiteral("Acme"), QStringLiteral("Bolt")});
    QWidget window;
    window.setObjectName(QStringLiteral("panel"));
    auto *grid = new QGridLayout(&window);
    int row = 0;
    // Adds one panel row: the caption goes in column 0, aligned to the top, and the editor in
    // column 1. The editor takes the caption as its accessible name and a fixed height. That
    // height is 24 by default, 80 for the notes, and 160 and 100 for the pictures.
    auto add = [&](const QString &caption, QWidget *editor, int height = 24) {
        auto *label = new QLabel(caption, &window);
        editor->setAccessibleName(caption);
        editor->setFixedHeight(height);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(editor, row, 1);
        ++row;
    };
    auto *date = new DateEdit(&window);
    date->setDate(QDate(2024, 3, 15));
    add(QStringLiteral("Purchase Date:"), date);
    auto *emptyDate = new DateEdit(&window);
    add(QStringLiteral("Installation Date:"), emptyDate);
    auto *price = new CurrencyEdit(&window);
    price->setAmount(1234.5);
    add(QStringLiteral("Price:"), price);
    auto *negative = new CurrencyEdit(&window);
    negative->setAmount(-99.5);
    add(QStringLiteral("Custom 3:"), negative);
    auto *lookup = new LookupEdit(&window);
    lookup->setListTable(data(), QStringLiteral("list1.dbf"));
    // Text that is not in the list still shows as given.
    lookup->setText(QStringLiteral("Not in the list"));
    add(QStringLiteral("Producer:"), lookup);
    auto *phone = new PhoneEdit(&window);
    phone->setText(QStringLiteral("(555) 010-0100"));
    add(QStringLiteral("Phone Support:"), phone);
    auto *mail = new EmailEdit(&window);
    mail->setText(QStringLiteral("support@example.com"));
    add(QStringLiteral("Email Support:"), mail);
    auto *web = new WebEdit(&window);
    web->setText(QStringLiteral("www.example.com"));
    add(QStringLiteral("Internet:"), web);
    auto *attachment = new AttachmentEdit(&window);
    attachment->setText(QStringLiteral("/home/user/manual.pdf"));
    add(QStringLiteral("Attachment:"), attachment);
    auto *disabled = new DateEdit(&window);
    disabled->setDate(QDate(2020, 1, 31));
    disabled->setEnabled(false);
    add(QStringLiteral("Custom 5:"), disabled);
    auto *memo = new NotesEdit(&window);
    memo->setLines({QStringLiteral("First line of the notes"), QStringLiteral("second line")});
    add(QStringLiteral("Notes:"), memo, 80);
    auto *picture = new PictureControl(&window);
    picture->setPicture(pngOf(sampleImage()));
    add(QStringLiteral("Picture:"), picture, 160);
    auto *small = new PictureControl(&window);
    small->setToolBarVisible(false);
    // These bytes form no image, so the control is seen with an unreadable picture.
    small->setPicture(QByteArray("garbage"));
    add(QStringLiteral("Small Picture:"), small, 100);
    // The width is fixed at 400 and the height comes from the layout's preferred height, so every
    // row fits.
    window.resize(400, window.sizeHint().height());
    QVERIFY(showActive(window));
    date->setFocus(Qt::TabFocusReason);

    const QPixmap shot = window.grab();
    // A null pixmap would mean nothing was rendered.
    QVERIFY(!shot.isNull());
    // Without the variable the shot is still taken and checked, but not saved.
    const QString dir = qEnvironmentVariable("GB_WIDGET_SHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/editors.png")));
    }
    // Each editor box sits inside the panel, its button inside its box.
    for (ButtonEdit *e : window.findChildren<ButtonEdit *>()) {
        QVERIFY(window.rect().contains(e->geometry()));
        QVERIFY(e->rect().contains(e->button()->geometry()));
        // Each box passes the accessible name that add set on it down to its inner line edit.
        QCOMPARE(e->edit()->accessibleName(), e->accessibleName());
    }
}

QTEST_MAIN(TestFieldEditors)
#include "tst_fieldeditors.moc"
