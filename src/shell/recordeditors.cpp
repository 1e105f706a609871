#include "shell/recordeditors.h"

namespace gb::shell {

void MemoryEditors::copyFrom(const RecordEditors &other) {
    for (const FieldDescriptor &f : recordFields()) {
        const int n = f.number;
        switch (f.kind) {
        case FieldKind::Notes: setLines(n, other.lines(n)); break;
        case FieldKind::Date: setDate(n, other.date(n)); break;
        case FieldKind::Currency: setAmount(n, other.amount(n)); break;
        case FieldKind::Picture: setPicture(n, other.picture(n)); break;
        default: setText(n, other.text(n)); break;
        }
    }
}

} // namespace gb::shell
