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
    // True only when the link took every byte.
    virtual QCoro::Task<bool> printData(ScannedPrinter printer, QByteArray bytes) = 0;

signals:
    // The whole list again whenever the set of found printers changes.
    void devicesChanged(const QList<ScannedPrinter>& printers);
};

// Receipt printers reached by raw TCP on the local network.
class NetworkPrinterGateway
{
public:
    static constexpr int connectTimeoutMs = 5000;

    virtual ~NetworkPrinterGateway() = default;
    // Connects, writes and flushes every byte, then closes; true only when all of it worked.
    virtual QCoro::Task<bool> printTicket(QString ip, int port, QByteArray bytes) = 0;
};

std::unique_ptr<BleUsbPrinterGateway> createBleUsbPrinterGateway();
std::unique_ptr<NetworkPrinterGateway> createNetworkPrinterGateway();
