/*
 * Connects the left page's sort button to the filter. applyFilter re-applies the filter list with
 * progress, and filterStateChosen switches the sort index's filter state. Both end by reopening
 * the book, and a refused change puts the button back to the index's current state.
 */
#include "shell/ui/filtercontroller.h"

#include "shell/appcontext.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/filterprogress.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/sortindex.h"

namespace gb::shell {

FilterController::FilterController(AppContext &context, BookController &book, QObject *parent)
    : QObject(parent), m_context(context), m_book(book) {
    // The left page must already exist when this controller is built.
    SortButton *button = m_book.leftPage()->sortButton();
    connect(button, &SortButton::quickFilterLoaded, this, &FilterController::applyFilter);
    connect(button, &SortButton::filterStateChosen, this, &FilterController::filterStateChosen);
}

void FilterController::applyFilter() {
    RightPageWidget *rightPage = m_book.rightPage();
    // Stops when there is no right page or its record could not be saved.
    if (!rightPage || !rightPage->page().saveBeforeCommand())
        return;
    // The shown record is let go, so that its mark is written like every other one.
    rightPage->page().closeEditTable();
    applyAndShowWithProgress(m_context.filters(), *m_context.database(), *m_context.sortIndex());
    m_book.open();
}

void FilterController::filterStateChosen() {
    if (!m_book.leftPage())
        return;
    SortButton *button = m_book.leftPage()->sortButton();
    store::SortIndex &index = *m_context.sortIndex();
    const store::FilterState wanted = button->filterState();
    // Choosing the state already in force does nothing, so the book is not reopened.
    if (wanted == index.filterState)
        return;
    if (!m_book.saveBeforeCommand() || !index.setFilterState(wanted)) {
        // Reached when the save is refused or the index rejects the state.
        button->setFilterState(index.filterState); // nothing changed
        return;
    }
    m_book.open();
}

} // namespace gb::shell
