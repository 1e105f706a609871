#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace gb::search {

// Where the Search window opens beside the main window (frame rectangles, on the screen's
// available area): its top at the main window's top, kept on the screen; against the main
// window's right edge when the main window's centre is in the left half of the screen (or on
// the centre line) and there is room to its right, kept on the screen; else against its left
// edge, not left of the screen.
QPoint findWindowPlace(const QRect &mainWindow, const QSize &window, const QRect &screen);

} // namespace gb::search
