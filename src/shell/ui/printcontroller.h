#pragma once

#include "app/prompt.h"
#include "printing/fieldlistcomposer.h"
#include "printing/labelrec.h"
#include "printing/printjob.h"

#include <QObject>
#include <functional>

namespace gb::shell {

class AppContext;
class BookController;
class MainWindow;

// The Print and Print Record commands: the print-type chooser, then the report dialog (the
// current report definition) or the label dialog (the current label definition, kept for the
// program run); either prints from the open database into the preview, from which it goes to a
// printer or a PDF file, or straight to a printer.
class PrintController : public QObject {
    Q_OBJECT
public:
    static inline const QString kEmptyRecord = QStringLiteral("Empty Record cannot be Printed.");
    static inline const QString kNoPrinters =
        QStringLiteral("No printers installed on your system! Cannot perform this function.");
    static inline const QString kCannotPrint = QStringLiteral("The report could not be printed.");
    // The printer chooser of a job (printer or file, copies, collation, both sides) and of Select.
    static inline const QString kSetupCaption = QStringLiteral("Report Setup");
    static inline const QString kSelectCaption = QStringLiteral("Select Printer");

    PrintController(AppContext &context, BookController &book, MainWindow &window, QObject *parent = nullptr);

    // Where a report goes: the preview (which prints from there), or straight to a printer or
    // PDF file chosen first.
    enum class Target { Preview, Printer };

    // Print and Print Record: the chooser, then the report or label dialog.
    void openPrintDialog(bool oneRecord);
    // Runs the report of all records (or of the record on the right page).
    void printReport(bool oneRecord, Target target = Target::Preview);
    // Prints the current label definition (copies of each label).
    void printLabels(bool oneRecord, Target target = Target::Preview, int copies = 1);
    printing::LabelRec &labels() { return m_labels; }
    // The captions and kinds of the record's fields, for the dialogs' field lists.
    QList<printing::FieldListComposer::Field> recordFields() const;

    // Runs a job under the status window into the preview (from which it prints) or straight to
    // the printer or file chosen in the setup window; failures are shown.
    using Runner = std::function<printing::JobResult(printing::PrintJob &, printing::PageSink &)>;
    void runJob(const printing::PageSetup &setup, bool centimetres, Target target, const Runner &runner);

private:
    // Puts the table on the record of the right page; false (with the message) when there is none.
    bool findRightPageRecord();
    void selectPrinter();
    void remember(const Prompt::PrinterChoice &choice);

    printing::LabelRec m_labels;
    // The printer chosen last (Select or a job's setup), where the next chooser starts; for the
    // program run.
    Prompt::PrinterChoice m_printer;
    AppContext &m_context;
    BookController &m_book;
    MainWindow &m_window;
};

} // namespace gb::shell
