#include "platform/printing/spooler_printers.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>
#else
#include <cups/cups.h>
#endif

namespace spooler {

namespace {

ScannedPrinter spooled(const QString& name)
{
    ScannedPrinter printer;
    printer.connectionType = ScannedPrinter::Type::usb;
    printer.name = name;
    printer.address = name;
    printer.vendorId = name;
    printer.productId = QStringLiteral("N/A");
    return printer;
}

const char* const jobName = "ESC/POS Print Job";

} // namespace

#ifdef Q_OS_WIN

QList<ScannedPrinter> listPrinters()
{
    QList<ScannedPrinter> printers;
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0)
        return printers;
    QByteArray buffer(int(needed), '\0');
    if (!EnumPrintersW(
            PRINTER_ENUM_LOCAL, nullptr, 4, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count))
        return printers;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.constData());
    for (DWORD i = 0; i < count; ++i)
        printers.append(spooled(QString::fromWCharArray(info[i].pPrinterName)));
    return printers;
}

bool printRaw(const QString& printerName, const QByteArray& bytes)
{
    HANDLE printer = nullptr;
    std::wstring name = printerName.toStdWString();
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return false;
    std::wstring docName = QString::fromLatin1(jobName).toStdWString();
    std::wstring dataType = L"RAW";
    DOC_INFO_1W doc { docName.data(), nullptr, dataType.data() };
    bool ok = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) != 0;
    if (ok) {
        ok = StartPagePrinter(printer) != 0;
        DWORD written = 0;
        ok = ok && WritePrinter(printer, const_cast<char*>(bytes.constData()), DWORD(bytes.size()), &written)
            && written == DWORD(bytes.size());
        EndPagePrinter(printer);
        EndDocPrinter(printer);
    }
    ClosePrinter(printer);
    return ok;
}

#else

QList<ScannedPrinter> listPrinters()
{
    QList<ScannedPrinter> printers;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        const char* uri = cupsGetOption("device-uri", dests[i].num_options, dests[i].options);
        // Only the queues of printers on a USB port; a queue whose device is not reported is kept.
        if (uri && !QByteArray(uri).startsWith("usb:"))
            continue;
        printers.append(spooled(QString::fromUtf8(dests[i].name)));
    }
    cupsFreeDests(count, dests);
    return printers;
}

bool printRaw(const QString& printerName, const QByteArray& bytes)
{
    const QByteArray name = printerName.toUtf8();
    cups_option_t* options = nullptr;
    int optionCount = cupsAddOption("raw", "true", 0, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobName, optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job <= 0)
        return false;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobName, CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        return false;
    const bool written
        = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) == IPP_STATUS_OK;
    return written && finished;
}

#endif

} // namespace spooler
