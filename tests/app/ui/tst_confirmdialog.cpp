/*
 * Checks the confirmation window from outside: its object names, texts and accessible names, that
 * typing is turned to capitals and cut at three characters, and that YES with OK or Return accepts
 * while Cancel or any other text tried rejects. The helpers look children up by object name and
 * end the whole run with qFatal when one is absent, so a renamed widget fails loudly instead of
 * crashing on a null pointer. The last test drives the static confirm() from a zero-delay timer,
 * because its modal loop would otherwise block the test.
 */
#include "app/ui/confirmdialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace gb;

using gb::app::ConfirmDialog;

namespace {

// Looks a child up by object name; since qFatal stops the run when it is missing, callers may use
// the pointer without checking it.
template <typename T> T *child(QWidget &w, const char *name) {
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

QLineEdit *box(QWidget &w) {
    return child<QLineEdit>(w, "E_Confirm");
}

// Reads the three labels in a fixed order (question, instruction, warning), so comparing with a
// three-item list checks both the texts and which label holds each one.
QStringList labelTexts(QWidget &w) {
    QStringList out;
    for (const char *name : {"L_Question", "L_TypeYes", "L_Warning"})
        out << child<QLabel>(w, name)->text();
    return out;
}

} // namespace

class TestConfirmDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Built with no arguments, the dialog uses the record-deletion texts; the closing loop
    // requires every label, edit box and button to carry both an object name and an accessible
    // name.
    void looksAsItShould() {
        app::ConfirmDialog d;
        QCOMPARE(d.objectName(), QStringLiteral("DeleteDlg1"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Confirm Action"));
        QCOMPARE(d.accessibleName(), QStringLiteral("Confirm Action"));
        QCOMPARE(labelTexts(d),
                 (QStringList{QStringLiteral("If you want to Delete the selected Record please"),
                              QStringLiteral("type in 'YES':"),
                              QStringLiteral("WARNING! Record Deletion cannot be Undone!")}));
        QCOMPARE(child<QPushButton>(d, "B_OK")->text(), QStringLiteral("&OK"));
        QCOMPARE(child<QPushButton>(d, "B_Cancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(child<QPushButton>(d, "B_OK")->accessibleName(), QStringLiteral("OK"));
        QCOMPARE(child<QPushButton>(d, "B_Cancel")->accessibleName(), QStringLiteral("Cancel"));
        QVERIFY(!box(d)->accessibleName().isEmpty());
        QVERIFY(box(d)->text().isEmpty());
        for (QWidget *w : d.findChildren<QWidget *>()) {
            if (qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QPushButton *>(w)) {
                QVERIFY(!w->objectName().isEmpty());
                QVERIFY(!w->accessibleName().isEmpty());
            }
        }
    }

    // Texts from the caller replace the question and the warning only; the instruction line and
    // the window title stay as they are.
    void callerTexts() {
        app::ConfirmDialog d(QStringLiteral("If you want to Delete the selected Database please"),
                       QStringLiteral("WARNING! Database Deletion cannot be Undone!"));
        QCOMPARE(labelTexts(d),
                 (QStringList{QStringLiteral("If you want to Delete the selected Database please"),
                              QStringLiteral("type in 'YES':"),
                              QStringLiteral("WARNING! Database Deletion cannot be Undone!")}));
        QCOMPARE(d.windowTitle(), QStringLiteral("Confirm Action"));
    }

    // Lower-case letters show as capitals, and with YES in the box a click on OK accepts and hides
    // the window.
    void typedLettersTurnUpperCase() {
        app::ConfirmDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(box(d), QStringLiteral("yes"));
        QCOMPARE(box(d)->text(), QStringLiteral("YES"));
        QTest::mouseClick(child<QPushButton>(d, "B_OK"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
    }

    // Mixed case such as 'yEs' is upper-cased too, and Return in the edit box accepts just as OK
    // does.
    void enterAcceptsToo() {
        app::ConfirmDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(box(d), QStringLiteral("yEs"));
        QTest::keyClick(box(d), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Of six typed letters only the first three are kept; insert() obeys the same limit and
    // upper-casing, so 'no way' becomes 'NO ' with its space as the third character.
    void atMostThreeCharacters() {
        app::ConfirmDialog d;
        d.show();
        QTest::keyClicks(box(d), QStringLiteral("yesyes"));
        QCOMPARE(box(d)->text(), QStringLiteral("YES"));
        QCOMPARE(box(d)->maxLength(), 3);
        box(d)->clear();
        box(d)->insert(QStringLiteral("no way"));
        QCOMPARE(box(d)->text(), QStringLiteral("NO "));
    }

    // The rows are empty, too short, three wrong letters, and a space in the middle; all are typed
    // in lower case and upper-cased by the box.
    void anythingButYesCancels_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing") << "";
        QTest::newRow("YE") << "ye";
        QTest::newRow("YEP") << "yep";
        QTest::newRow("Y S") << "y s";
    }
    // OK with anything but YES rejects, and it still closes the window rather than leaving it open
    // for another try.
    void anythingButYesCancels() {
        QFETCH(QString, typed);
        app::ConfirmDialog d;
        d.show();
        QTest::keyClicks(box(d), typed);
        QTest::mouseClick(child<QPushButton>(d, "B_OK"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
    }

    // Cancel rejects whatever is in the box, even a correct YES.
    void cancelCancelsEvenWithYes() {
        app::ConfirmDialog d;
        d.show();
        QTest::keyClicks(box(d), QStringLiteral("yes"));
        QTest::mouseClick(child<QPushButton>(d, "B_Cancel"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // The modal run the windows pass to the record operations.
    void confirmRunsTheWindow_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("ye") << "ye" << false;
    }
    // confirm() runs its own modal loop, so the typing is queued on a zero-delay timer that fires
    // inside that loop; the lambda finds the visible dialog among the top-level widgets and clicks
    // OK. seen proves the lambda ran, since a failing QVERIFY inside it only returns from the
    // lambda.
    void confirmRunsTheWindow() {
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            app::ConfirmDialog *d = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dd = qobject_cast<app::ConfirmDialog *>(w); dd && dd->isVisible())
                    d = dd;
            QVERIFY(d);
            seen = true;
            QTest::keyClicks(box(*d), typed);
            QTest::mouseClick(child<QPushButton>(*d, "B_OK"), Qt::LeftButton);
        });
        // The return value follows the dialog result: true for the 'yes' row, false for the 'ye'
        // row.
        QCOMPARE(app::ConfirmDialog::confirm(), confirmed);
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestConfirmDialog)
#include "tst_confirmdialog.moc"
