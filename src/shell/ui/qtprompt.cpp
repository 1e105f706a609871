/*
 * Implements the prompt interface with Qt dialogs, each parented to the currently active window.
 * ask maps the message's icon and button flags onto a QMessageBox, then maps the pressed button
 * back. The choosers return false or an empty string on cancel, and write into their in-out
 * argument only when the user accepts.
 */
#include "shell/ui/qtprompt.h"

#include "app/help.h"
#include "app/product.h"

#include "shell/ui/fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace gb::shell {

Prompt::Button QtPrompt::ask(const Message &m) {
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // An empty caption falls back to the product title.
    box.setWindowTitle(m.caption.isEmpty() ? app::product::kTitle : m.caption);
    QString text = m.text;
    // Carriage returns become newlines, so text using them still breaks lines in the box.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    switch (m.icon) {
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons buttons;
    if (m.buttons & Ok)
        buttons |= QMessageBox::Ok;
    if (m.buttons & Cancel)
        buttons |= QMessageBox::Cancel;
    if (m.buttons & Yes)
        buttons |= QMessageBox::Yes;
    if (m.buttons & No)
        buttons |= QMessageBox::No;
    if (m.buttons & Help)
        buttons |= QMessageBox::Help;
    box.setStandardButtons(buttons);
    // Help is rewired only when the message names a topic above zero; otherwise Help closes the
    // box like any other button and returns Help.
    if (QAbstractButton *help = box.button(QMessageBox::Help); help && m.helpTopic > 0) {
        // Help opens the message's topic and leaves the message open, as the windows' Help
        // buttons do.
        if (auto *bar = box.findChild<QDialogButtonBox *>())
            QObject::disconnect(help, SIGNAL(clicked()), bar, SLOT(_q_handleButtonClicked()));
        QObject::connect(help, &QAbstractButton::clicked, &box,
                         [topic = m.helpTopic] { app::showHelp(topic); });
    }
    // Any result not listed, Ok included, reports Ok.
    switch (box.exec()) {
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    case QMessageBox::Cancel: return Cancel;
    case QMessageBox::Help: return Help;
    default: return Ok;
    }
}

bool QtPrompt::askText(const QString &caption, const QString &label, QString &text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), caption, label, QLineEdit::Normal, text, &ok);
    if (ok)
        text = answer;
    return ok;
}

bool QtPrompt::chooseFont(const QString &caption, QFont &font) {
    bool ok = false;
    const QFont chosen =
        QFontDialog::getFont(&ok, fontForChooser(font), QApplication::activeWindow(), caption);
    if (ok)
        font = chosen;
    return ok;
}

bool QtPrompt::chooseColor(const QString &caption, QColor &color) {
    const QColor chosen = QColorDialog::getColor(color, QApplication::activeWindow(), caption);
    // QColorDialog reports a cancel as an invalid colour, so color is left unchanged then.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

QString QtPrompt::chooseFileToOpen(const QString &caption, const QString &filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, QString(), filter);
}

QString QtPrompt::chooseFileToSave(const QString &caption, const QString &filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, QString(), filter);
}

QString QtPrompt::chooseFolder(const QString &caption, const QString &startFolder) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, startFolder);
}

bool QtPrompt::choosePrinter(const QString &caption, PrinterChoice &choice) {
    QPrinter printer(QPrinter::HighResolution);
    if (!choice.printerName.isEmpty())
        printer.setPrinterName(choice.printerName);
    if (!choice.pdfFile.isEmpty())
        printer.setOutputFileName(choice.pdfFile);
    // The dialog starts from the last choice; a copy count of zero or less starts at 1.
    printer.setCopyCount(qMax(1, choice.copies));
    printer.setCollateCopies(choice.collate);
    printer.setDuplex(choice.duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The result holds either a PDF file or a printer name: a PDF output clears printerName, and
    // printerName is filled only when no PDF file was chosen.
    choice.pdfFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    choice.printerName = choice.pdfFile.isEmpty() ? printer.printerName() : QString();
    choice.copies = printer.copyCount();
    choice.collate = printer.collateCopies();
    choice.duplex = printer.duplex() != QPrinter::DuplexNone;
    return true;
}

} // namespace gb::shell
