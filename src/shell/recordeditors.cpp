/*
 * Copies another set of editors' values field by field in recordFields order, reading and writing
 * each through the accessor of its kind, so every kind outside notes, dates, currency and pictures
 * goes through text.
 */
#include "shell/recordeditors.h"

namespace gb::shell {

void MemoryEditors::copyFrom(const RecordEditors &other) {
    for (const store::FieldDescriptor &f : store::recordFields()) {
        const int n = f.number;
        switch (f.kind) {
        case store::FieldKind::Notes: setLines(n, other.lines(n)); break;
        case store::FieldKind::Date: setDate(n, other.date(n)); break;
        case store::FieldKind::Currency: setAmount(n, other.amount(n)); break;
        case store::FieldKind::Picture: setPicture(n, other.picture(n)); break;
        default: setText(n, other.text(n)); break;
        }
    }
}

} // namespace gb::shell
