#pragma once

#include <QIcon>

namespace gb::shell {

// The small pictures of the record speed bar under the right page, drawn in code.
enum class RecordGlyph { Synchronize, Print, Delete, Undo, Copy, Paste, Previous, Next };

QIcon recordGlyph(RecordGlyph kind);

} // namespace gb::shell
