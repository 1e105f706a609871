// The wait window of HTML report sites: shown with its text while the site is made, and its
// Cancel button stops the site.

#include "html/htmldata.h"
#include "html/recordsource.h"
#include "html/ui/waitdialog.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include "support/bookfixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::html;

// m_book is shared by both tests. The records added in initTestCase are still there when
// cancelStopsTheSite adds more.
class TestWaitDialog : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    store::RecordSchema m_schema;
    QTemporaryDir m_out;

    // The source points into m_book and m_schema. It stays usable only while this test object
    // lives.
    RecordSource source() {
        RecordSource s;
        s.table = &m_book.data();
        s.schema = &m_schema;
        s.index = &m_book.index();
        return s;
    }

    static HtmlData definition() {
        HtmlData d;
        d.fields.append(DataField(QStringLiteral("Name:")));
        return d;
    }

    // Searches the top-level widgets for a visible WaitDialog. It returns null once the window is
    // closed.
    static WaitDialog *shownWaitDialog() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<WaitDialog *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_book.open());
        for (int i = 0; i < 5; ++i)
            m_book.addRecord({{store::kFirstFieldColumn, QStringLiteral("Item %1").arg(i)}});
    }

    void shownWhileTheSiteIsMade() {
        QString text;
        bool waitCursor = false;
        SiteOptions o;
        // The progress callback runs during generation, so it samples the label and the override
        // cursor while the window is up.
        o.progress = [&](qint64) {
            if (WaitDialog *d = shownWaitDialog())
                text = d->label()->text();
            waitCursor =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        const SiteResult r =
            WaitDialog::generate(definition(), source(), m_out.filePath(QStringLiteral("a/index.htm")), o);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The 5 records come from initTestCase.
        QCOMPARE(r.records, 5);
        QCOMPARE(text, QStringLiteral("Generating Report. Please, Wait..."));
        QVERIFY(waitCursor);
        // Afterwards both the window and the wait cursor are gone.
        QVERIFY(!shownWaitDialog());
        QVERIFY(!QApplication::overrideCursor());
    }

    // The window hears of the records between two runs of rows read.
    void cancelStopsTheSite() {
        // The source now holds 5 + 2 × kRunRows records. Cancelling when the count reaches
        // kRunRows is expected to stop the site with exactly kRunRows records done.
        const int runRows = RecordWalk::kRunRows;
        for (int i = 0; i < 2 * runRows; ++i)
            m_book.addRecord({{store::kFirstFieldColumn, QStringLiteral("More %1").arg(i)}});
        SiteOptions o;
        o.progress = [&](qint64 n) {
            if (n == runRows)
                if (WaitDialog *d = shownWaitDialog())
                    d->cancelButton()->click();
        };
        const SiteResult r =
            WaitDialog::generate(definition(), source(), m_out.filePath(QStringLiteral("b/index.htm")), o);
        QVERIFY(r.cancelled);
        QCOMPARE(r.records, runRows);
    }
};

QTEST_MAIN(TestWaitDialog)
#include "tst_waitdialog.moc"
