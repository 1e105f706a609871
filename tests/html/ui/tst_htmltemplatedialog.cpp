// "Load Template" / "Save Template" and "View Template Details" for HTML report definitions.

#include "html/htmllist.h"
#include "html/ui/htmltemplatedialog.h"
#include "html/ui/templatedetailsdialog.h"

#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace gb::html;
using gb::Prompt;
using gb::test::readAll;
using gb::test::ScriptedPrompt;

namespace {

// An empty description leaves the list empty rather than holding one empty line. imageFiles is set
// so the load test can check that a non-description setting survives the copy.
HtmlData named(const char *name, const char *description) {
    HtmlData d;
    d.reportName = QString::fromUtf8(name);
    if (*description)
        d.description = QString::fromUtf8(description).split(QLatin1Char('\n'));
    d.imageFiles = HtmlData::NoImageFiles;
    return d;
}

// htmls1.dat in dir holding "Alpha" and "Beta".
QString writeTwo(const QTemporaryDir &dir) {
    // Appending in this order makes Alpha row 0 and Beta row 1, which the tests below rely on.
    HtmlList list;
    list.append(named("Alpha", "first\nof two"));
    list.append(named("Beta", ""));
    const QString path = HtmlData::pathIn(dir.path(), HtmlData::kTemplatesFileName);
    // Every caller needs the file, so a failed write ends the whole run instead of one test.
    if (!list.save(path))
        qFatal("cannot write the templates");
    return path;
}

QStringList listed(const HtmlTemplateDialog &dialog) {
    QStringList out;
    // Collects the list widget's texts in row order.
    for (int i = 0; i < dialog.list()->count(); ++i)
        out << dialog.list()->item(i)->text();
    return out;
}

} // namespace

class TestHtmlTemplateDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In Load mode the first row is expected to be selected on opening, with a read-only name and
    // the description lines joined by newlines. Changing the current row refills both edits.
    void loadModeShowsTheFirstTemplate() {
        QTemporaryDir dir;
        const QString path = writeTwo(dir);
        HtmlData current;
        HtmlTemplateDialog dialog(HtmlTemplateDialog::Mode::Load, path, current);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Load Template"));
        QCOMPARE(listed(dialog), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Alpha"));
        QVERIFY(dialog.nameEdit()->isReadOnly());
        QCOMPARE(dialog.descriptionMemo()->toPlainText(), QStringLiteral("first\nof two"));
        QVERIFY(dialog.deleteButton()->isEnabled());
        dialog.list()->setCurrentRow(1);
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Beta"));
        QCOMPARE(dialog.descriptionMemo()->toPlainText(), QString());
    }

    // The loaded copy keeps every setting but its description; nothing was changed, so the
    // file is not written.
    void loadingCopiesTheTemplateWithoutItsDescription() {
        QTemporaryDir dir;
        const QString path = writeTwo(dir);
        const QByteArray before = readAll(path);
        HtmlData current;
        HtmlTemplateDialog dialog(HtmlTemplateDialog::Mode::Load, path, current);
        // Row 0 is selected on opening, so accepting copies Alpha into current.
        dialog.acceptChoice();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(current.reportName, QStringLiteral("Alpha"));
        QCOMPARE(current.imageFiles, HtmlData::NoImageFiles);
        QVERIFY(current.description.isEmpty());
        // Byte-identical content shows that a plain load does not rewrite the templates file.
        QCOMPARE(readAll(path), before);
    }

    void saveModeAsksForAName() {
        QTemporaryDir dir;
        const QString path = writeTwo(dir);
        ScriptedPrompt prompt;
        HtmlData current;
        HtmlTemplateDialog dialog(HtmlTemplateDialog::Mode::Save, path, current);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Template"));
        QVERIFY(!dialog.nameEdit()->isReadOnly());
        dialog.nameEdit()->clear();
        // The dialog is shown so that isVisible afterwards proves the empty name kept it open.
        dialog.show();
        dialog.acceptChoice();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].text, QStringLiteral("You must enter Template Name!"));
        QVERIFY(dialog.isVisible());
    }

    // The settings are taken first; the name is found in other letter case; after Yes the
    // template moves to the end with the description typed.
    void savingReplacesAfterAsking_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names");
        // After Yes, Alpha is removed and the typed "ALPHA" is appended after Beta, keeping the
        // typed letter case. After No, the file still lists Alpha and Beta.
        QTest::newRow("yes") << int(Prompt::Yes)
                             << QStringList{QStringLiteral("Beta"), QStringLiteral("ALPHA")};
        QTest::newRow("no") << int(Prompt::No)
                            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    }
    void savingReplacesAfterAsking() {
        QFETCH(int, answer);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        const QString path = writeTwo(dir);
        const QByteArray before = readAll(path);
        ScriptedPrompt prompt;
        // Queues the answer for the one replace question this test expects.
        prompt.answers << Prompt::Button(answer);
        HtmlData current;
        HtmlTemplateDialog dialog(HtmlTemplateDialog::Mode::Save, path, current);
        // The callback changes current. borderWidth 7 in the saved entry shows it ran before
        // current was stored.
        dialog.setTakeSettings([&current] { current.borderWidth = 7; });
        dialog.nameEdit()->setText(QStringLiteral("ALPHA"));
        dialog.descriptionMemo()->setPlainText(QStringLiteral("line 1\nline 2"));
        dialog.show();
        dialog.acceptChoice();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].text, QStringLiteral("Template already exists! Do you want to Replace it?"));
        HtmlList saved;
        QVERIFY(saved.load(path));
        QCOMPARE(saved.names(), names);
        // On No the dialog stays open and the file is byte-identical to before.
        if (answer == Prompt::No) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(readAll(path), before);
            return;
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(saved.at(1).borderWidth, 7);
        QCOMPARE(saved.at(1).description, (QStringList{QStringLiteral("line 1"), QStringLiteral("line 2")}));
        // The typed name goes only into the saved template. current keeps its empty reportName.
        QCOMPARE(current.reportName, QString());
    }

    void deletingIsKeptOnOk() {
        QTemporaryDir dir;
        const QString path = writeTwo(dir);
        const QByteArray before = readAll(path);
        ScriptedPrompt prompt;
        // The three answers are used by the three deletes in order. The first No keeps both rows,
        // and the first Yes removes Alpha from the list only. The last Yes removes Beta in the
        // second dialog.
        prompt.answers << Prompt::No << Prompt::Yes << Prompt::Yes;
        HtmlData current;
        {
            HtmlTemplateDialog dialog(HtmlTemplateDialog::Mode::Load, path, current);
            dialog.deleteSelected();
            QCOMPARE(listed(dialog).size(), 2);
            dialog.deleteSelected();
            QCOMPARE(listed(dialog), QStringList{QStringLiteral("Beta")});
            QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Beta"));
            dialog.reject(); // cancelled: the file stays
        }
        // The first dialog was rejected, so its deletion never reached the file.
        QCOMPARE(readAll(path), before);
        HtmlTemplateDialog dialog(HtmlTemplateDialog::Mode::Load, path, current);
        // Row 1 is Beta in the reopened file. After it is deleted, Alpha becomes the current row.
        dialog.list()->setCurrentRow(1);
        dialog.deleteSelected();
        QCOMPARE(prompt.shown.last().text,
                 QStringLiteral("Are you sure you want to Delete selected Template?"));
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Alpha"));
        // With no selection the Delete button is disabled, and accepting loads nothing into
        // current. The deletion is still written on accept, so the file keeps only Alpha.
        dialog.list()->clearSelection();
        QVERIFY(!dialog.deleteButton()->isEnabled());
        dialog.acceptChoice(); // nothing selected: the definition stays
        QCOMPARE(current, HtmlData());
        HtmlList saved;
        QVERIFY(saved.load(path));
        QCOMPARE(saved.names(), QStringList{QStringLiteral("Alpha")});
    }

    void deletingTheLastClearsTheName() {
        QTemporaryDir dir;
        HtmlList list;
        list.append(named("Only", "x"));
        const QString path = HtmlData::pathIn(dir.path(), HtmlData::kTemplatesFileName);
        QVERIFY(list.save(path));
        ScriptedPrompt prompt;
        HtmlData current;
        HtmlTemplateDialog dialog(HtmlTemplateDialog::Mode::Save, path, current);
        // Once the only template is gone, the name is cleared and both Delete and Details are
        // disabled.
        dialog.deleteSelected();
        QCOMPARE(dialog.list()->count(), 0);
        QCOMPARE(dialog.nameEdit()->text(), QString());
        QVERIFY(!dialog.deleteButton()->isEnabled());
        QVERIFY(!dialog.detailsButton()->isEnabled());
    }

    void detailsShowTheSelectedTemplate() {
        QTemporaryDir dir;
        const QString path = writeTwo(dir);
        HtmlData current;
        HtmlTemplateDialog dialog(HtmlTemplateDialog::Mode::Load, path, current);
        dialog.list()->setCurrentRow(1);
        QString shown;
        // The zero-time timer fires inside the modal loop that showDetails starts. It reads the
        // title and the first memo line, then accepts the details dialog to end that loop. If no
        // details dialog is modal, shown stays empty and the comparison fails.
        QTimer::singleShot(0, &dialog, [&shown] {
            auto *details = qobject_cast<TemplateDetailsDialog *>(QApplication::activeModalWidget());
            if (!details)
                return;
            shown = details->windowTitle() + QLatin1Char('|') +
                    details->memo()->toPlainText().section(QLatin1Char('\n'), 0, 0);
            QVERIFY(details->memo()->isReadOnly());
            details->accept();
        });
        dialog.showDetails();
        // The first memo line is the "Report Name:" line for Beta, the selected row rather than
        // the first.
        QCOMPARE(shown, QStringLiteral("View Template Details|Report Name: Beta"));
    }
};

QTEST_MAIN(TestHtmlTemplateDialog)
#include "tst_htmltemplatedialog.moc"
