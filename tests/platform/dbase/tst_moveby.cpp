// moveBy() over many rows: the same rows, counts and eof()/bof() as moving one row at a time.

#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "support/dbtestutil.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

using namespace gb::dbase;
using namespace gb::test;

namespace {

// A name column of 90 characters makes keys of 90 bytes: ten to an index block, so that a few
// thousand rows fill hundreds of leaves under several levels of branches.
enum WideColumn { IdCol = 0, NameCol = 1 };
constexpr int kNameWidth = 90;

FieldList wideFields() {
    FieldDef id;
    id.name = "ID";
    id.type = 'N';
    id.length = 8;
    FieldDef name;
    name.name = "NAME";
    name.type = 'C';
    name.length = kNameWidth;
    return {id, name};
}

const QString kFile = QStringLiteral("rows.dbf");

// Where a table stands after a move.
struct State {
    int moved = 0;
    uint32_t recno = 0;
    bool eof = false;
    bool bof = false;
    bool operator==(const State &o) const {
        return moved == o.moved && recno == o.recno && eof == o.eof && bof == o.bof;
    }
};

char *stateText(const State &s) {
    return qstrdup(QByteArray("moved ") + QByteArray::number(s.moved) + " recno " +
                   QByteArray::number(s.recno) + (s.eof ? " eof" : "") + (s.bof ? " bof" : ""));
}

State stateOf(const DbfTable &t, int moved) {
    return {moved, t.recno(), t.eof(), t.bof()};
}

// How moveBy(direction * k) moved for k = 0..maxSteps when it took one row at a time, as it
// did before it could count index entries: next() or prior() until one of them fails.
std::vector<State> walkRowByRow(DbfTable &t, int direction, int maxSteps, bool *stopped) {
    std::vector<State> out{stateOf(t, 0)};
    int moved = 0;
    bool done = false;
    for (int k = 1; k <= maxSteps; ++k) {
        if (!done && (direction > 0 ? t.eof() : t.bof()))
            done = true;
        if (!done) {
            const uint32_t before = t.recno();
            if (direction > 0)
                t.next();
            else
                t.prior();
            if ((direction > 0 ? t.eof() : t.bof()) && t.recno() == before)
                done = true;
            else
                ++moved;
        }
        out.push_back(stateOf(t, moved));
    }
    *stopped = done;
    return out;
}

// Every row of the record set, in order, one row at a time.
std::vector<uint32_t> rowsInOrder(DbfTable &t) {
    std::vector<uint32_t> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.recno());
    return out;
}

QString randomName(QRandomGenerator &rng) {
    // Many equal names, so that equal keys run across leaves in record number order.
    return QStringLiteral("%1%2")
        .arg(QChar(u'A' + int(rng.bounded(26))))
        .arg(rng.bounded(120), 3, 10, QLatin1Char('0'));
}

void makeTable(const QString &folder, int rows, quint32 seed) {
    engine::createTable(folder, kFile, wideFields(), true);
    DbfTable t;
    openTable(t, folder, kFile, true);
    // These two tags take their keys one row at a time (blocks split as they fill up); the ID
    // tag below is built in one go from the rows (full blocks).
    t.addTag(QStringLiteral("NAMEUP"), QStringLiteral("NAME"), {});
    t.addTag(QStringLiteral("NAMEDN"), QStringLiteral("NAME"), {true, false});
    QRandomGenerator rng(seed);
    for (int i = 1; i <= rows; ++i) {
        t.append();
        t.setInteger(IdCol, i);
        t.setString(NameCol, randomName(rng));
        t.post();
    }
    t.addTag(QStringLiteral("ID"), QStringLiteral("ID"), {});
}

void deleteSome(const QString &folder) {
    DbfTable t;
    openTable(t, folder, kFile, true);
    // Every seventh row, and every name starting with K: long runs of deleted rows in name
    // order, scattered ones in ID order.
    const uint32_t count = uint32_t(t.header().recordCount);
    for (uint32_t r = 1; r <= count; ++r) {
        t.gotoRecno(r);
        if (r % 7 == 0 || t.asString(NameCol).startsWith(QLatin1Char('K')))
            t.deleteRecord();
    }
}

// A range on the current tag, from (in tag order) start to end.
void applyRange(DbfTable &t, const QVariant &start, const QVariant &end) {
    const int column = start.typeId() == QMetaType::QString ? NameCol : IdCol;
    t.setRangeStart();
    if (column == NameCol)
        t.setString(column, start.toString());
    else
        t.setInteger(column, start.toInt());
    t.setRangeEnd();
    if (column == NameCol)
        t.setString(column, end.toString());
    else
        t.setInteger(column, end.toInt());
    t.applyRange();
}

void openOn(DbfTable &t, const QString &folder, const QString &tag, const QVariant &start,
            const QVariant &end) {
    openTable(t, folder, kFile, false, tag);
    if (start.isValid())
        applyRange(t, start, end);
}

} // namespace

namespace QTest {
template <> char *toString(const State &s) {
    return stateText(s);
}
} // namespace QTest

class TestMoveBy : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_big; // 5,000 rows, some deleted

    // Where a case starts: a row by its place in the record set, first(), last(), or past the
    // end (eof after a failed next()) or before the start.
    enum class Start { Row, First, Last, PastEnd, BeforeStart };

    static void position(DbfTable &t, Start how, uint32_t recno) {
        switch (how) {
        case Start::Row: t.gotoRecno(recno); break;
        case Start::First: t.first(); break;
        case Start::Last: t.last(); break;
        case Start::PastEnd:
            t.last();
            t.next();
            break;
        case Start::BeforeStart:
            t.first();
            t.prior();
            break;
        }
    }

    // Compares moveBy(±n) on fast with the row-by-row walk on slow for every n in steps, from
    // the same start. After a move that did not stop at an end, one more next() or prior()
    // must find the row the walk found one step further.
    // With reopen, fast is opened again before each move, so that it knows nothing of the index
    // yet.
    void compareFrom(DbfTable &fast, DbfTable &slow, Start how, uint32_t recno, int direction,
                     const std::vector<int> &steps, int total, const QByteArray &what,
                     const std::function<void()> &reopen = {}) {
        position(slow, how, recno);
        bool stopped = false;
        const std::vector<State> expected = walkRowByRow(slow, direction, total + 1, &stopped);
        QVERIFY2(stopped, what.constData());
        for (int n : steps) {
            const State &want = size_t(n) < expected.size() ? expected[size_t(n)] : expected.back();
            if (reopen)
                reopen();
            position(fast, how, recno);
            const int moved = fast.moveBy(direction * n);
            const QByteArray label = what + " n " + QByteArray::number(direction * n);
            QVERIFY2(stateOf(fast, moved) == want,
                     (label + ": " + stateText(stateOf(fast, moved)) + " instead of " + stateText(want))
                         .constData());
            if (size_t(n) + 1 < expected.size() && expected[size_t(n) + 1].moved == n + 1) {
                if (direction > 0)
                    fast.next();
                else
                    fast.prior();
                const State &after = expected[size_t(n) + 1];
                QVERIFY2(fast.recno() == after.recno && fast.eof() == after.eof && fast.bof() == after.bof,
                         (label + ": the step after it went astray").constData());
            }
        }
    }

    // Every start worth trying in a record set of rows (recnos in order), and move lengths.
    void compareAll(DbfTable &fast, DbfTable &slow, const std::vector<uint32_t> &rows, const QByteArray &what,
                    const std::function<void()> &reopen = {}) {
        const int count = int(rows.size());
        std::vector<int> steps{0, 1, 2, 3, 9, 10, 11, 19, 57, 100, 101, 333, 1000, 1001};
        for (int n : {count / 2, count - 2, count - 1, count, count + 1, 3 * count + 7})
            if (n >= 0)
                steps.push_back(n);
        QRandomGenerator rng(7);
        for (int i = 0; i < 6; ++i)
            steps.push_back(int(rng.bounded(count + 1)));

        std::vector<int> places{0, 1, 9, 10, 11, count / 3, count / 2, count - 11, count - 2, count - 1};
        for (int i = 0; i < 4; ++i)
            places.push_back(int(rng.bounded(count)));
        for (int place : places) {
            if (place < 0 || place >= count)
                continue;
            for (int direction : {1, -1}) {
                compareFrom(fast, slow, Start::Row, rows[size_t(place)], direction, steps, count,
                            what + " from row " + QByteArray::number(place), reopen);
                if (QTest::currentTestFailed())
                    return;
            }
        }
        for (Start how : {Start::First, Start::Last, Start::PastEnd, Start::BeforeStart}) {
            for (int direction : {1, -1}) {
                compareFrom(fast, slow, how, 0, direction, steps, count,
                            what + " from end " + QByteArray::number(int(how)), reopen);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_big = m_dir.filePath(QStringLiteral("big"));
        QVERIFY(QDir().mkpath(m_big));
        makeTable(m_big, 5000, 2024);
        deleteSome(m_big);
        DbfTable t;
        openTable(t, m_big, kFile, true);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    void sameAsRowByRow_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("end");
        const QVariant none;
        QTest::newRow("name ascending") << QStringLiteral("NAMEUP") << none << none;
        QTest::newRow("name descending") << QStringLiteral("NAMEDN") << none << none;
        QTest::newRow("id, built in one go") << QStringLiteral("ID") << none << none;
        QTest::newRow("name ascending, D to M")
            << QStringLiteral("NAMEUP") << QVariant(QStringLiteral("D")) << QVariant(QStringLiteral("M"));
        QTest::newRow("name descending, M to D")
            << QStringLiteral("NAMEDN") << QVariant(QStringLiteral("M")) << QVariant(QStringLiteral("D"));
        QTest::newRow("name ascending, within K (all deleted)")
            << QStringLiteral("NAMEUP") << QVariant(QStringLiteral("K")) << QVariant(QStringLiteral("K999"));
        QTest::newRow("name ascending, one name")
            << QStringLiteral("NAMEUP") << QVariant(QStringLiteral("B042"))
            << QVariant(QStringLiteral("B042"));
        QTest::newRow("id 1200 to 3400") << QStringLiteral("ID") << QVariant(1200) << QVariant(3400);
    }

    void sameAsRowByRow() {
        QFETCH(QString, tag);
        QFETCH(QVariant, start);
        QFETCH(QVariant, end);
        DbfTable fast, slow;
        openOn(fast, m_big, tag, start, end);
        openOn(slow, m_big, tag, start, end);
        const std::vector<uint32_t> rows = rowsInOrder(slow);
        QCOMPARE(int64_t(rows.size()), fast.rowCount());
        if (rows.empty()) {
            QCOMPARE(fast.moveBy(5), 0);
            QVERIFY(fast.eof());
            QCOMPARE(fast.moveBy(-5), 0);
            QVERIFY(fast.bof());
            return;
        }
        compareAll(fast, slow, rows, tag.toLatin1());
        if (QTest::currentTestFailed())
            return;
        // Again, each move on a table that has counted nothing yet.
        compareAll(fast, slow, rows, tag.toLatin1() + " (fresh)",
                   [&] { openOn(fast, m_big, tag, start, end); });
    }

    // Rows just outside the range and just inside it (gotoRecno goes anywhere): a move stops
    // where the walk stops.
    void startOutsideTheRange_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("at its start") << QStringLiteral("D");
        QTest::newRow("at its end") << QStringLiteral("M");
    }
    void startOutsideTheRange() {
        QFETCH(QString, name);
        DbfTable fast, slow, all;
        openOn(fast, m_big, QStringLiteral("NAMEUP"), QStringLiteral("D"), QStringLiteral("M"));
        openOn(slow, m_big, QStringLiteral("NAMEUP"), QStringLiteral("D"), QStringLiteral("M"));
        openOn(all, m_big, QStringLiteral("NAMEUP"), {}, {});
        const std::vector<uint32_t> inRange = rowsInOrder(slow);
        // The two rows before the place that name would take and the two after it.
        std::vector<uint32_t> before, after;
        for (all.first(); !all.eof(); all.next()) {
            if (all.asString(NameCol) < name) {
                before.push_back(all.recno());
                if (before.size() > 2)
                    before.erase(before.begin());
            } else if (after.size() < 2) {
                after.push_back(all.recno());
            }
        }
        QCOMPARE(before.size() + after.size(), size_t(4));
        std::vector<uint32_t> around = before;
        around.insert(around.end(), after.begin(), after.end());
        std::vector<int> steps{0, 1, 2, 5, 100, int(inRange.size()), int(inRange.size()) + 1, 20000};
        for (uint32_t recno : around)
            for (int direction : {1, -1})
                compareFrom(fast, slow, Start::Row, recno, direction, steps, int(inRange.size()) + 2,
                            "outside from " + QByteArray::number(recno));
    }

    // A change cut short leaves the incomplete flag on: index entries may then lead to deleted
    // rows, which a move must pass over as the walk does.
    void changeCutShortLeavesEntriesOfDeletedRows() {
        const QString folder = m_dir.filePath(QStringLiteral("cut"));
        QVERIFY(QDir().mkpath(folder));
        makeTable(folder, 800, 77);
        DbfTable fast, slow;
        openOn(fast, folder, QStringLiteral("NAMEUP"), {}, {});
        openOn(slow, folder, QStringLiteral("NAMEUP"), {}, {});
        const std::vector<uint32_t> before = rowsInOrder(slow);
        // Marked deleted behind the engine's back, their keys left in the index: a run in name
        // order and some scattered rows.
        {
            QFile f(QDir(folder).filePath(kFile));
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray head = f.read(12);
            const int headerLength = uchar(head[8]) | uchar(head[9]) << 8;
            const int recordLength = uchar(head[10]) | uchar(head[11]) << 8;
            QVERIFY(f.seek(14));
            QVERIFY(f.putChar(1));
            for (size_t i = 0; i < before.size(); ++i) {
                if ((i >= 300 && i < 360) || i % 17 == 5) {
                    QVERIFY(f.seek(headerLength + qint64(before[i] - 1) * recordLength));
                    QVERIFY(f.putChar('*'));
                }
            }
        }
        const std::vector<uint32_t> rows = rowsInOrder(slow);
        QVERIFY(rows.size() < before.size());
        compareAll(fast, slow, rows, "cut short");
    }

    // Another table object (as another process would) changes the index under a cursor; the
    // cursor finds its place again, so a move counts from where it was.
    void anotherCursorChangedTheTable_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("direction");
        for (int direction : {1, -1}) {
            const QByteArray d = direction > 0 ? " forward" : " backward";
            for (const char *change :
                 {"delete current", "delete after", "delete before", "insert around", "rename current"})
                QTest::newRow(QByteArray(change + d).constData()) << QString::fromLatin1(change) << direction;
        }
    }

    void anotherCursorChangedTheTable() {
        QFETCH(QString, change);
        QFETCH(int, direction);
        const QString folder =
            m_dir.filePath(QStringLiteral("changed-") + change + QString::number(direction));
        QVERIFY(QDir().mkpath(folder));
        makeTable(folder, 1500, 99);
        const std::vector<int> steps{1, 2, 7, 10, 25, 60, 200, 3000};
        const QString tag = QStringLiteral("NAMEUP");

        // One moving table per move, all placed on the same row before the change.
        std::vector<std::unique_ptr<DbfTable>> fast;
        DbfTable slow;
        openOn(slow, folder, tag, {}, {});
        const std::vector<uint32_t> rows = rowsInOrder(slow);
        const size_t place = rows.size() / 2;
        const uint32_t current = rows[place];
        for (size_t i = 0; i < steps.size(); ++i) {
            fast.push_back(std::make_unique<DbfTable>());
            openOn(*fast.back(), folder, tag, {}, {});
            fast.back()->gotoRecno(current);
        }
        slow.gotoRecno(current);

        DbfTable writer;
        openOn(writer, folder, QStringLiteral("ID"), {}, {});
        const int side = direction;
        if (change == QLatin1String("delete current")) {
            writer.gotoRecno(current);
            writer.deleteRecord();
        } else if (change.startsWith(QLatin1String("delete"))) {
            // More rows than a leaf holds, next to the current row on the side of the move.
            const int towards = change.endsWith(QLatin1String("after")) ? 1 : -1;
            for (int k = 1; k <= 35; ++k) {
                writer.gotoRecno(rows[size_t(int(place) + towards * k)]);
                writer.deleteRecord();
            }
        } else if (change == QLatin1String("insert around")) {
            DbfTable look;
            openOn(look, folder, tag, {}, {});
            look.gotoRecno(current);
            const QString name = look.asString(NameCol);
            for (int k = 0; k < 40; ++k) {
                writer.append();
                writer.setInteger(IdCol, 100000 + k);
                // Equal names go after the current row (higher record numbers), longer ones
                // after all of its name, shorter ones before.
                const QString added = k % 3 == 0   ? name
                                      : k % 3 == 1 ? name + QString(QChar(u'a' + k % 26))
                                                   : name.chopped(1);
                writer.setString(NameCol, added);
                writer.post();
            }
        } else {
            writer.gotoRecno(current);
            writer.edit();
            writer.setString(NameCol, side > 0 ? QStringLiteral("A") : QStringLiteral("Z"));
            writer.post();
        }

        bool stopped = false;
        const std::vector<State> expected = walkRowByRow(slow, direction, 3500, &stopped);
        QVERIFY(stopped);
        for (size_t i = 0; i < steps.size(); ++i) {
            const int n = steps[i];
            const int moved = fast[i]->moveBy(direction * n);
            const State &want = size_t(n) < expected.size() ? expected[size_t(n)] : expected.back();
            QCOMPARE(stateOf(*fast[i], moved), want);
        }
    }

    // A table's own changes keep what it counted of the blocks they did not touch: blocks
    // splitting as rows come, emptying as they go, keys moving. After each change the counts and
    // moves must be those of a table that counts afresh.
    void ownChangesKeepTheCountsRight() {
        const QString folder = m_dir.filePath(QStringLiteral("own"));
        QVERIFY(QDir().mkpath(folder));
        makeTable(folder, 600, 11);
        DbfTable t;
        openOn(t, folder, QStringLiteral("NAMEUP"), {}, {});
        QRandomGenerator rng(3);
        int nextId = 1000;
        for (int round = 0; round < 150; ++round) {
            const uint32_t count = uint32_t(t.header().recordCount);
            const int what = int(rng.bounded(3));
            if (what == 0) {
                // Several rows with one name: they go side by side and split blocks.
                const QString name = randomName(rng);
                for (int k = 0; k < 12; ++k) {
                    t.append();
                    t.setInteger(IdCol, nextId++);
                    t.setString(NameCol, name);
                    t.post();
                }
            } else if (what == 1) {
                // A run of rows next to each other in name order.
                t.first();
                t.moveBy(int(rng.bounded(500)));
                for (int k = 0; k < 12 && t.hasRow(); ++k)
                    t.deleteRecord();
            } else {
                for (int k = 0; k < 5; ++k) {
                    try {
                        t.gotoRecno(1 + rng.bounded(count));
                    } catch (const DbError &) {
                        continue; // deleted
                    }
                    t.edit();
                    t.setString(NameCol, randomName(rng));
                    t.post();
                }
            }
            DbfTable fresh;
            openOn(fresh, folder, QStringLiteral("NAMEUP"), {}, {});
            const std::vector<uint32_t> rows = rowsInOrder(fresh);
            QCOMPARE(t.rowCount(), int64_t(rows.size()));
            const int total = int(rows.size());
            const std::vector<int> steps{1, 9, 10, 11, 99, total / 3, total / 2, total - 1, total};
            const QByteArray label = "round " + QByteArray::number(round);
            compareFrom(t, fresh, Start::First, 0, 1, steps, total, label + " from the start");
            compareFrom(t, fresh, Start::Last, 0, -1, steps, total, label + " from the end");
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // The count a tag gives is kept while nothing changes, and follows every change: by this
    // table, by another one, and of the range.
    void rowCountFollowsChanges() {
        const QString folder = m_dir.filePath(QStringLiteral("count"));
        QVERIFY(QDir().mkpath(folder));
        makeTable(folder, 600, 5);
        DbfTable t, other;
        openOn(t, folder, QStringLiteral("NAMEUP"), {}, {});
        openOn(other, folder, QStringLiteral("ID"), {}, {});
        auto walked = [&t] { return int64_t(rowsInOrder(t).size()); };
        QCOMPARE(t.rowCount(), 600);
        QCOMPARE(t.rowCount(), 600);
        other.gotoRecno(10);
        other.deleteRecord();
        QCOMPARE(t.rowCount(), 599);
        other.append();
        other.setString(NameCol, QStringLiteral("new"));
        other.post();
        other.append();
        other.setString(NameCol, QStringLiteral("newer"));
        other.post();
        QCOMPARE(t.rowCount(), 601);
        QCOMPARE(t.rowCount(), walked());
        t.gotoRecno(20);
        t.deleteRecord();
        QCOMPARE(t.rowCount(), 600);
        // Another table's change, then one of this table's own before it counts again: nothing
        // it counted before the other change may be kept.
        for (int k = 0; k < 3; ++k) {
            other.append();
            other.setString(NameCol, QStringLiteral("B%1").arg(k));
            other.post();
        }
        t.append();
        t.setString(NameCol, QStringLiteral("own"));
        t.post();
        QCOMPARE(t.rowCount(), 604);
        QCOMPARE(t.rowCount(), walked());
        t.gotoRecno(1);
        t.deleteRecord();
        t.gotoRecno(2);
        t.deleteRecord();
        t.gotoRecno(3);
        t.deleteRecord();
        t.gotoRecno(4);
        t.deleteRecord();
        QCOMPARE(t.rowCount(), 600);
        applyRange(t, QStringLiteral("C"), QStringLiteral("F"));
        const int64_t inRange = t.rowCount();
        QCOMPARE(inRange, walked());
        QVERIFY(inRange > 0 && inRange < 600);
        applyRange(t, QStringLiteral("C"), QStringLiteral("G"));
        QVERIFY(t.rowCount() > inRange);
        QCOMPARE(t.rowCount(), walked());
        t.cancelRange();
        QCOMPARE(t.rowCount(), 600);
        t.setCurrentTag(QStringLiteral("NAMEDN"));
        QCOMPARE(t.rowCount(), 600);
        QCOMPARE(t.rowCount(), walked());
    }
};

QTEST_GUILESS_MAIN(TestMoveBy)

#include "tst_moveby.moc"
