#pragma once

#include <QIcon>

namespace gb::shell {

// The small pictures of the speed bar buttons, drawn in code (16 x 16, sharp at any scale).
enum class SpeedGlyph {
    Find,
    Replace,
    Options,
    Print,
    Table,
    Html,
    New,
    Load,
    Exit,
    Export,
    Import,
    Password,
    Maintenance,
    Filter,
    Sort,
    Summary,
};

QIcon speedGlyph(SpeedGlyph kind);

} // namespace gb::shell
