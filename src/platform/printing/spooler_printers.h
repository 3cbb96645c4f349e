#pragma once

#include "platform/printing/printer_links.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The system print spooler's printers, for receipt printers plugged in by USB: CUPS on Linux, the
// Windows spooler there. Both calls block: run them off the UI thread.
namespace spooler {

// Each printer with its spooler name as name, address and vendor id, and "N/A" as product id.
QList<ScannedPrinter> listPrinters();
// Submits the bytes in one raw job named "ESC/POS Print Job"; false when the spooler refused it.
bool printRaw(const QString& printerName, const QByteArray& bytes);

} // namespace spooler
