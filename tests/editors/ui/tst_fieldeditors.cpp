#include "app/folders.h"
#include "editors/lookuplist.h"
#include "editors/ui/buttonedit.h"
#include "editors/ui/calendarpopup.h"
#include "editors/ui/currencyedit.h"
#include "editors/ui/dateedit.h"
#include "editors/ui/linkedits.h"
#include "editors/ui/lookupedit.h"
#include "editors/ui/notesedit.h"
#include "pictures/picturebytes.h"
#include "pictures/ui/picturecontrol.h"
#include "platform/dbase/table.h"
#include "settings/smallfiles.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace gb;
using namespace gb::editors;
using namespace gb::settings;
using pictures::PictureControl;

using MaybeAmount = std::optional<double>;
Q_DECLARE_METATYPE(MaybeAmount)

namespace {

const NumberSeparators kPointComma{QLatin1Char('.'), QLatin1Char(',')};

// Every field editor class, by number, for the tables below.
enum EditorClass {
    MakeMyBtnEdit,
    MakeDateEdit,
    MakeCurrencyEdit,
    MakePhoneEdit,
    MakeEMailEdit,
    MakeWebEdit,
    MakeMultiMediaEdit,
    MakeLookup,
    MakeMemo,
    MakePicture
};

QWidget *makeEditor(int which, QWidget *parent = nullptr) {
    switch (which) {
    case MakeMyBtnEdit: return new ButtonEdit(parent);
    case MakeDateEdit: return new DateEdit(parent);
    case MakeCurrencyEdit: return new CurrencyEdit(parent);
    case MakePhoneEdit: return new PhoneEdit(parent);
    case MakeEMailEdit: return new EmailEdit(parent);
    case MakeWebEdit: return new WebEdit(parent);
    case MakeMultiMediaEdit: return new AttachmentEdit(parent);
    case MakeLookup: return new LookupEdit(parent);
    case MakeMemo: return new NotesEdit(parent);
    default: return new PictureControl(parent);
    }
}

// A small picture with four coloured quarters, 40 by 20.
QImage sampleImage() {
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 10, Qt::red);
    p.fillRect(20, 0, 20, 10, Qt::green);
    p.fillRect(0, 10, 20, 10, Qt::blue);
    p.fillRect(20, 10, 20, 10, Qt::yellow);
    return image;
}

QByteArray pngOf(const QImage &image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Shows a widget in a window of its own and waits until it can take the focus.
bool showActive(QWidget &window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QWidget *calendarView(CalendarPopup *popup) {
    return popup->calendar()->findChild<QAbstractItemView *>();
}

} // namespace

class TestFieldEditors : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString program() const { return m_dir.filePath(QStringLiteral("prog")); }
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }

    void makeList(const QString &fileName, const QStringList &items) {
        QVERIFY(createLookupList(app::Folders::join(program(), store::kListTemplate), data(), fileName));
        dbase::DbfTable t;
        t.setFolder(data());
        t.setFileName(fileName);
        t.open();
        for (const QString &item : items) {
            t.append();
            t.setString(kListItemColumn, item);
            t.post();
        }
        t.saveChanges();
    }

private Q_SLOTS:
    void initTestCase();
    void init();

    // every editor
    void objectNames_data();
    void objectNames();
    void accessibleNameReachesTheEditBox();

    // the editor with a button
    void buttonEditText();
    void buttonEditButton();
    void buttonEditReadOnlyAndDisabled();
    void buttonEditFocus();
    void buttonEditCaretOnEntry();
    void buttonEditLayout();

    // dates
    void dateRoundTrip_data();
    void dateRoundTrip();
    void dateTyped();
    void dateInvalidText();
    void dateFormatChange();
    void dateSeparator();
    void calendarPicksDate();
    void calendarTodayAndCancel();
    void calendarLeavesReadOnlyEditorAlone();
    void calendarPlacement_data();
    void calendarPlacement();

    // currency
    void currencyShows_data();
    void currencyShows();
    void currencyReadsText_data();
    void currencyReadsText();
    void currencyTypedAndLeft();
    void currencyUnreadableKeepsValue();
    void currencyColours();

    // lookup lists
    void lookupItemsSorted();
    void lookupKeepsTextNotInList();
    void lookupMissingListMadeFromTemplate();
    void lookupMissingListWithoutTemplate();
    void lookupTemplateMissing();

    // link editors
    void linkEditorsTakeText_data();
    void linkEditorsTakeText();
    void attachmentShowsName();

    // notes
    void memoLines_data();
    void memoLines();

    // pictures
    void pictureRoundTrip();
    void pictureGarbage();
    void pictureLoadAndClear();
    void pictureLoadUnreadable();
    void pictureReadOnly();
    void pictureToolBar();
    void pictureKeyboardStop();

    // how they look
    void panel();
};

void TestFieldEditors::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(program()));
    store::ensureTemplateTables(program());
}

void TestFieldEditors::init() {
    QDir(data()).removeRecursively();
    QVERIFY(QDir().mkpath(data()));
}

// --------------------------------------------------------------------------- every editor

void TestFieldEditors::objectNames_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("name");
    QTest::newRow("ButtonEdit") << int(MakeMyBtnEdit) << QStringLiteral("MyBtnEdit");
    QTest::newRow("DateEdit") << int(MakeDateEdit) << QStringLiteral("DateEdit");
    QTest::newRow("CurrencyEdit") << int(MakeCurrencyEdit) << QStringLiteral("CurrencyEdit");
    QTest::newRow("PhoneEdit") << int(MakePhoneEdit) << QStringLiteral("PhoneEdit");
    QTest::newRow("EmailEdit") << int(MakeEMailEdit) << QStringLiteral("EMailEdit");
    QTest::newRow("WebEdit") << int(MakeWebEdit) << QStringLiteral("WebEdit");
    QTest::newRow("AttachmentEdit") << int(MakeMultiMediaEdit) << QStringLiteral("MultiMediaEdit");
    QTest::newRow("LookupEdit") << int(MakeLookup) << QStringLiteral("Lookup");
    QTest::newRow("NotesEdit") << int(MakeMemo) << QStringLiteral("Memo");
    QTest::newRow("PictureControl") << int(MakePicture) << QStringLiteral("DbMultiImgControl");
}

void TestFieldEditors::objectNames() {
    QFETCH(int, which);
    QFETCH(QString, name);
    std::unique_ptr<QWidget> w(makeEditor(which));
    QCOMPARE(w->objectName(), name);
    w->setAccessibleName(QStringLiteral("Field"));
    QCOMPARE(w->accessibleName(), QStringLiteral("Field"));
    QVERIFY(w->focusPolicy() & Qt::TabFocus);
}

void TestFieldEditors::accessibleNameReachesTheEditBox() {
    QWidget window;
    auto *direct = new DateEdit(&window);
    direct->setAccessibleName(QStringLiteral("Purchase Date:"));
    QCOMPARE(direct->edit()->accessibleName(), QStringLiteral("Purchase Date:"));

    // Named through QWidget, as a list of editors does: the edit box has it once shown.
    auto *plain = new CurrencyEdit(&window);
    static_cast<QWidget *>(plain)->setAccessibleName(QStringLiteral("Price:"));
    QVERIFY(showActive(window));
    QCOMPARE(plain->edit()->accessibleName(), QStringLiteral("Price:"));

    // A new name given while shown reaches it when the editor is entered.
    static_cast<QWidget *>(plain)->setAccessibleName(QStringLiteral("Cost:"));
    plain->setFocus(Qt::TabFocusReason);
    QVERIFY(plain->edit()->hasFocus());
    QCOMPARE(plain->edit()->accessibleName(), QStringLiteral("Cost:"));
}

// --------------------------------------------------------------------------- ButtonEdit

void TestFieldEditors::buttonEditText() {
    ButtonEdit e;
    QSignalSpy changed(&e, &ButtonEdit::textChanged);
    e.setText(QStringLiteral("hello"));
    QCOMPARE(e.text(), QStringLiteral("hello"));
    QCOMPARE(e.edit()->text(), QStringLiteral("hello"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toString(), QStringLiteral("hello"));
    QTest::keyClicks(e.edit(), QStringLiteral("!"));
    QCOMPARE(e.text(), QStringLiteral("hello!"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toString(), QStringLiteral("hello!"));
}

void TestFieldEditors::buttonEditButton() {
    ButtonEdit e;
    QSignalSpy clicked(&e, &ButtonEdit::buttonClicked);
    QTest::mouseClick(e.button(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QTest::keyClick(e.edit(), Qt::Key_F4);
    QCOMPARE(clicked.count(), 2);
    QTest::keyClick(e.edit(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(e.text(), QString()); // the keys typed nothing
    QCOMPARE(e.button()->focusPolicy(), Qt::NoFocus);

    e.setButtonVisible(false);
    QVERIFY(e.button()->isHidden());
    QTest::keyClick(e.edit(), Qt::Key_F4);
    QCOMPARE(clicked.count(), 3);
}

void TestFieldEditors::buttonEditReadOnlyAndDisabled() {
    QWidget window;
    auto *e = new ButtonEdit(&window);
    e->setText(QStringLiteral("abc"));
    e->setReadOnly(true);
    QVERIFY(e->isReadOnly());
    QVERIFY(e->edit()->isReadOnly());
    QTest::keyClicks(e->edit(), QStringLiteral("x"));
    QCOMPARE(e->text(), QStringLiteral("abc"));
    QVERIFY(e->button()->isEnabled()); // the action still runs from a read-only editor
    e->setReadOnly(false);
    QVERIFY(!e->edit()->isReadOnly());

    e->setEnabled(false);
    QVERIFY(!e->edit()->isEnabled());
    QVERIFY(!e->button()->isEnabled());
    e->setEnabled(true);
    QVERIFY(e->edit()->isEnabled());
    QVERIFY(e->button()->isEnabled());
    window.setEnabled(false);
    QVERIFY(!e->edit()->isEnabled());
}

void TestFieldEditors::buttonEditFocus() {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    auto *e = new ButtonEdit(&window);
    auto *after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(e);
    layout->addWidget(after);
    e->setText(QStringLiteral("some text"));
    QVERIFY(showActive(window));

    QCOMPARE(e->focusProxy(), e->edit());
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(e->edit()->hasFocus());
    QVERIFY(e->hasFocus());
    // Entered by Tab: nothing selected, the caret at the start.
    QVERIFY(!e->edit()->hasSelectedText());
    QCOMPARE(e->edit()->cursorPosition(), 0);
    QTest::keyClick(e->edit(), Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(e->edit()->hasFocus());
    QTest::keyClick(e->edit(), Qt::Key_Backtab);
    QVERIFY(before->hasFocus());

    // With auto-select the whole text is selected on entry.
    e->setAutoSelect(true);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(e->edit()->selectedText(), QStringLiteral("some text"));
}

void TestFieldEditors::buttonEditCaretOnEntry() {
    // The first editor of a new window gets the focus when the window comes up.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *e = new DateEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(e);
    layout->addWidget(other);
    e->setDate(QDate(2024, 3, 15));
    QCOMPARE(e->edit()->cursorPosition(), 10);
    QVERIFY(showActive(window));
    QVERIFY(e->edit()->hasFocus());
    QCOMPARE(e->edit()->cursorPosition(), 0);

    // Away for a pop-up menu and back: the caret stays where it was.
    e->edit()->setCursorPosition(4);
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(e->edit(), &out);
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(e->edit(), &back);
    QCOMPARE(e->edit()->cursorPosition(), 4);
    // Entered from another field: the caret goes to the start.
    other->setFocus(Qt::TabFocusReason);
    e->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(e->edit()->cursorPosition(), 0);
}

void TestFieldEditors::buttonEditLayout() {
    ButtonEdit e;
    e.resize(120, 24);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    const QRect b = e.button()->geometry();
    QCOMPARE(b.width(), ButtonEdit::kButtonWidth);
    QVERIFY(b.right() < e.width());
    QVERIFY(b.right() >= e.width() - 4); // at the right end, inside the frame
    QCOMPARE(e.edit()->geometry(), e.rect());
    QCOMPARE(e.edit()->textMargins().right(), ButtonEdit::kButtonWidth);
    e.setButtonVisible(false);
    QCOMPARE(e.edit()->textMargins().right(), 0);
}

// --------------------------------------------------------------------------- DateEdit

void TestFieldEditors::dateRoundTrip_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("readBack");
    const QDate d(2024, 3, 15);
    QTest::newRow("mm/dd/yyyy") << 0 << d << QStringLiteral("03/15/2024") << d;
    QTest::newRow("dd/mm/yyyy") << 1 << d << QStringLiteral("15/03/2024") << d;
    QTest::newRow("yyyy/mm/dd") << 2 << d << QStringLiteral("2024/03/15") << d;
    QTest::newRow("yyyy") << 3 << d << QStringLiteral("2024") << QDate(2024, 1, 1);
    QTest::newRow("mm/dd/yyyy empty") << 0 << QDate() << QStringLiteral("__/__/____") << QDate();
    QTest::newRow("dd/mm/yyyy empty") << 1 << QDate() << QStringLiteral("__/__/____") << QDate();
    QTest::newRow("yyyy/mm/dd empty") << 2 << QDate() << QStringLiteral("____/__/__") << QDate();
    QTest::newRow("yyyy empty") << 3 << QDate() << QStringLiteral("____") << QDate();
}

void TestFieldEditors::dateRoundTrip() {
    QFETCH(int, format);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(QDate, readBack);
    DateEdit e;
    e.setDateSeparator(QLatin1Char('/'));
    e.setDateFormat(format);
    QCOMPARE(e.dateFormat(), format);
    e.setDate(QDate(1999, 1, 2)); // something to replace
    QSignalSpy changed(&e, &ButtonEdit::textChanged);
    e.setDate(date);
    QCOMPARE(e.text(), text);
    QCOMPARE(e.edit()->displayText(), text);
    QCOMPARE(e.date(), readBack);
    QVERIFY(e.hasValidText());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toString(), text);
}

void TestFieldEditors::dateTyped() {
    DateEdit e;
    e.setDateSeparator(QLatin1Char('/'));
    e.edit()->setCursorPosition(0);
    QTest::keyClicks(e.edit(), QStringLiteral("5"));
    QCOMPARE(e.text(), QStringLiteral("5_/__/____"));
    QCOMPARE(e.textState(), DateTextState::Invalid);
    e.setDate(QDate());
    e.edit()->setCursorPosition(0);
    // Letters are dropped; the digits skip the separators.
    QTest::keyClicks(e.edit(), QStringLiteral("02x29-2024"));
    QCOMPARE(e.text(), QStringLiteral("02/29/2024"));
    QCOMPARE(e.date(), QDate(2024, 2, 29));
    QCOMPARE(e.edit()->maxLength(), 10);
}

void TestFieldEditors::dateInvalidText() {
    DateEdit e;
    e.setDateSeparator(QLatin1Char('/'));
    e.setText(QStringLiteral("02/29/2023"));
    QCOMPARE(e.text(), QStringLiteral("02/29/2023"));
    QCOMPARE(e.textState(), DateTextState::Invalid);
    QVERIFY(!e.hasValidText());
    QCOMPARE(e.date(), QDate::currentDate()); // what the record keeps for it
    e.setText(QString());
    QCOMPARE(e.textState(), DateTextState::Empty);
    QVERIFY(e.date().isNull());
}

void TestFieldEditors::dateFormatChange() {
    DateEdit e;
    e.setDateSeparator(QLatin1Char('/'));
    e.setDate(QDate(2024, 3, 15));
    e.setDateFormat(settings::YearOnly);
    QCOMPARE(e.text(), QStringLiteral("2024"));
    QCOMPARE(e.edit()->maxLength(), 4);
    e.setDateFormat(settings::MonthDayYear);
    QCOMPARE(e.text(), QStringLiteral("01/01/2024"));
    e.setDateFormat(settings::YearMonthDay);
    QCOMPARE(e.text(), QStringLiteral("2024/01/01"));
    e.setText(QStringLiteral("2024/02/30"));
    e.setDateFormat(settings::DayMonthYear);
    QCOMPARE(e.text(), QStringLiteral("__/__/____"));
    e.setDateFormat(42);
    QCOMPARE(e.dateFormat(), int(settings::MonthDayYear));
}

void TestFieldEditors::dateSeparator() {
    DateEdit e;
    e.setDate(QDate(2024, 3, 15));
    e.setDateSeparator(QLatin1Char('.'));
    QCOMPARE(e.text(), QStringLiteral("03.15.2024"));
    QCOMPARE(e.date(), QDate(2024, 3, 15));
    e.setDate(QDate());
    QCOMPARE(e.text(), QStringLiteral("__.__.____"));
}

void TestFieldEditors::calendarPicksDate() {
    QWidget window;
    auto *e = new DateEdit(&window);
    e->setDateSeparator(QLatin1Char('/'));
    e->setDate(QDate(2024, 3, 15));
    QVERIFY(showActive(window));
    QVERIFY(!e->calendarPopup());
    QTest::mouseClick(e->button(), Qt::LeftButton);
    QPointer<CalendarPopup> popup = e->calendarPopup();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->selectedDate(), QDate(2024, 3, 15));
    QCOMPARE(popup->calendar()->firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(popup->calendar()->toolTip(), QStringLiteral("Click on a Day to update Date Field"));

    QWidget *view = calendarView(popup);
    QVERIFY(view);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!popup);
    QCOMPARE(e->date(), QDate(2024, 3, 16));
    // The window's focus goes back to the editor (the offscreen platform activates no window
    // after a popup, so the window's own focus is what can be checked).
    QTRY_COMPARE(window.focusWidget(), e->edit());
    QCOMPARE(e->edit()->cursorPosition(), 0);
}

void TestFieldEditors::calendarTodayAndCancel() {
    QWidget window;
    auto *e = new DateEdit(&window);
    QVERIFY(showActive(window));

    // An empty editor opens on today.
    e->showCalendar();
    QPointer<CalendarPopup> popup = e->calendarPopup();
    QVERIFY(popup);
    QCOMPARE(popup->selectedDate(), QDate::currentDate());
    QCOMPARE(popup->todayButton()->toolTip(), QStringLiteral("Set Today Date"));
    QCOMPARE(popup->cancelButton()->toolTip(), QStringLiteral("Close Calendar Without Updating Date Field."));
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!popup);
    QVERIFY(e->date().isNull());

    e->setDate(QDate(2001, 5, 6));
    e->showCalendar();
    popup = e->calendarPopup();
    QTest::keyClick(calendarView(popup), Qt::Key_Escape);
    QTRY_VERIFY(!popup);
    QCOMPARE(e->date(), QDate(2001, 5, 6));

    e->showCalendar();
    popup = e->calendarPopup();
    QTest::mouseClick(popup->todayButton(), Qt::LeftButton);
    QTRY_VERIFY(!popup);
    QCOMPARE(e->date(), QDate::currentDate());
}

void TestFieldEditors::calendarLeavesReadOnlyEditorAlone() {
    QWidget window;
    auto *e = new DateEdit(&window);
    e->setDate(QDate(2020, 7, 1));
    e->setReadOnly(true);
    QVERIFY(showActive(window));
    QTest::mouseClick(e->button(), Qt::LeftButton);
    QPointer<CalendarPopup> popup = e->calendarPopup();
    QVERIFY(popup); // it opens, to look at
    QTest::keyClick(calendarView(popup), Qt::Key_Right);
    QTest::keyClick(calendarView(popup), Qt::Key_Return);
    QTRY_VERIFY(!popup);
    QCOMPARE(e->date(), QDate(2020, 7, 1));
}

void TestFieldEditors::calendarPlacement_data() {
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("below") << QRect(100, 100, 120, 22) << QPoint(100, 122);
    QTest::newRow("moved left") << QRect(900, 100, 120, 22) << QPoint(800, 122);
    QTest::newRow("above") << QRect(100, 700, 120, 22) << QPoint(100, 550);
    QTest::newRow("kept on the screen") << QRect(-50, 100, 120, 22) << QPoint(0, 122);
}

void TestFieldEditors::calendarPlacement() {
    QFETCH(QRect, anchor);
    QFETCH(QPoint, place);
    // A 200 x 150 calendar on a 1000 x 800 screen.
    QCOMPARE(CalendarPopup::placeBelow(anchor, QSize(200, 150), QRect(0, 0, 1000, 800)), place);
}

// --------------------------------------------------------------------------- CurrencyEdit

void TestFieldEditors::currencyShows_data() {
    QTest::addColumn<MaybeAmount>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << MaybeAmount(1234.5) << QStringLiteral("1,234.50");
    QTest::newRow("zero") << MaybeAmount(0.0) << QStringLiteral("0.00");
    QTest::newRow("negative") << MaybeAmount(-1234567.891) << QStringLiteral("-1,234,567.89");
    QTest::newRow("none") << MaybeAmount() << QString();
}

void TestFieldEditors::currencyShows() {
    QFETCH(MaybeAmount, amount);
    QFETCH(QString, text);
    CurrencyEdit e;
    e.setSeparators(kPointComma);
    e.setAmount(amount);
    QCOMPARE(e.text(), text);
    const MaybeAmount back = e.amount();
    QCOMPARE(back.has_value(), amount.has_value());
    if (amount)
        QCOMPARE(*back, std::round(*amount * 100) / 100);
    QVERIFY(e.alignment() & Qt::AlignRight);
    QVERIFY(!e.button()->isEnabled()); // no calculator yet
}

void TestFieldEditors::currencyReadsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<MaybeAmount>("amount");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("grouped") << QStringLiteral("1,234.50") << MaybeAmount(1234.5)
                             << QStringLiteral("1,234.50");
    QTest::newRow("brackets") << QStringLiteral("(100)") << MaybeAmount(-100.0) << QStringLiteral("-100.00");
    QTest::newRow("plain") << QStringLiteral("12345.6") << MaybeAmount(12345.6)
                           << QStringLiteral("12,345.60");
    QTest::newRow("empty") << QString() << MaybeAmount() << QStringLiteral("0.00");
}

void TestFieldEditors::currencyReadsText() {
    QFETCH(QString, text);
    QFETCH(MaybeAmount, amount);
    QFETCH(QString, formatted);
    CurrencyEdit e;
    e.setSeparators(kPointComma);
    e.setText(text);
    const MaybeAmount read = e.amount();
    QCOMPARE(read.has_value(), amount.has_value());
    if (amount)
        QCOMPARE(*read, *amount);
    e.reformat();
    QCOMPARE(e.text(), formatted);
    QVERIFY(e.amount());
}

void TestFieldEditors::currencyTypedAndLeft() {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *e = new CurrencyEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(e);
    layout->addWidget(other);
    e->setSeparators(kPointComma);
    QVERIFY(showActive(window));
    e->setFocus(Qt::TabFocusReason);
    // The key filter drops the comma and the letter.
    QTest::keyClicks(e->edit(), QStringLiteral("1,234.50x"));
    QCOMPARE(e->text(), QStringLiteral("1234.50"));
    QCOMPARE(*e->amount(), 1234.5);
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(e->text(), QStringLiteral("1,234.50"));
    QCOMPARE(*e->amount(), 1234.5);
}

void TestFieldEditors::currencyUnreadableKeepsValue() {
    CurrencyEdit e;
    e.setSeparators(kPointComma);
    e.setAmount(42.0);
    e.setText(QStringLiteral("1.2.3"));
    QCOMPARE(*e.amount(), 42.0); // the amount last shown
    e.reformat();
    QCOMPARE(e.text(), QStringLiteral("42.00"));
}

void TestFieldEditors::currencyColours() {
    CurrencyEdit e;
    e.setSeparators(kPointComma);
    QCOMPARE(e.positiveColor(), QColor(Qt::blue));
    QCOMPARE(e.negativeColor(), QColor(Qt::red));
    const QColor positive(0, 0, 128), negative(128, 0, 0), background(255, 255, 192);
    e.setColors(positive, negative, background);
    e.setAmount(5.0);
    QCOMPARE(e.currentTextColor(), positive);
    QCOMPARE(e.edit()->palette().color(QPalette::Base), background);
    e.setAmount(-5.0);
    QCOMPARE(e.currentTextColor(), negative);
    e.setText(QStringLiteral("(100)"));
    e.reformat();
    QCOMPARE(e.text(), QStringLiteral("-100.00"));
    QCOMPARE(e.currentTextColor(), negative);
    e.setAmount(0.0);
    QCOMPARE(e.currentTextColor(), positive);
}

// --------------------------------------------------------------------------- LookupEdit

void TestFieldEditors::lookupItemsSorted() {
    makeList(QStringLiteral("list1.dbf"),
             {QStringLiteral("Zeta"), QStringLiteral("Acme"), QStringLiteral("Bolt")});
    LookupEdit e;
    QVERIFY(e.isEditable());
    QCOMPARE(e.toolTip(), QStringLiteral("Lookup Field - click on the down arrow to see the choices"));
    e.setListTable(data(), QStringLiteral("list1.dbf"));
    QCOMPARE(e.listFolder(), data());
    QCOMPARE(e.listFileName(), QStringLiteral("list1.dbf"));
    QCOMPARE(e.items(),
             (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt"), QStringLiteral("Zeta")}));

    // A new item in the table shows after a reload.
    dbase::DbfTable t;
    t.setFolder(data());
    t.setFileName(QStringLiteral("list1.dbf"));
    t.open();
    t.append();
    t.setString(kListItemColumn, QStringLiteral("Cobalt"));
    t.post();
    t.saveChanges();
    e.reload();
    QCOMPARE(e.items(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt"), QStringLiteral("Cobalt"),
                                     QStringLiteral("Zeta")}));
}

void TestFieldEditors::lookupKeepsTextNotInList() {
    makeList(QStringLiteral("list2.dbf"), {QStringLiteral("Mouse"), QStringLiteral("Keyboard")});
    LookupEdit e;
    e.setListTable(data(), QStringLiteral("list2.dbf"));
    e.setText(QStringLiteral("Scanner"));
    QCOMPARE(e.text(), QStringLiteral("Scanner"));
    QCOMPARE(e.count(), 2); // not added by setting it
    e.reload();
    QCOMPARE(e.text(), QStringLiteral("Scanner"));
    e.setText(QStringLiteral("Mouse"));
    QCOMPARE(e.text(), QStringLiteral("Mouse"));
    e.setText(QString());
    QCOMPARE(e.text(), QString());
    // Enter in the box does not put the text into the list.
    e.setText(QStringLiteral("Printer"));
    QTest::keyClick(e.lineEdit(), Qt::Key_Return);
    QCOMPARE(e.count(), 2);
    QCOMPARE(e.text(), QStringLiteral("Printer"));
}

void TestFieldEditors::lookupMissingListMadeFromTemplate() {
    test::ScriptedPrompt prompt;
    LookupEdit e;
    e.setTemplateFolder(program());
    e.setListTable(data(), QStringLiteral("list3.dbf"));
    QVERIFY(prompt.shown.isEmpty());
    QVERIFY(QFileInfo::exists(QDir(data()).filePath(QStringLiteral("list3.dbf"))));
    QCOMPARE(e.count(), 0);
    QVERIFY(readLookupList(data(), QStringLiteral("list3.dbf")).ok);
}

void TestFieldEditors::lookupMissingListWithoutTemplate() {
    test::ScriptedPrompt prompt;
    LookupEdit e;
    e.setText(QStringLiteral("kept"));
    e.setListTable(data(), QStringLiteral("list4.dbf"));
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(e.count(), 0);
    QCOMPARE(e.text(), QStringLiteral("kept"));
    QVERIFY(!QFileInfo::exists(QDir(data()).filePath(QStringLiteral("list4.dbf"))));
}

void TestFieldEditors::lookupTemplateMissing() {
    test::ScriptedPrompt prompt;
    LookupEdit e;
    e.setTemplateFolder(m_dir.filePath(QStringLiteral("nowhere")));
    e.setListTable(data(), QStringLiteral("list5.dbf"));
    QCOMPARE(prompt.shownTexts(), QStringList{cannotCreateListMessage(QDir::toNativeSeparators(
                                      QDir(data()).filePath(QStringLiteral("list5.dbf"))))});
    QCOMPARE(prompt.shown.first().icon, Prompt::Icon::Error);
    QCOMPARE(e.count(), 0);
}

// --------------------------------------------------------------------------- link editors

void TestFieldEditors::linkEditorsTakeText_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("hint");
    QTest::newRow("phone") << int(MakePhoneEdit) << QStringLiteral("Phone Field - Enter Phone Number Here");
    QTest::newRow("e-mail") << int(MakeEMailEdit) << QStringLiteral("E-Mail Address Field");
    QTest::newRow("web") << int(MakeWebEdit)
                         << QStringLiteral(
                                "Internet Address Field - see Help on how to use it with your Web Browser");
}

void TestFieldEditors::linkEditorsTakeText() {
    QFETCH(int, which);
    QFETCH(QString, hint);
    std::unique_ptr<QWidget> w(makeEditor(which));
    auto *e = qobject_cast<ButtonEdit *>(w.get());
    QVERIFY(e);
    QCOMPARE(e->toolTip(), hint);
    e->setText(QStringLiteral("555-0100"));
    QCOMPARE(e->text(), QStringLiteral("555-0100"));
    QTest::keyClicks(e->edit(), QStringLiteral("9"));
    QCOMPARE(e->text(), QStringLiteral("555-01009"));
    // No action behind the button yet.
    QVERIFY(!e->button()->isEnabled());
    e->setEnabled(false);
    e->setEnabled(true);
    QVERIFY(!e->button()->isEnabled());
    QVERIFY(!e->button()->accessibleName().isEmpty());
}

void TestFieldEditors::attachmentShowsName() {
    AttachmentEdit e;
    QCOMPARE(e.toolTip(), QStringLiteral("Attachment Field - see help for more information"));
    QSignalSpy changed(&e, &ButtonEdit::textChanged);
    e.setText(QStringLiteral("/home/user/docs/manual.pdf"));
    QCOMPARE(e.text(), QStringLiteral("/home/user/docs/manual.pdf"));
    QCOMPARE(e.edit()->text(), QStringLiteral("manual.pdf"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toString(), QStringLiteral("/home/user/docs/manual.pdf"));
    // Another folder, the same name: still a change.
    e.setText(QStringLiteral("/tmp/manual.pdf"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(e.text(), QStringLiteral("/tmp/manual.pdf"));
    QCOMPARE(AttachmentEdit::shownName(QStringLiteral("C:\\Data\\clip.wav")), QStringLiteral("clip.wav"));
    QCOMPARE(AttachmentEdit::shownName(QStringLiteral("clip.wav")), QStringLiteral("clip.wav"));
    // Nothing can be typed into it, even when the record may change.
    e.setReadOnly(false);
    QTest::keyClicks(e.edit(), QStringLiteral("x"));
    QTest::keyClick(e.edit(), Qt::Key_Backspace);
    QCOMPARE(e.text(), QStringLiteral("/tmp/manual.pdf"));
    e.setText(QString());
    QCOMPARE(e.edit()->text(), QString());
    QVERIFY(!e.button()->isEnabled());
}

// --------------------------------------------------------------------------- NotesEdit

void TestFieldEditors::memoLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << QStringList();
    QTest::newRow("one") << QStringList{QStringLiteral("one line")};
    QTest::newRow("blank lines kept")
        << QStringList{QStringLiteral("first"), QString(), QStringLiteral("third"), QString()};
    QTest::newRow("no-break space") << QStringList{QStringLiteral("a\u00A0b"), QStringLiteral("  indented")};
    QTest::newRow("long line") << QStringList{QString(500, QLatin1Char('x'))};
}

void TestFieldEditors::memoLines() {
    QFETCH(QStringList, lines);
    NotesEdit e;
    e.resize(120, 80);
    e.setLines(lines);
    QCOMPARE(e.lines(), lines);
    QCOMPARE(e.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(e.tabChangesFocus());
}

// --------------------------------------------------------------------------- PictureControl

void TestFieldEditors::pictureRoundTrip() {
    PictureControl c;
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
    QCOMPARE(changed.count(), 1); // the same picture is no change

    // Scaled to the panel's width with its proportions kept (2:1), centred.
    const QRect panel = c.panelRect();
    const QRect r = c.imageRect();
    QVERIFY(panel.contains(r));
    QVERIFY(qAbs(r.width() - 2 * r.height()) <= 2);
    QVERIFY(r.width() >= panel.width() - 8);
    QVERIFY(qAbs(r.center().y() - panel.center().y()) <= 1);

    const QImage shot = c.grab().toImage();
    const QPoint redQuarter = r.topLeft() + QPoint(r.width() / 4, r.height() / 4);
    const QPoint yellowQuarter = r.topLeft() + QPoint(3 * r.width() / 4, 3 * r.height() / 4);
    QCOMPARE(QColor(shot.pixel(redQuarter)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(yellowQuarter)), QColor(Qt::yellow));
    QCOMPARE(QColor(shot.pixel(panel.center().x(), panel.top() + 5)), PictureControl::kBackground);
}

void TestFieldEditors::pictureGarbage() {
    PictureControl c;
    const QByteArray garbage("\x89PNG\r\n\x1a\nthis is not really a picture", 36);
    c.setPicture(garbage);
    QVERIFY(!c.hasImage());
    QVERIFY(c.imageRect().isEmpty());
    QCOMPARE(c.picture(), garbage); // kept as it came
    QVERIFY(!c.isEmpty());
    const QImage shot = c.grab().toImage();
    QCOMPARE(QColor(shot.pixel(c.panelRect().center())), PictureControl::kBackground);
    c.setPicture(QByteArray(1000, '\xff'));
    c.grab();
    c.clear();
    QVERIFY(c.isEmpty());
}

void TestFieldEditors::pictureLoadAndClear() {
    test::ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("photo.bmp"));
    QVERIFY(sampleImage().save(bmp, "BMP"));

    PictureControl c;
    QString askedTitle, askedFilter;
    QString answer = bmp;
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
    QVERIFY(prompt.shown.isEmpty());
}

void TestFieldEditors::pictureLoadUnreadable() {
    test::ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.jpg"));
    test::writeAll(path, "no picture in here");

    PictureControl c;
    const QByteArray png = pngOf(sampleImage());
    c.setPicture(png);
    c.setFileChooser([&](QWidget *, const QString &, const QString &) { return path; });
    QVERIFY(!c.loadFromFile());
    QCOMPARE(c.picture(), png);
    QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("Could not load the picture from the file: ") +
                                              QDir::toNativeSeparators(path)});
    QCOMPARE(prompt.shown.first().icon, Prompt::Icon::Error);
}

void TestFieldEditors::pictureReadOnly() {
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

void TestFieldEditors::pictureToolBar() {
    QWidget window;
    auto *c = new PictureControl(&window);
    c->setGeometry(0, 0, 260, 305);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(c->isToolBarShown());
    QVERIFY(c->toolBar()->isVisible());
    QCOMPARE(c->toolBar()->height(), PictureControl::kToolBarHeight);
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

    c->setToolBarVisible(false);
    QVERIFY(!c->toolBar()->isVisible());
    QCOMPARE(c->panelRect(), c->rect());
}

void TestFieldEditors::pictureKeyboardStop() {
    PictureControl c;
    QCOMPARE(c.focusPolicy(), Qt::StrongFocus);
    QVERIFY(c.isKeyboardStop());
    c.setKeyboardStop(false);
    QVERIFY(!c.isKeyboardStop());
    QVERIFY(!(c.focusPolicy() & Qt::TabFocus));
    QVERIFY(c.focusPolicy() & Qt::ClickFocus);
    QCOMPARE(c.clearButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(c.sizeHint(), QSize(210, 200));
}

// --------------------------------------------------------------------------- the look

// Every editor on one panel; saved as editors.png in GB_WIDGET_SHOTS when that names a folder.
void TestFieldEditors::panel() {
    makeList(QStringLiteral("list1.dbf"), {QStringLiteral("Acme"), QStringLiteral("Bolt")});
    QWidget window;
    window.setObjectName(QStringLiteral("panel"));
    auto *grid = new QGridLayout(&window);
    int row = 0;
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
    small->setPicture(QByteArray("garbage"));
    add(QStringLiteral("Small MakePicture:"), small, 100);
    window.resize(400, window.sizeHint().height());
    QVERIFY(showActive(window));
    date->setFocus(Qt::TabFocusReason);

    const QPixmap shot = window.grab();
    QVERIFY(!shot.isNull());
    const QString dir = qEnvironmentVariable("GB_WIDGET_SHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/editors.png")));
    }
    // Each editor box sits inside the panel, its button inside its box.
    for (ButtonEdit *e : window.findChildren<ButtonEdit *>()) {
        QVERIFY(window.rect().contains(e->geometry()));
        QVERIFY(e->rect().contains(e->button()->geometry()));
        QCOMPARE(e->edit()->accessibleName(), e->accessibleName());
    }
}

QTEST_MAIN(TestFieldEditors)
#include "tst_fieldeditors.moc"
