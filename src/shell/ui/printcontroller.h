#pragma once

#include <QObject>

namespace gb::shell {

class AppContext;
class BookController;
class MainWindow;

// The Print and Print Record commands: the current report definition printed from the open
// database into the preview, from which it goes to a printer or a PDF file.
class PrintController : public QObject {
    Q_OBJECT
public:
    static inline const QString kEmptyRecord = QStringLiteral("Empty Record cannot be Printed.");
    static inline const QString kNoPrinters =
        QStringLiteral("No printers installed on your system! Cannot perform this function.");
    static inline const QString kCannotPrint = QStringLiteral("The report could not be printed.");

    PrintController(AppContext &context, BookController &book, MainWindow &window, QObject *parent = nullptr);

    // Where a report goes: the preview (which prints from there), or straight to a printer or
    // PDF file chosen first.
    enum class Target { Preview, Printer };

    // Runs the report of all records (or of the record on the right page).
    void printReport(bool oneRecord, Target target = Target::Preview);

private:
    AppContext &m_context;
    BookController &m_book;
    MainWindow &m_window;
};

} // namespace gb::shell
