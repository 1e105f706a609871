#pragma once

#include <QObject>

namespace gb::shell {

class AppContext;
class BookController;
class MainWindow;
class PrintController;

// The Summary command: the summary window over a table object of its own on the data table,
// its graph window, and their printing through the print controller's jobs.
class SummaryController : public QObject {
    Q_OBJECT
public:
    SummaryController(AppContext &context, BookController &book, MainWindow &window, PrintController &print,
                      QObject *parent = nullptr);

    void openSummary();

private:
    AppContext &m_context;
    BookController &m_book;
    MainWindow &m_window;
    PrintController &m_print;
};

} // namespace gb::shell
