#pragma once

#include <QObject>
#include <QString>

namespace gb::shell {

class AppContext;
class BookController;
class MainWindow;

// The Load Database and Table View commands: the catalog window, from which another database
// of the private or the public folder is loaded (the tab order of the one left is kept, the
// book shows the new one), and the table viewer on the open database.
class DatabaseController : public QObject {
    Q_OBJECT
public:
    static inline const QString kCannotOpenTable = QStringLiteral("Database could not be open!");

    DatabaseController(AppContext &context, BookController &book, MainWindow &window,
                       QObject *parent = nullptr);

    void loadDatabase();
    void viewTable();

private:
    AppContext &m_context;
    BookController &m_book;
    MainWindow &m_window;
};

} // namespace gb::shell
