#pragma once

#include "exchange/exchangeresult.h"
#include "exchange/progress.h"

#include <QObject>

namespace gb::shell {

class AppContext;
class BookController;
class MainWindow;

// The Export and Import commands: the kind of file, the options, the file, the work with the
// progress window (an import can be cancelled and keeps what it wrote), what came of it, and
// the book shown again afterwards. Import is offered only to a user who may change the
// database.
class ExchangeController : public QObject {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kTextFilter = QStringLiteral("Text files (*.TXT)");
    static inline const QString kCsvFilter = QStringLiteral("Spreadsheet files (*.csv)");

    ExchangeController(AppContext &context, BookController &book, MainWindow &window,
                       QObject *parent = nullptr);

    void exportRecords();
    void importRecords();

private:
    void updateActions();
    // Runs work with the progress window (a gauge, or with counting the records read) and the
    // main window disabled; shows what the core throws. False when it threw.
    bool runWithProgress(const QString &caption, bool counting,
                         const std::function<exchange::ExchangeResult(const exchange::Progress &)> &work,
                         exchange::ExchangeResult &result);
    void showResult(const exchange::ExchangeResult &result, bool importing, const QString &firstLine);

    AppContext &m_context;
    BookController &m_book;
    MainWindow &m_window;
};

} // namespace gb::shell
