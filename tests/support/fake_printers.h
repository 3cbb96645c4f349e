#pragma once

#include "platform/printing/printer_links.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A receipt printer on 127.0.0.1 (a free port unless one is given) that records every byte it receives.
// With `reading` off it accepts connections and never reads, like a jammed printer.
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

    bool reading = true;

signals:
    // A connection ended; `bytes` is what it carried.
    void jobReceived(const QByteArray& bytes);

private:
    QTcpServer m_server;
    QByteArray m_received;
    int m_connections = 0;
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
    QCoro::Task<bool> printData(ScannedPrinter printer, QByteArray bytes) override;

    // Announces a new list of found printers.
    void announce(const QList<ScannedPrinter>& printers) { emit devicesChanged(printers); }

    std::optional<QString> scanError; // thrown by scan() as a StateError
    bool connectAnswer = true;
    bool printAnswer = true;
    bool hang = false; // connect and print never complete
    int scans = 0;
    int stops = 0;
    QList<QPair<ScannedPrinter, QByteArray>> printed;
};

// A network link that answers at once, recording what it was given.
class FakeNetworkPrinterGateway : public NetworkPrinterGateway
{
public:
    QCoro::Task<bool> printTicket(QString ip, int port, QByteArray bytes) override;

    bool answer = true;
    QList<QByteArray> printed;
};
