#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

// Opens the print dialog on a PDF named `nom` and prints its pages (those chosen in the dialog) onto the
// chosen printer, each drawn at its own size, reduced only when larger than the paper. Answers true when
// printed, false when the dialog was cancelled; unreadable bytes or a printer that cannot start fail with a
// StateError.
QCoro::Task<bool> imprimerPdf(QByteArray bytes, QString nom, QWidget* parent = nullptr);

class ProviderBase;
template <typename T> class Provider;

// What screens print a PDF with (bytes and document name in, printed or not out), so that they never
// open the print dialog themselves; tests put a recorder here.
using PdfPrinter = std::function<QCoro::Task<bool>(QByteArray bytes, QString nom)>;
extern const Provider<PdfPrinter> pdfPrinterProvider;
