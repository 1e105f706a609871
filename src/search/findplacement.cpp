/*
 * Computes the Search window's top-left corner from the main window's frame, the window's size and
 * the screen's available area.
 */
#include "search/findplacement.h"

#include <algorithm>

namespace gb::search {

QPoint findWindowPlace(const QRect &mainWindow, const QSize &window, const QRect &screen) {
    const int lowestTop = screen.bottom() + 1 - window.height();
    const int top = std::max(screen.top(), std::min(mainWindow.top(), lowestTop));
    const int mainCentre = mainWindow.left() + mainWindow.width() / 2;
    const int screenCentre = screen.left() + screen.width() / 2;
    const int rightOfMain = mainWindow.right() + 1;
    const bool roomRight = screen.right() + 1 - rightOfMain >= window.width();
    int left = 0;
    // Example: main window at x 0 and 800 wide on a screen from 0 that is 1920 wide, window 300
    // wide. Centre 400 is at most 960 and 1120 pixels are free, so left is 800.
    if (mainCentre <= screenCentre && roomRight)
        left = std::max(screen.left(), std::min(rightOfMain, screen.right() + 1 - window.width()));
    else
        left = std::max(screen.left(), mainWindow.left() - window.width());
    return {left, top};
}

} // namespace gb::search
