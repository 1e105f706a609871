#pragma once

#include <QObject>

namespace gb::shell {

class AppContext;
class BookController;
class MainWindow;

// The Find command: the Search window beside the book.
class FindController : public QObject {
    Q_OBJECT
public:
    FindController(AppContext &context, BookController &book, MainWindow &window, QObject *parent = nullptr);

    void showFind();

private:
    AppContext &m_context;
    BookController &m_book;
    MainWindow &m_window;
};

} // namespace gb::shell
