#pragma once

#include "search/findbook.h"

class QWidget;

namespace gb::shell {

class LeftPageWidget;
class RightPageWidget;

// The book's part in a search, done by its pages and its window: the record on the right page
// is saved (and held again), the left page shows letters and pages, a record found is shown
// with its match highlighted, and the book window is disabled while a search runs. The pages
// and the window are kept by pointer and must outlive the Search window (FindDialog::showFor
// closes it with the main window). The filter's evaluation and the Replace window are not
// wired here.
search::FindBook findBookOf(LeftPageWidget *leftPage, RightPageWidget *rightPage, QWidget *mainWindow);

} // namespace gb::shell
