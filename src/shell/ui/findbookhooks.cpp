#include "shell/ui/findbookhooks.h"

#include "shell/rightpage.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/rightpagewidget.h"

#include <QPointer>
#include <QWidget>

namespace gb::shell {

using search::FindBook;
using search::FindMatch;

FindBook findBookOf(LeftPageWidget *leftPage, RightPageWidget *rightPage, QWidget *mainWindow) {
    QPointer<LeftPageWidget> left(leftPage);
    QPointer<RightPageWidget> right(rightPage);
    QPointer<QWidget> window(mainWindow);
    FindBook b;
    b.saveRecord = [right] {
        // The record is written back and held for editing again, so that later edits are
        // written when it is left.
        return !right || right->page().saveBeforeCommand();
    };
    b.setEnabled = [window](bool on) {
        if (window)
            window->setEnabled(on);
    };
    b.currentLetter = [left] { return left ? left->page().currentLetter : 'A'; };
    b.showFirstPage = [left](char letter) {
        if (!left)
            return;
        if (letter) {
            left->selectLetter(letter);
        } else {
            left->page().first = 0;
            left->refresh();
        }
    };
    b.showFound = [left, right](char letter, int64_t index, const FindMatch &match) {
        if (!left || !right)
            return;
        if (letter)
            left->selectLetter(letter);
        // The page that holds the record, and the record on the right page.
        const int lines = qMax(1, left->linesPerPage());
        left->page().first = int(index / lines * lines);
        right->page().showRecord(index + 1);
        left->refresh();
        right->showFindMatch(match.field(), qMax(0, match.offset), match.length);
    };
    b.lendTable = [right] {
        if (!right)
            return;
        RightPage &page = right->page();
        // Written back already; marked saved so that taking the table back does not write the
        // editors over another row.
        if (!page.isSaved())
            page.saveOrDiscard();
        page.closeEditTable();
    };
    b.takeTableBack = [left, right] {
        if (left)
            left->selectLetter(left->page().currentLetter);
        if (right && right->page().openEditTable())
            right->page().showFirst();
    };
    return b;
}

} // namespace gb::shell
