#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// What a print came to: whether the user printed (false when they cancelled the dialog), and the file it was
// written into when they printed into one (the dialog's PDF printer, the only one of a machine without
// printers); empty when it went to a printer.
struct PdfPrintResult
{
    bool printed = false;
    QString file;
};

// The sentence that says where a print written into a file went, as a save says it; none otherwise.
std::optional<QString> printedFileMessage(const PdfPrintResult& outcome);

// Opens the print dialog on a PDF named `nom` and prints its pages (those chosen in the dialog) onto the
// chosen printer, each drawn at its own size, reduced only when larger than the paper. Answers whether it was
// printed and where; unreadable bytes or a printer that cannot start fail with a StateError.
QCoro::Task<PdfPrintResult> imprimerPdf(QByteArray bytes, QString nom, QWidget* parent = nullptr);

class ProviderBase;
template <typename T> class Provider;

// What screens print a PDF with (bytes and document name in, what the print came to out), so that they never
// open the print dialog themselves; tests put a recorder here.
using PdfPrinter = std::function<QCoro::Task<PdfPrintResult>(QByteArray bytes, QString nom)>;
extern const Provider<PdfPrinter> pdfPrinterProvider;
