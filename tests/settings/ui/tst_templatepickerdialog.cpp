// The template picker.

#include "app/help.h"
#include "settings/captiontemplatelist.h"
#include "settings/ui/templatepickerdialog.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace gb;
using namespace gb::settings;

namespace {

// Collects the row texts in display order, for comparing with a QStringList.
QStringList itemsOf(const QListWidget *box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->item(i)->text();
    return out;
}

} // namespace

// Each test builds a fresh template list in its own directory under the temporary directory. The
// tests show a template's payload file named tml<position>.lab, counting from 1.
class TestTemplatePickerDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_dir;
    QStringList m_captions{QStringLiteral("Name"), QStringLiteral("Producer")};
    // Each makeList call replaces the list, so every dialog in a test works on the list of that
    // call.
    std::unique_ptr<CaptionTemplateList> m_list;

    // A list of templates with their payload files.
    void makeList(const QStringList &names) {
        // The static counter persists across tests, so each list gets its own new subdirectory and
        // never sees files left by an earlier test.
        static int n = 0;
        m_dir = m_tmp.filePath(QString::number(++n));
        QVERIFY(QDir().mkpath(m_dir));
        m_list = std::make_unique<CaptionTemplateList>(m_dir);
        // The list keeps a pointer to m_captions, which lives as long as the fixture and so
        // outlives every list.
        m_list->setCaptions(&m_captions);
        for (const QString &name : names)
            QVERIFY(m_list->addTemplate(name));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    // fileName follows the current row, counting from 1 (row 2 gives tml3.lab), and is empty once
    // nothing is selected.
    void itsTexts() {
        makeList({QStringLiteral("Office"), QStringLiteral("Home"), QStringLiteral("R&D")});
        TemplatePickerDialog dlg(*m_list);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Load Labels From Template"));
        QCOMPARE(TemplatePickerDialog::kHelpContext, 100);
        const auto *label = dlg.findChild<QLabel *>(QStringLiteral("L_Templates"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Label Templates:"));
        QCOMPARE(label->buddy(), dlg.listBox());
        QCOMPARE(itemsOf(dlg.listBox()),
                 (QStringList{QStringLiteral("Office"), QStringLiteral("Home"), QStringLiteral("R&D")}));
        QCOMPARE(dlg.listBox()->currentRow(), 0);
        QCOMPARE(dlg.okButton()->text(), QStringLiteral("&OK"));
        QCOMPARE(dlg.cancelButton()->text(), QStringLiteral("&Cancel"));
        QCOMPARE(dlg.helpButton()->text(), QStringLiteral("&Help"));
        QCOMPARE(dlg.deleteButton()->text(), QStringLiteral("&Delete"));
        // Delete, not OK, is the default button, so Enter in the dialog does not confirm a choice.
        QVERIFY(dlg.deleteButton()->isDefault());
        QVERIFY(!dlg.okButton()->isDefault());
        for (QWidget *w : QList<QWidget *>{dlg.listBox(), dlg.okButton(), dlg.cancelButton(),
                                           dlg.helpButton(), dlg.deleteButton()}) {
            QVERIFY(!w->objectName().isEmpty());
            QVERIFY(!w->accessibleName().isEmpty());
        }
        QCOMPARE(dlg.fileName(), QStringLiteral("tml1.lab"));
        dlg.listBox()->setCurrentRow(2);
        QCOMPARE(dlg.fileName(), QStringLiteral("tml3.lab"));
        dlg.listBox()->clearSelection();
        QCOMPARE(dlg.fileName(), QString());
    }

    // The recording viewer is swapped in and the old one is put back before any check, so a
    // failing check cannot leave the recorder installed. The inner block destroys the dialog
    // first.
    void helpOpensItsTopic() {
        makeList({QStringLiteral("Office")});
        QList<int> opened;
        const app::HelpViewer previous = app::setHelpViewer([&opened](int topic) { opened << topic; });
        {
            TemplatePickerDialog dlg(*m_list);
            QVERIFY(dlg.helpButton()->isEnabled());
            QTest::mouseClick(dlg.helpButton(), Qt::LeftButton);
        }
        app::setHelpViewer(previous);
        QCOMPARE(opened, QList<int>{100});
        // The help button is enabled only while a viewer is set; this check relies on the restored
        // viewer being empty in this program.
        TemplatePickerDialog withoutViewer(*m_list);
        QVERIFY(!withoutViewer.helpButton()->isEnabled());
    }

    // Deleting keeps the same row index selected; when the last row goes, the new last row (1) is
    // selected.
    void deleting_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("gone"); // the payload file deleted
        QTest::newRow("first") << 0 << QStringList{QStringLiteral("B"), QStringLiteral("C")} << 0
                               << "tml1.lab";
        QTest::newRow("middle") << 1 << QStringList{QStringLiteral("A"), QStringLiteral("C")} << 1
                                << "tml2.lab";
        QTest::newRow("last: the new last is selected")
            << 2 << QStringList{QStringLiteral("A"), QStringLiteral("B")} << 1 << "tml3.lab";
    }
    void deleting() {
        QFETCH(int, row);
        QFETCH(QStringList, left);
        QFETCH(int, selected);
        QFETCH(QString, gone);
        makeList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        TemplatePickerDialog dlg(*m_list);
        dlg.listBox()->setCurrentRow(row);

        // The scripted prompt answers from the queue in order and records each prompt it was asked
        // to show.
        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::No;
        dlg.deleteButton()->click();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].text, QStringLiteral("Delete Selected Template?"));
        QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Confirmation);
        QCOMPARE(prompt.shown[0].buttons, Prompt::Yes | Prompt::No);
        // Answering No leaves both the list and the dialog untouched.
        QCOMPARE(m_list->count(), 3); // No: nothing

        prompt.answers << Prompt::Yes;
        dlg.deleteButton()->click();
        QCOMPARE(itemsOf(dlg.listBox()), left);
        QCOMPARE(m_list->names(), left);
        QCOMPARE(dlg.listBox()->currentRow(), selected);
        QVERIFY(dlg.listBox()->currentItem()->isSelected());
        // The payload file is removed from disk as soon as the deletion is confirmed.
        QVERIFY(!QFile::exists(m_dir + QLatin1Char('/') + gone));
        // Final even when the picker is cancelled.
        dlg.reject();
        QCOMPARE(m_list->names(), left);
    }

    void deletingTheLastOne() {
        makeList({QStringLiteral("Only")});
        TemplatePickerDialog dlg(*m_list);
        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::Yes;
        dlg.deleteButton()->click();
        QCOMPARE(dlg.listBox()->count(), 0);
        QCOMPARE(m_list->count(), 0);
        QCOMPARE(dlg.fileName(), QString());
        // With nothing left to delete, no second prompt is shown, so the count stays at 1.
        dlg.deleteButton()->click(); // empty: asks nothing
        QCOMPARE(prompt.shown.size(), 1);
    }

    void anEmptyPicker() {
        makeList({});
        TemplatePickerDialog dlg(*m_list);
        QCOMPARE(dlg.listBox()->count(), 0);
        test::ScriptedPrompt prompt;
        dlg.deleteButton()->click();
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(dlg.fileName(), QString());
    }

    // OK with nothing selected and Cancel both make choose() return an empty name, even with a row
    // chosen before Cancel.
    void choosing_data() {
        QTest::addColumn<int>("row"); // -1: nothing selected
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("OK on the first") << 0 << true << "tml1.lab";
        QTest::newRow("OK on the second") << 1 << true << "tml2.lab";
        QTest::newRow("OK with nothing selected") << -1 << true << "";
        QTest::newRow("Cancel") << 1 << false << "";
    }
    void choosing() {
        QFETCH(int, row);
        QFETCH(bool, ok);
        QFETCH(QString, fileName);
        makeList({QStringLiteral("Office"), QStringLiteral("Home")});
        bool seen = false;
        // The zero timer fires once choose() runs its modal loop; it finds the dialog as the
        // active modal widget and clicks a button. seen proves the timer ran; a failed QVERIFY
        // inside the lambda leaves only the lambda.
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TemplatePickerDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            seen = true;
            if (row < 0)
                dlg->listBox()->clearSelection();
            else
                dlg->listBox()->setCurrentRow(row);
            (ok ? dlg->okButton() : dlg->cancelButton())->click();
        });
        // choose() blocks until the timer's click closes the dialog, then returns the chosen file
        // name.
        QCOMPARE(TemplatePickerDialog::choose(*m_list), fileName);
        QVERIFY(seen);
    }

    void anotherFamilysPicker() {
        makeList({QStringLiteral("Office")});
        // The other constructor takes the window title and the label text, for other template
        // families.
        TemplatePickerDialog dlg(*m_list, QStringLiteral("Load Filter Template"),
                                 QStringLiteral("Filter Templates:"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Load Filter Template"));
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("L_Templates"))->text(),
                 QStringLiteral("Filter Templates:"));
    }
};

QTEST_MAIN(TestTemplatePickerDialog)
#include "tst_templatepickerdialog.moc"
