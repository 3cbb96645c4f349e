#pragma once

#include "platform/printing/printer_links.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <coroutine>

class QTcpSocket;

// A receipt printer on 127.0.0.1 (a free port unless one is given) that records every byte it receives.
// With `reading` off it accepts connections and never reads, like a jammed printer. It answers each
// real-time status request (DLE EOT 2 and DLE EOT 4) with the status bytes set below, unless
// `answersStatus` is off; the requests are not part of what it prints.
class FakeReceiptPrinter : public QObject
{
    Q_OBJECT
public:
    explicit FakeReceiptPrinter(QObject* parent = nullptr, quint16 port = 0);

    quint16 port() const { return m_server.serverPort(); }
    // All bytes received, over every connection, in order.
    QByteArray received() const { return m_received; }
    int connections() const { return m_connections; }
    void clear() { m_received.clear(); }

    int statusRequests() const { return m_statusRequests; }

    bool reading = true;
    bool answersStatus = true;
    quint8 offlineCause = 0x12; // DLE EOT 2: 0x04 cover open, 0x20 stopped at paper end, 0x40 error
    quint8 paperRoll = 0x12; // DLE EOT 4: 0x60 paper end
    // Once this many bytes are printed, the printer reports the paper end.
    std::optional<qsizetype> paperEndsAfter;

signals:
    // A connection ended; `bytes` is what it carried.
    void jobReceived(const QByteArray& bytes);

private:
    // Takes the status requests out of `bytes` (answering them on `socket`); `carry` keeps a request cut
    // between two reads.
    QByteArray printable(QTcpSocket* socket, QByteArray& carry, const QByteArray& bytes);

    QTcpServer m_server;
    QByteArray m_received;
    int m_connections = 0;
    int m_statusRequests = 0;
};

// A Bluetooth LE and USB link for tests: the found printers are set by the test, and every print is
// recorded; connecting or printing can fail or never answer.
class FakeBleUsbPrinterGateway : public BleUsbPrinterGateway
{
    Q_OBJECT
public:
    QCoro::Task<> scan() override;
    void stopScan() override { ++stops; }
    QCoro::Task<bool> connect(ScannedPrinter printer) override;
    QCoro::Task<PrintOutcome> printData(ScannedPrinter printer, QByteArray bytes) override;

    // Announces a new list of found printers.
    void announce(const QList<ScannedPrinter>& printers) { emit devicesChanged(printers); }

    std::optional<QString> scanError; // thrown by scan() as a StateError
    bool connectAnswer = true;
    PrintOutcome printAnswer = PrintOutcome::sent;
    bool hang = false; // connect and print never complete, until release()
    // Lets what hangs complete with the answers set: a test ends with nothing left waiting on the device.
    void release();
    int scans = 0;
    int stops = 0;
    QList<QPair<ScannedPrinter, QByteArray>> printed;

private:
    QList<std::coroutine_handle<>> m_hanging;
};

// A network link that answers at once, recording what it was given.
class FakeNetworkPrinterGateway : public NetworkPrinterGateway
{
public:
    QCoro::Task<PrintOutcome> printTicket(QString ip, int port, QByteArray bytes) override;

    PrintOutcome answer = PrintOutcome::sent;
    QList<QByteArray> printed;
};

// The system's print spooler for tests: every job is kept with its bytes, and reports `state`; a
// cancelled job is marked so and never prints.
class FakeSpooler : public Spooler
{
public:
    struct Job
    {
        QString printer;
        QByteArray bytes;
        bool cancelled = false;
    };

    QCoro::Task<QList<ScannedPrinter>> listPrinters() override;
    QCoro::Task<int> submitRaw(QString printerName, QByteArray bytes) override;
    QCoro::Task<JobState> jobState(QString printerName, int job) override;
    QCoro::Task<> cancelJob(QString printerName, int job) override;

    // The bytes of the jobs that were not cancelled, in order: what the printer gets once it is back.
    QByteArray printable() const;

    QList<ScannedPrinter> printers;
    bool refuses = false; // submitRaw answers 0
    JobState state = JobState::completed;
    QList<Job> jobs; // job n is jobs[n - 1]
};
