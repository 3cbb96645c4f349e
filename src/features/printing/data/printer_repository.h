#pragma once

#include "core/local_db/database_helper.h"
#include "core/local_db/device_preferences.h"
#include "core/time/clock.h"
#include "platform/printing/printer_links.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

enum class PrinterConnectionType { ble, usb, network };

// The printer that receipts go to on this device (one row "current" of "printer_settings").
struct PrinterDevice
{
    PrinterConnectionType connectionType = PrinterConnectionType::ble;
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> vendorId;
    std::optional<QString> productId;
    std::optional<QString> ip;
    std::optional<int> port;

    QVariantMap toRow(const QDateTime& savedAt) const;
    // Throws StateError for a connection type that is none of the three names.
    static PrinterDevice fromRow(const QVariantMap& row);
    // "Réseau", "USB" or "Bluetooth".
    QString typeWord() const;
};

// The ticket settings of this device.
struct TicketSettings
{
    int paperMm = 80;
    bool openDrawer = false;
    bool accents = false;
};

// What a print came to: sent, or why not.
struct PrintResult
{
    PrintOutcome outcome = PrintOutcome::failed;

    bool sent() const { return outcome == PrintOutcome::sent; }
    // What the user is told when nothing came out: what the printer reported (paper, cover, error, a
    // stopped printer), or `fallback` when it could not be reached or did not say.
    QString failureMessage(const QString& fallback) const;
};

// The one access to receipt printers: the remembered printer, the ticket settings, the search for
// Bluetooth LE and USB printers, printing a finished list of ESC/POS bytes and kicking the cash drawer.
class PrinterRepository : public QObject
{
    Q_OBJECT
public:
    static constexpr int printTimeoutMs = 12000;
    static inline const QByteArray drawerPulse = QByteArray("\x1B\x70\x00\x19\xFA", 5);

    PrinterRepository(BleUsbPrinterGateway& bleUsb, NetworkPrinterGateway& network,
        DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system(),
        QObject* parent = nullptr);

    // Never fails: any error gives 80 mm, no drawer, no accents.
    QCoro::Task<TicketSettings> ticketSettings();
    QCoro::Task<> savePaperWidth(int paperMm);
    QCoro::Task<> saveOpenDrawer(bool open);
    QCoro::Task<> saveAccents(bool accents);

    QCoro::Task<std::optional<PrinterDevice>> rememberedPrinter();
    QCoro::Task<> rememberBleOrUsbPrinter(ScannedPrinter printer);
    QCoro::Task<> rememberNetworkPrinter(QString ip, int port);
    QCoro::Task<> forgetPrinter();

    QCoro::Task<> startScan();
    void stopScan();

    // Sent when the remembered printer took the bytes within the time-outs and, where the link can tell,
    // printed them; never throws for a connection (a database failure still reaches the caller).
    QCoro::Task<PrintResult> printBytes(QByteArray bytes);
    // The drawer pulse alone, by `printBytes`: a printer that reports a fault is not sent it.
    QCoro::Task<PrintResult> openDrawer();

signals:
    // The whole list of found printers, each time it changes.
    void discoveredPrinters(const QList<ScannedPrinter>& printers);

private:
    QCoro::Task<> savePrinter(PrinterDevice device);
    QCoro::Task<PrintOutcome> withinTimeout(QCoro::Task<PrintOutcome> step);

    BleUsbPrinterGateway& m_bleUsb;
    NetworkPrinterGateway& m_network;
    DatabaseHelper& m_database;
    Clock& m_clock;
    DevicePreferences m_preferences;
};
