#pragma once

// What fuzz_keyexpr does with one input, in a class of its own so that tst_keyexpr runs the
// inputs of the corpus the same way.
//
// Input layout: the expression up to the first newline, then the row's bytes (after the
// deletion flag; short rows are padded with blanks), the rest after the row being the memo. The
// memo bytes also steer the table part (how many rows, which values, which changes); once they
// run out, a generator seeded from the whole input goes on.
//
// First the expression is compiled over a table of every column type and evaluated over the row:
// only DbError may come out of compiling, and evaluating gives a key of its length, equal to
// itself. Then, when it compiled, a table of those columns is filled with rows made from the row
// and the memo, a tag on the expression is added, and rows are added, changed, deleted, found,
// walked, counted and skipped over, in and out of ranges. Every step must succeed on that sound
// table; the tag must walk in its order (the keys worked out here from what was written) with
// one entry per live row, counting must agree with walking, moving many rows at once must end
// where moving one at a time does, and the table's own check must find nothing.

#include "platform/dbase/dberror.h"
#include "platform/dbase/keyexpr.h"
#include "platform/dbase/table.h"
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace gb::dbase::fuzz {

class KeyExprFuzzer {
public:
    // Works in folder, which must exist; the files it writes there are removed when it is
    // destroyed.
    explicit KeyExprFuzzer(const QString &folder) : m_folder(folder) {
        FieldList columns = fields();
        columns[kCountColumn].type = 'C'; // a new table cannot have one: written as 'I' below
        engine::createTable(m_folder, kTable, columns, true);
        m_dbf = readFile(kTable);
        m_dbt = readFile(QStringLiteral("k.dbt"));
        m_mdx = readFile(QStringLiteral("k.mdx"));
        const int typeAt = DbfHeader::kFileHeaderSize + DbfHeader::kFieldDescriptorSize * kCountColumn + 11;
        m_dbf[typeAt] = 'I'; // a 4-byte integer column, as other programs write them
    }
    ~KeyExprFuzzer() {
        for (const QString &name : QDir(m_folder).entryList({QStringLiteral("k.*")}, QDir::Files))
            QFile::remove(QDir(m_folder).filePath(name));
    }
    KeyExprFuzzer(const KeyExprFuzzer &) = delete;
    KeyExprFuzzer &operator=(const KeyExprFuzzer &) = delete;

    // The columns expressions are compiled against, and of the table.
    static const FieldList &fields() {
        static const FieldList list = [] {
            const struct {
                const char *name;
                char type;
                int length, decimals;
            } columns[] = {{"NAME", 'C', 20, 0}, {"PRICE", 'N', 10, 2}, {"QTY", 'N', 5, 0},
                           {"BORN", 'D', 8, 0},  {"OK", 'L', 1, 0},     {"NOTES", 'M', 10, 0},
                           {"COUNT", 'I', 4, 0}, {"RATE", 'F', 12, 4},  {"TAG", 'C', 1, 0}};
            FieldList out;
            int offset = 0;
            for (const auto &c : columns) {
                FieldDef f;
                f.name = c.name;
                f.type = c.type;
                f.length = c.length;
                f.decimals = c.decimals;
                f.offset = offset;
                offset += c.length;
                out.append(f);
            }
            return out;
        }();
        return list;
    }

    // Runs one input; returns what went wrong, empty when nothing did.
    QString run(const QByteArray &input) {
        const qsizetype nl = input.indexOf('\n');
        const QByteArray text = nl < 0 ? input : input.left(nl);
        const QByteArray rest = nl < 0 ? QByteArray() : input.mid(nl + 1);
        const FieldList &f = fields();

        KeyExpression e;
        try {
            e = KeyExpression::compile(text, f);
        } catch (const DbError &) {
            return {};
        }
        const QByteArray row = rest.left(recordLength()).leftJustified(recordLength(), ' ', true);
        const QByteArray memo = rest.mid(recordLength());
        QByteArray key;
        try {
            key = e.evaluate(Row(row, memo));
        } catch (const EngineError &) {
            return {}; // an unreadable memo
        }
        if (key.size() != e.length() ||
            compareKeys(e.type(), key.constData(), key.constData(), e.length()) != 0)
            return QStringLiteral("expression %1: key of %2 bytes for length %3, or not equal to itself")
                .arg(QString::fromLatin1(text))
                .arg(key.size())
                .arg(e.length());
        // The index holds expressions of up to 220 characters; longer ones cannot make a tag.
        if (text.size() > 220)
            return {};
        return exerciseIndex(text, e, row, memo, seedOf(input));
    }

private:
    static constexpr int kCountColumn = 6;
    static constexpr int kMemoColumn = 5;
    static inline const QString kTable = QStringLiteral("k.dbf");

    // What a row holds: its bytes after the deletion flag and its memo.
    struct Model {
        QByteArray record;
        QByteArray memo;
        bool live = true;
    };

    class Row : public RowView {
    public:
        Row(const QByteArray &record, const QByteArray &memo) : m_record(record), m_memo(memo) {}
        QByteArrayView fieldBytes(int field) const override {
            const FieldDef &f = fields()[field];
            return QByteArrayView(m_record.constData() + f.offset, f.length);
        }
        QByteArray memoText(int) const override { return m_memo; }

    private:
        const QByteArray &m_record;
        const QByteArray &m_memo;
    };

    // The memo's bytes while they last, then a generator seeded from the input.
    class Steering {
    public:
        Steering(const QByteArray &bytes, uint64_t seed) : m_bytes(bytes), m_state(seed | 1) {}
        uint8_t byte() {
            if (m_pos < m_bytes.size())
                return uint8_t(m_bytes[m_pos++]);
            m_state ^= m_state << 13;
            m_state ^= m_state >> 7;
            m_state ^= m_state << 17;
            return uint8_t(m_state >> 32);
        }
        int below(int n) {
            if (n <= 1)
                return 0;
            const uint32_t low = byte();
            return int((low | uint32_t(byte()) << 8) % uint32_t(n));
        }

    private:
        const QByteArray &m_bytes;
        qsizetype m_pos = 0;
        uint64_t m_state;
    };

    static int recordLength() {
        const FieldDef &last = fields().last();
        return last.offset + last.length;
    }

    static uint64_t seedOf(const QByteArray &input) {
        uint64_t h = 1469598103934665603ull;
        for (char c : input)
            h = (h ^ uint8_t(c)) * 1099511628211ull;
        return h;
    }

    QByteArray readFile(const QString &name) const {
        QFile f(QDir(m_folder).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void writeFile(const QString &name, const QByteArray &bytes) const {
        QFile f(QDir(m_folder).filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

    // A value for a column of a new or changed row: the input row's, or one made from it.
    QByteArray value(const FieldDef &f, const QByteArray &row, Steering &s) const {
        QByteArray v = row.mid(f.offset, f.length);
        const int choice = s.below(8);
        if (choice < 3)
            return v;
        if (choice == 3)
            return QByteArray(f.length, ' ');
        switch (f.type) {
        case 'C': {
            static const char letters[] = " AZaz09-\xE9\xFF\x01";
            v[s.below(f.length)] = letters[s.below(int(sizeof letters) - 1)];
            if (choice == 7)
                v.fill(letters[s.below(int(sizeof letters) - 1)], std::min(f.length, s.below(4) + 1));
            return v.leftJustified(f.length, ' ', true);
        }
        case 'N':
        case 'F': {
            const int low = s.byte();
            const double n = double(int16_t(low | s.byte() << 8)) / (choice == 4 ? 1 : 100);
            QByteArray t = QByteArray::number(n, 'f', choice == 5 ? 0 : f.decimals);
            if (choice == 6)
                t = "1e" + QByteArray::number(s.below(30));
            return t.rightJustified(f.length, ' ', true);
        }
        case 'D': {
            if (choice == 7)
                return QByteArray("20240230");
            return QDate(1900, 1, 1).addDays(s.below(90000)).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        }
        case 'L': {
            static const char marks[] = "TFYN?tf";
            return QByteArray(1, marks[s.below(int(sizeof marks) - 1)]);
        }
        case 'I': {
            for (int k = 0; k < 4; ++k)
                v[k] = char(s.byte());
            return v;
        }
        default: return v;
        }
    }

    QByteArray memoValue(const QByteArray &memo, Steering &s) const {
        switch (s.below(5)) {
        case 0: return QByteArray();
        case 1: return QByteArray("line ") + QByteArray::number(s.below(100)) + "\r\n" + memo;
        case 2: return memo.left(s.below(int(memo.size()) + 1));
        default: return memo;
        }
    }

    // Writes the values of model into the row being edited or inserted: every column, or one.
    void put(DbfTable &t, const Model &model, bool memos, int only = -1) const {
        const FieldList &f = fields();
        for (int c = 0; c < f.size(); ++c) {
            if (only >= 0 && c != only)
                continue;
            if (c == kMemoColumn) {
                if (memos)
                    t.setBytes(c, model.memo);
            } else {
                t.setBytes(c, model.record.mid(f[c].offset, f[c].length));
            }
        }
    }

    void append(DbfTable &t, std::vector<Model> &rows, const QByteArray &row, const QByteArray &memo,
                bool memos, Steering &s) const {
        Model m;
        for (const FieldDef &f : fields())
            m.record += f.type == 'M' ? QByteArray(f.length, ' ') : value(f, row, s);
        if (memos)
            m.memo = memoValue(memo, s);
        t.append();
        put(t, m, memos);
        t.post();
        rows.push_back(m);
    }

    static std::optional<uint32_t> someLiveRow(const std::vector<Model> &rows, Steering &s) {
        std::vector<uint32_t> live;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].live)
                live.push_back(uint32_t(i + 1));
        if (live.empty())
            return std::nullopt;
        return live[size_t(s.below(int(live.size())))];
    }

    // Whether key lies between lo and hi, as the table's range sees it.
    static bool inRange(const KeyExpression &e, bool descending, const QByteArray &key, const QByteArray &lo,
                        const QByteArray &hi) {
        int a = compareKeys(e.type(), key.constData(), lo.constData(), e.length());
        int b = compareKeys(e.type(), key.constData(), hi.constData(), e.length());
        if (descending) {
            a = -a;
            b = -b;
        }
        return a >= 0 && b <= 0;
    }

    // Walks the tag from the first row of the current range (or of all) to the last: each row
    // once, in tag order, and as many as the model says and as the table counts.
    QString walk(DbfTable &t, const KeyExpression &e, bool descending, const std::vector<Model> &rows,
                 const QByteArray *lo, const QByteArray *hi, std::vector<uint32_t> &seq) const {
        seq.clear();
        QByteArray previous;
        for (t.first(); !t.eof(); t.next()) {
            const uint32_t r = t.recno();
            if (r == 0 || r > rows.size() || !rows[r - 1].live)
                return QStringLiteral("the walk reached record %1, which is not a live row").arg(r);
            const QByteArray key = e.evaluate(Row(rows[r - 1].record, rows[r - 1].memo));
            if (!seq.empty()) {
                int c = compareKeys(e.type(), previous.constData(), key.constData(), e.length());
                if (descending)
                    c = -c;
                if (c > 0 || (c == 0 && seq.back() >= r))
                    return QStringLiteral("record %1 comes after record %2 out of order")
                        .arg(r)
                        .arg(seq.back());
            }
            seq.push_back(r);
            previous = key;
            if (seq.size() > rows.size())
                return QStringLiteral("the walk does not end");
        }
        size_t expected = 0;
        for (const Model &m : rows)
            if (m.live && (!lo || inRange(e, descending, e.evaluate(Row(m.record, m.memo)), *lo, *hi)))
                ++expected;
        if (seq.size() != expected)
            return QStringLiteral("the walk met %1 rows where there are %2").arg(seq.size()).arg(expected);
        if (t.rowCount() != int64_t(expected))
            return QStringLiteral("the table counts %1 rows where there are %2")
                .arg(t.rowCount())
                .arg(expected);
        size_t back = 0;
        for (t.last(); !t.bof(); t.prior()) {
            if (back >= seq.size() || t.recno() != seq[seq.size() - 1 - back])
                return QStringLiteral("walking backwards meets record %1 out of turn").arg(t.recno());
            ++back;
        }
        if (back != seq.size())
            return QStringLiteral("walking backwards met %1 rows, forwards %2").arg(back).arg(seq.size());
        return {};
    }

    // Moving k rows at once from the first (or last) row ends where k single moves do.
    static QString skip(DbfTable &t, const std::vector<uint32_t> &seq, Steering &s) {
        const int k = s.below(int(seq.size()) + 3) + 1;
        const int most = std::max(int(seq.size()) - 1, 0);
        const int expected = std::min(k, most);
        t.first();
        int moved = t.moveBy(k);
        if (moved != expected || t.eof() != (k > most) || (!seq.empty() && t.recno() != seq[size_t(moved)]))
            return QStringLiteral("moving %1 rows forwards moved %2 to record %3")
                .arg(k)
                .arg(moved)
                .arg(t.recno());
        t.last();
        moved = t.moveBy(-k);
        if (moved != expected || t.bof() != (k > most) ||
            (!seq.empty() && t.recno() != seq[seq.size() - 1 - size_t(moved)]))
            return QStringLiteral("moving %1 rows backwards moved %2 to record %3")
                .arg(k)
                .arg(moved)
                .arg(t.recno());
        return {};
    }

    QString verify(DbfTable &t, const KeyExpression &e, bool descending, const std::vector<Model> &rows,
                   Steering &s) const {
        std::vector<uint32_t> seq;
        QString problem = walk(t, e, descending, rows, nullptr, nullptr, seq);
        if (problem.isEmpty())
            problem = skip(t, seq, s);
        if (problem.isEmpty()) {
            const QStringList problems = t.check();
            if (!problems.isEmpty())
                problem = QStringLiteral("the check finds: ") + problems.join(QStringLiteral("; "));
        }
        return problem;
    }

    // One change or look at the table, chosen by the input.
    QString step(DbfTable &t, const KeyExpression &e, bool descending, std::vector<Model> &rows,
                 const QByteArray &row, const QByteArray &memo, bool memos, Steering &s) const {
        switch (s.below(8)) {
        case 0:
        case 1: append(t, rows, row, memo, memos, s); return {};
        case 2: { // a column of a row changed
            const std::optional<uint32_t> r = someLiveRow(rows, s);
            if (!r)
                return {};
            Model &m = rows[*r - 1];
            const int c = s.below(int(fields().size()));
            const FieldDef &f = fields()[c];
            if (c == kMemoColumn)
                m.memo = memos ? memoValue(memo, s) : m.memo;
            else
                m.record.replace(f.offset, f.length, value(f, row, s));
            t.gotoRecno(*r);
            t.edit();
            put(t, m, memos, c);
            t.post();
            return {};
        }
        case 3: { // a row deleted
            const std::optional<uint32_t> r = someLiveRow(rows, s);
            if (!r)
                return {};
            t.gotoRecno(*r);
            t.deleteRecord();
            rows[*r - 1].live = false;
            return {};
        }
        case 4: { // a change given up
            const std::optional<uint32_t> r = someLiveRow(rows, s);
            if (!r)
                return {};
            t.gotoRecno(*r);
            t.edit();
            t.setBytes(0, "given up");
            t.cancel();
            if (t.recno() != *r || t.asBytes(0) != rows[*r - 1].record.left(fields()[0].length))
                return QStringLiteral("after a cancel the table is on record %1, not %2")
                    .arg(t.recno())
                    .arg(*r);
            return {};
        }
        case 5: { // a row found by its key
            const std::optional<uint32_t> r = someLiveRow(rows, s);
            if (!r)
                return {};
            const QByteArray key = e.evaluate(Row(rows[*r - 1].record, rows[*r - 1].memo));
            t.gotoRecno(*r);
            if (t.recno() != *r)
                return QStringLiteral("going to record %1 ends on %2").arg(*r).arg(t.recno());
            if (e.type() != 'C')
                return {};
            const QString wanted = text::fromCp1252(key);
            if (text::toCp1252(wanted) != key)
                return {};
            if (!t.findKey(wanted))
                return QStringLiteral("the key of record %1 is not found").arg(*r);
            const uint32_t at = t.recno();
            if (at == 0 || at > rows.size() || e.evaluate(Row(rows[at - 1].record, rows[at - 1].memo)) != key)
                return QStringLiteral("finding the key of record %1 ends on record %2").arg(*r).arg(at);
            return {};
        }
        case 6: { // a range between the keys of two rows (their memos left out)
            const std::optional<uint32_t> a = someLiveRow(rows, s), b = someLiveRow(rows, s);
            if (!a || !b)
                return {};
            const Model from{rows[*a - 1].record, QByteArray()}, to{rows[*b - 1].record, QByteArray()};
            t.setRangeStart();
            put(t, from, false);
            t.setRangeEnd();
            put(t, to, false);
            t.applyRange();
            const QByteArray lo = e.evaluate(Row(from.record, from.memo));
            const QByteArray hi = e.evaluate(Row(to.record, to.memo));
            std::vector<uint32_t> seq;
            QString problem = walk(t, e, descending, rows, &lo, &hi, seq);
            if (problem.isEmpty())
                problem = skip(t, seq, s);
            t.cancelRange();
            return problem.isEmpty() ? QString() : QStringLiteral("in a range: ") + problem;
        }
        default: { // a walk through the tag
            std::vector<uint32_t> seq;
            return walk(t, e, descending, rows, nullptr, nullptr, seq);
        }
        }
    }

    QString exerciseIndex(const QByteArray &text, const KeyExpression &e, const QByteArray &row,
                          const QByteArray &memo, uint64_t seed) const {
        writeFile(kTable, m_dbf);
        writeFile(QStringLiteral("k.dbt"), m_dbt);
        writeFile(QStringLiteral("k.mdx"), m_mdx);
        Steering s(memo, seed);
        const bool memos = e.fieldsUsed().contains(kMemoColumn); // memos are only written when read
        std::vector<Model> rows;
        DbfTable t;
        t.setFolder(m_folder);
        t.setFileName(kTable);
        t.setExclusive(true);
        QString doing = QStringLiteral("filling the table");
        try {
            t.open();
            // Mostly a few rows; now and then enough for trees of several levels even of short keys.
            for (int i = s.below(8) == 0 ? s.below(72) : s.below(6); i > 0; --i)
                append(t, rows, row, memo, memos, s);
            TagOptions options;
            const uint8_t flags = s.byte();
            options.descending = flags & 1;
            options.unique = flags & 2;
            doing = QStringLiteral("adding the tag");
            t.addTag(QStringLiteral("K"), QString::fromLatin1(text), options);
            t.setCurrentTag(QStringLiteral("K"));
            QString problem = flags & 4 ? verify(t, e, options.descending, rows, s) : QString();
            doing = QStringLiteral("changing rows");
            for (int i = s.below(10); i > 0 && problem.isEmpty(); --i)
                problem = step(t, e, options.descending, rows, row, memo, memos, s);
            if (problem.isEmpty())
                problem = verify(t, e, options.descending, rows, s);
            if (problem.isEmpty() && s.below(16) == 0) {
                doing = QStringLiteral("packing");
                t.pack(true);
                std::vector<Model> kept;
                for (const Model &m : rows)
                    if (m.live)
                        kept.push_back(m);
                rows = kept;
                problem = verify(t, e, options.descending, rows, s);
            } else if (problem.isEmpty() && s.below(8) == 0) {
                doing = QStringLiteral("regenerating the index");
                t.regenerateIndexes();
                problem = verify(t, e, options.descending, rows, s);
            }
            if (!problem.isEmpty())
                return QStringLiteral("expression %1, %2: %3").arg(QString::fromLatin1(text), doing, problem);
        } catch (const DbError &error) {
            return QStringLiteral("expression %1, %2: %3")
                .arg(QString::fromLatin1(text), doing, error.message());
        }
        return {};
    }

    QString m_folder;
    QByteArray m_dbf, m_dbt, m_mdx; // the empty table's files
};

} // namespace gb::dbase::fuzz
