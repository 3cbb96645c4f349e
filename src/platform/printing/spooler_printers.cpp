/*
 * Reaches the system's print queues: lists them, submits bytes as a raw job, reads a job's state
 * and cancels it. The preprocessor picks one of two sets of the same four blocking functions,
 * written on winspool or on CUPS. RealSpooler runs the chosen set on QtConcurrent workers and
 * awaits the futures, so the calling thread stays free. The id answered by submitRaw() goes back,
 * with the same printer name, into jobState() and cancelJob(); an id of 0 means that no job was
 * left in the queue.
 */
#include "platform/printing/printer_links.h"

#include <QCoroFuture>
#include <QtConcurrent>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>
#else
#include <cups/cups.h>
#endif

namespace {

ScannedPrinter spooled(const QString& name)
{
    ScannedPrinter printer;
    printer.connectionType = ScannedPrinter::Type::usb;
    printer.name = name;
    // The queue name serves as the address too: it is all that the functions below need to find
    // the printer again.
    printer.address = name;
    printer.vendorId = name;
    printer.productId = QStringLiteral("N/A");
    return printer;
}

const char* const jobName = "ESC/POS Print Job";

using JobState = Spooler::JobState;

#ifdef Q_OS_WIN

QList<ScannedPrinter> listSpooledPrinters()
{
    QList<ScannedPrinter> printers;
    DWORD needed = 0, count = 0;
    // With no buffer, this call only reports the bytes needed; the second call fills a buffer of
    // that size.
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0)
        return printers;
    QByteArray buffer(int(needed), '\0');
    if (!EnumPrintersW(
            PRINTER_ENUM_LOCAL, nullptr, 4, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count))
        return printers;
    // The records and the texts they point to both lie in the buffer, so the names are copied out
    // while it lives.
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.constData());
    for (DWORD i = 0; i < count; ++i)
        printers.append(spooled(QString::fromWCharArray(info[i].pPrinterName)));
    return printers;
}

// The spooler's printer of that name, closed when it goes out of scope.
class OpenedPrinter
{
public:
    // A refused open leaves a null handle, which is the one sign of failure: callers must test
    // handle() before using it.
    explicit OpenedPrinter(const QString& printerName)
    {
        std::wstring name = printerName.toStdWString();
        if (!OpenPrinterW(name.data(), &m_handle, nullptr))
            m_handle = nullptr;
    }
    ~OpenedPrinter()
    {
        if (m_handle)
            ClosePrinter(m_handle);
    }
    // A copy would close the same handle a second time.
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

// Answers the spooler's job id, or 0 on failure. Success requires that the page opened and that
// the spooler took the whole of the bytes.
int submitRawJob(const QString& printerName, const QByteArray& bytes)
{
    OpenedPrinter printer(printerName);
    if (!printer.handle())
        return 0;
    std::wstring docName = QString::fromLatin1(jobName).toStdWString();
    // RAW sends the bytes to the printer as they are, which ESC/POS commands need.
    std::wstring dataType = L"RAW";
    DOC_INFO_1W doc { docName.data(), nullptr, dataType.data() };
    const DWORD job = StartDocPrinterW(printer.handle(), 1, reinterpret_cast<LPBYTE>(&doc));
    if (job == 0)
        return 0;
    bool ok = StartPagePrinter(printer.handle()) != 0;
    DWORD written = 0;
    // A short write counts as a failure: 300 bytes taken out of 500 makes ok false even though
    // WritePrinter itself succeeded.
    ok = ok && WritePrinter(printer.handle(), const_cast<char*>(bytes.constData()), DWORD(bytes.size()), &written)
        && written == DWORD(bytes.size());
    // The page and the document are closed whatever the outcome, before the job is judged.
    EndPagePrinter(printer.handle());
    EndDocPrinter(printer.handle());
    if (!ok) {
        // The caller gets 0 and could not cancel this job later, so it is deleted here.
        SetJobW(printer.handle(), job, 0, nullptr, JOB_CONTROL_DELETE);
        return 0;
    }
    return int(job);
}

// Looks at the job first, then at its printer. A job that is gone counts as completed, a printer
// that cannot be opened as stopped.
JobState spooledJobState(const QString& printerName, int job)
{
    OpenedPrinter printer(printerName);
    if (!printer.handle())
        return JobState::stopped;
    DWORD needed = 0;
    GetJobW(printer.handle(), DWORD(job), 1, nullptr, 0, &needed);
    if (needed == 0)
        return JobState::completed; // printed jobs leave the queue
    QByteArray buffer(int(needed), '\0');
    // The job may leave the queue between the two calls, which again reads as completed.
    if (!GetJobW(printer.handle(), DWORD(job), 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed))
        return JobState::completed;
    const DWORD status = reinterpret_cast<const JOB_INFO_1W*>(buffer.constData())->Status;
    // Tested before the trouble flags, so a job marked both printed and deleting is completed, not
    // stopped.
    if (status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE))
        return JobState::completed;
    if (status
        & (JOB_STATUS_ERROR | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT | JOB_STATUS_PAUSED | JOB_STATUS_BLOCKED_DEVQ
            | JOB_STATUS_USER_INTERVENTION | JOB_STATUS_DELETING | JOB_STATUS_DELETED))
        return JobState::stopped;
    // A job may show no trouble while its printer is paused or offline, so the printer's own
    // status decides next. If that cannot be read, the job is reported as waiting.
    needed = 0;
    GetPrinterW(printer.handle(), 2, nullptr, 0, &needed);
    if (needed > 0) {
        QByteArray info(int(needed), '\0');
        if (GetPrinterW(printer.handle(), 2, reinterpret_cast<LPBYTE>(info.data()), needed, &needed)) {
            const DWORD state = reinterpret_cast<const PRINTER_INFO_2W*>(info.constData())->Status;
            if (state
                & (PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE | PRINTER_STATUS_PAPER_OUT
                    | PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_USER_INTERVENTION))
                return JobState::stopped;
        }
    }
    return JobState::waiting;
}

void cancelSpooledJob(const QString& printerName, int job)
{
    OpenedPrinter printer(printerName);
    if (printer.handle())
        SetJobW(printer.handle(), DWORD(job), 0, nullptr, JOB_CONTROL_DELETE);
}

#else

QList<ScannedPrinter> listSpooledPrinters()
{
    QList<ScannedPrinter> printers;
    cups_dest_t* dests = nullptr;
    // The count and the array belong together: both go to cupsFreeDests once the names have been
    // copied.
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

int submitRawJob(const QString& printerName, const QByteArray& bytes)
{
    const QByteArray name = printerName.toUtf8();
    cups_option_t* options = nullptr;
    // Asks CUPS to pass the data on without filtering it.
    int optionCount = cupsAddOption("raw", "true", 0, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobName, optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job <= 0)
        return 0;
    // The job already exists at this point, so each failure from here on cancels it before
    // answering 0.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobName, CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return 0;
    }
    const bool written
        = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    // Finishes the document even after a failed write, so that the open request is ended before a
    // cancel is sent over the same connection.
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) == IPP_STATUS_OK;
    if (!written || !finished) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return 0;
    }
    return job;
}

JobState spooledJobState(const QString& printerName, int job)
{
    const QByteArray name = printerName.toUtf8();
    cups_job_t* jobs = nullptr;
    // Asks for the jobs of all users, ended ones included, so that a finished job can still be
    // found with its final state.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    std::optional<ipp_jstate_t> state;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id == job)
            state = jobs[i].state;
    cupsFreeJobs(count, jobs);
    // A count of -1 means the query failed and says nothing about the job, hence waiting; a list
    // without the id means the job has ended.
    if (!state)
        return count < 0 ? JobState::waiting : JobState::completed; // a job no longer kept has ended
    switch (*state) {
    case IPP_JSTATE_COMPLETED:
        return JobState::completed;
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_PROCESSING:
        break;
    // Held, stopped, cancelled and aborted jobs end up here.
    default:
        return JobState::stopped;
    }
    // A job queued for a stopped printer would wait until someone starts it again.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return JobState::waiting;
    const char* printerState = cupsGetOption("printer-state", dest->num_options, dest->options);
    // The state comes as a number in text, such as "3" for idle or "5" for stopped. It is compared
    // before the free below, because printerState points into dest.
    const bool stopped = printerState && QByteArray(printerState).toInt() == IPP_PSTATE_STOPPED;
    cupsFreeDests(1, dest);
    return stopped ? JobState::stopped : JobState::waiting;
}

void cancelSpooledJob(const QString& printerName, int job)
{
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName.toUtf8().constData(), job, 0);
}

#endif

// Each call blocks on the spooler: it runs on a worker, and is awaited from a local (g++ 12 destroys a
// lambda's captures inside a co_await expression twice).
class RealSpooler : public Spooler
{
public:
    QCoro::Task<QList<ScannedPrinter>> listPrinters() override
    {
        QFuture<QList<ScannedPrinter>> listing = QtConcurrent::run(&listSpooledPrinters);
        co_return co_await listing;
    }

    QCoro::Task<int> submitRaw(QString printerName, QByteArray bytes) override
    {
        // The lambda holds its own copies of the name and the bytes, so the worker does not depend
        // on the coroutine's parameters.
        QFuture<int> submitting = QtConcurrent::run([printerName, bytes] { return submitRawJob(printerName, bytes); });
        co_return co_await submitting;
    }

    QCoro::Task<JobState> jobState(QString printerName, int job) override
    {
        QFuture<JobState> reading = QtConcurrent::run([printerName, job] { return spooledJobState(printerName, job); });
        co_return co_await reading;
    }

    QCoro::Task<> cancelJob(QString printerName, int job) override
    {
        QFuture<void> cancelling = QtConcurrent::run([printerName, job] { cancelSpooledJob(printerName, job); });
        co_await cancelling;
    }
};

} // namespace

std::unique_ptr<Spooler> createSpooler()
{
    return std::make_unique<RealSpooler>();
}
