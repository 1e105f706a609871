// libFuzzer target: arbitrary text compiled as an index key expression over a table of every
// column type, then evaluated over a row. Only DbError may come out of compiling; evaluating a
// compiled expression always gives a key of its length, equal to itself.
//
// Input layout: the expression up to the first newline, then the row's bytes (after the
// deletion flag; short rows are padded with blanks), the rest after the row being the memo.
// Build with -DGB_FUZZ=ON (clang), run e.g.
//   build-fuzz/src/fuzz_keyexpr -max_total_time=600 -dict=... corpus/

#include "platform/dbase/dberror.h"
#include "platform/dbase/keyexpr.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace gb::dbase;

namespace {

FieldList fields() {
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

class Row : public RowView {
public:
    Row(const FieldList &f, QByteArray record, QByteArray memo) : m_fields(f), m_memo(std::move(memo)) {
        const FieldDef &last = f.last();
        m_record = record.leftJustified(last.offset + last.length, ' ', true);
    }
    QByteArrayView fieldBytes(int field) const override {
        const FieldDef &f = m_fields[field];
        return QByteArrayView(m_record.constData() + f.offset, f.length);
    }
    QByteArray memoText(int) const override { return m_memo; }

private:
    const FieldList &m_fields;
    QByteArray m_record;
    QByteArray m_memo;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nl = input.indexOf('\n');
    const QByteArray text = nl < 0 ? input : input.left(nl);
    const QByteArray rest = nl < 0 ? QByteArray() : input.mid(nl + 1);
    const FieldList &f = fields();
    const int recordLength = f.last().offset + f.last().length;

    KeyExpression e;
    try {
        e = KeyExpression::compile(text, f);
    } catch (const DbError &) {
        return 0;
    }
    const Row row(f, rest.left(recordLength), rest.mid(recordLength));
    QByteArray key;
    try {
        key = e.evaluate(row);
    } catch (const EngineError &) {
        return 0; // an unreadable memo
    }
    if (key.size() != e.length() ||
        compareKeys(e.type(), key.constData(), key.constData(), e.length()) != 0) {
        std::fprintf(stderr, "expression %s: key of %lld bytes for length %d, or not equal to itself\n",
                     text.constData(), static_cast<long long>(key.size()), e.length());
        std::abort();
    }
    return 0;
}
