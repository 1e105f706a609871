#pragma once

#include <QObject>

namespace gb::shell {

class AppContext;
class BookController;

// The filter on the book: the quick filter chosen on the sort button, the filter state it
// offers, and the filter applied again.
class FilterController : public QObject {
    Q_OBJECT
public:
    FilterController(AppContext &context, BookController &book, QObject *parent = nullptr);

    // The filter applied again (quick filter, Set Filter's Apply) and the book re-opened.
    void applyFilter();
    // The filter state chosen on the sort button.
    void filterStateChosen();

private:
    AppContext &m_context;
    BookController &m_book;
};

} // namespace gb::shell
