#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// A printer found by the Bluetooth LE and USB search.
struct ScannedPrinter
{
    enum class Type { ble, usb };
    Type connectionType = Type::ble;
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> vendorId;
    std::optional<QString> productId;

    bool operator==(const ScannedPrinter& other) const = default;
};
Q_DECLARE_METATYPE(ScannedPrinter)

// What became of a print, as far as the link can tell.
enum class PrintOutcome {
    sent, // the link took every byte, and the printer, where it can answer, reports nothing wrong
    failed, // not reached, refused, cut off, or not done in time
    paperOut,
    coverOpen,
    printerError,
    stopped, // the spooler's printer or the job is stopped
};

// The system's print spooler, for receipt printers plugged in by USB: CUPS on Linux, the Windows spooler
// there. Every call answers on the caller's thread; the real one does the blocking work on a worker.
class Spooler
{
public:
    enum class JobState {
        waiting, // queued or printing
        completed,
        stopped, // the job is stopped, held, aborted or cancelled, or its printer is stopped
    };

    virtual ~Spooler() = default;
    // The spooler's printers on a USB port, each with its spooler name as name, address and vendor id, and
    // "N/A" as product id.
    virtual QCoro::Task<QList<ScannedPrinter>> listPrinters() = 0;
    // Submits the bytes in one raw job named "ESC/POS Print Job": the job's number, 0 when refused.
    virtual QCoro::Task<int> submitRaw(QString printerName, QByteArray bytes) = 0;
    virtual QCoro::Task<JobState> jobState(QString printerName, int job) = 0;
    virtual QCoro::Task<> cancelJob(QString printerName, int job) = 0;
};

std::unique_ptr<Spooler> createSpooler();

// How a job given to the spooler is followed: its state read every `pollMs` until it is completed or
// stopped, for at most `deadlineMs` (within the 12-second bound of a print step, so that a job still
// waiting is withdrawn before the print is reported failed).
struct SpoolerFollow
{
    int deadlineMs = 10000;
    int pollMs = 250;
};

// Receipt printers reached over Bluetooth LE or through the system's print spooler (USB).
class BleUsbPrinterGateway : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Lists the USB printers and starts a Bluetooth LE scan. Throws StateError with the platform's words
    // ("Bluetooth is turned off" when it is off).
    virtual QCoro::Task<> scan() = 0;
    virtual void stopScan() = 0;
    // Whether the printer can be reached; false when the link refused or failed.
    virtual QCoro::Task<bool> connect(ScannedPrinter printer) = 0;
    // Bluetooth LE: sent when the link took every byte. USB: the job is followed in the spooler until it
    // is completed (sent) or stopped; a job not completed in time is withdrawn, never left to print later.
    virtual QCoro::Task<PrintOutcome> printData(ScannedPrinter printer, QByteArray bytes) = 0;

signals:
    // The whole list again whenever the set of found printers changes.
    void devicesChanged(const QList<ScannedPrinter>& printers);
};

// Receipt printers reached by raw TCP on the local network.
class NetworkPrinterGateway
{
public:
    static constexpr int connectTimeoutMs = 5000;
    // How long a printer is given to answer the status request; one that does not is taken as silent.
    static constexpr int statusWaitMs = 2000;

    virtual ~NetworkPrinterGateway() = default;
    // Connects, writes and flushes every byte, then closes; sent only when all of it worked. A printer
    // that answers the real-time status request (DLE EOT) is asked before the bytes, which are not sent
    // when it reports paper out, its cover open or an error (it would keep them and print them, or open
    // the drawer, once mended), and again after them. A printer that does not answer prints as before.
    virtual QCoro::Task<PrintOutcome> printTicket(QString ip, int port, QByteArray bytes) = 0;
};

std::unique_ptr<BleUsbPrinterGateway> createBleUsbPrinterGateway(
    std::unique_ptr<Spooler> spooler = createSpooler(), SpoolerFollow follow = {});
std::unique_ptr<NetworkPrinterGateway> createNetworkPrinterGateway();
