#include "core/errors/app_errors.h"
#include "platform/printing/printer_links.h"
#include "platform/printing/spooler_printers.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QCoroFuture>
#include <QHash>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent>

namespace {

constexpr int linkTimeoutMs = 12000;
constexpr int usbRelistMs = 5000;

// Completes with the first value `settle` is given, or false after `ms`.
template <typename Wire> QCoro::Task<bool> firstOf(QObject* context, int ms, Wire wire)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const auto settle = [promise](bool value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    };
    wire(settle);
    QTimer::singleShot(ms, context, [settle] { settle(false); });
    co_return co_await promise->future();
}

// One Bluetooth LE printer connected, with the first characteristic of its services that takes writes.
struct BleLink
{
    std::unique_ptr<QLowEnergyController> controller;
    std::unique_ptr<QLowEnergyService> service;
    QLowEnergyCharacteristic characteristic;
};

class RealBleUsbPrinterGateway : public BleUsbPrinterGateway
{
public:
    RealBleUsbPrinterGateway()
    {
        m_relist.setInterval(usbRelistMs);
        QObject::connect(&m_relist, &QTimer::timeout, this, [this] { relistUsb(); });
    }

    QCoro::Task<> scan() override
    {
        relistUsb();
        m_relist.start();
        QBluetoothLocalDevice local;
        if (!local.isValid())
            throw StateError(QStringLiteral("Bluetooth unavailable on this device"));
        if (local.hostMode() == QBluetoothLocalDevice::HostPoweredOff)
            throw StateError(QStringLiteral("Bluetooth is turned off"));
        if (!m_agent) {
            m_agent = new QBluetoothDeviceDiscoveryAgent(this);
            m_agent->setLowEnergyDiscoveryTimeout(0);
            const auto found = [this](const QBluetoothDeviceInfo& info) {
                if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
                    return;
                m_ble.insert(info.address().toString(), info);
                publish();
            };
            QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, found);
            QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [found](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { found(info); });
        }
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        if (m_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError)
            throw StateError(m_agent->errorString());
        co_return;
    }

    void stopScan() override
    {
        m_relist.stop();
        if (m_agent)
            m_agent->stop();
    }

    QCoro::Task<bool> connect(ScannedPrinter printer) override
    {
        if (printer.connectionType == ScannedPrinter::Type::usb)
            co_return true; // the spooler opens the printer per job
        const QString address = printer.address.value_or(QString());
        auto linking = bleLink(address);
        co_return co_await std::move(linking) != nullptr;
    }

    QCoro::Task<bool> printData(ScannedPrinter printer, QByteArray bytes) override
    {
        if (printer.connectionType == ScannedPrinter::Type::usb) {
            const QString name = printer.name.value_or(printer.address.value_or(QString()));
            // Awaited from a local: g++ 12 destroys a lambda's captures inside a co_await expression twice.
            QFuture<bool> printing = QtConcurrent::run([name, bytes] { return spooler::printRaw(name, bytes); });
            co_return co_await printing;
        }
        const QString address = printer.address.value_or(QString());
        auto linking = bleLink(address);
        BleLink* link = co_await std::move(linking);
        if (!link)
            co_return false;
        const bool withResponse = !(link->characteristic.properties() & QLowEnergyCharacteristic::WriteNoResponse);
        const auto mode = withResponse ? QLowEnergyService::WriteWithResponse : QLowEnergyService::WriteWithoutResponse;
        // A write must fit the link's packet: the MTU less the 3 bytes of the ATT header.
        const int chunk = std::max(20, link->controller->mtu() - 3);
        for (qsizetype at = 0; at < bytes.size(); at += chunk) {
            QLowEnergyService* service = link->service.get();
            const QByteArray part = bytes.mid(at, chunk);
            const bool ok = co_await firstOf(service, linkTimeoutMs, [&](auto settle) {
                if (withResponse) {
                    QObject::connect(service, &QLowEnergyService::characteristicWritten, service,
                        [settle](const QLowEnergyCharacteristic&, const QByteArray&) { settle(true); });
                }
                QObject::connect(service, &QLowEnergyService::errorOccurred, service,
                    [settle](QLowEnergyService::ServiceError) { settle(false); });
                service->writeCharacteristic(link->characteristic, part, mode);
                if (!withResponse)
                    QTimer::singleShot(
                        0, service, [settle, service] { settle(service->error() == QLowEnergyService::NoError); });
            });
            if (!ok) {
                m_links.erase(printer.address.value_or(QString()));
                co_return false;
            }
        }
        co_return true;
    }

private:
    void relistUsb()
    {
        auto listing = QtConcurrent::run(&spooler::listPrinters);
        QPointer<RealBleUsbPrinterGateway> self(this);
        listing.then(this, [self](const QList<ScannedPrinter>& printers) {
            if (!self || printers == self->m_usb)
                return;
            self->m_usb = printers;
            self->publish();
        });
    }

    void publish()
    {
        QList<ScannedPrinter> all = m_usb;
        for (const QBluetoothDeviceInfo& info : std::as_const(m_ble)) {
            ScannedPrinter printer;
            printer.connectionType = ScannedPrinter::Type::ble;
            if (!info.name().isEmpty())
                printer.name = info.name();
            printer.address = info.address().toString();
            all.append(printer);
        }
        emit devicesChanged(all);
    }

    QCoro::Task<BleLink*> bleLink(QString address)
    {
        if (auto it = m_links.find(address); it != m_links.end() && it->second.controller
            && it->second.controller->state() == QLowEnergyController::DiscoveredState)
            co_return &it->second;
        m_links.erase(address);
        const QBluetoothDeviceInfo info = m_ble.contains(address)
            ? m_ble.value(address)
            : QBluetoothDeviceInfo(QBluetoothAddress(address), QString(), 0);
        BleLink link;
        link.controller.reset(QLowEnergyController::createCentral(info));
        QLowEnergyController* controller = link.controller.get();
        const bool connected = co_await firstOf(controller, linkTimeoutMs, [&](auto settle) {
            QObject::connect(controller, &QLowEnergyController::connected, controller, [settle] { settle(true); });
            QObject::connect(controller, &QLowEnergyController::errorOccurred, controller,
                [settle](QLowEnergyController::Error) { settle(false); });
            controller->connectToDevice();
        });
        if (!connected)
            co_return nullptr;
        const bool discovered = co_await firstOf(controller, linkTimeoutMs, [&](auto settle) {
            QObject::connect(
                controller, &QLowEnergyController::discoveryFinished, controller, [settle] { settle(true); });
            controller->discoverServices();
        });
        if (!discovered)
            co_return nullptr;
        for (const QBluetoothUuid& uuid : controller->services()) {
            std::unique_ptr<QLowEnergyService> service(controller->createServiceObject(uuid));
            if (!service)
                continue;
            QLowEnergyService* s = service.get();
            const bool detailed = co_await firstOf(s, linkTimeoutMs, [&](auto settle) {
                QObject::connect(s, &QLowEnergyService::stateChanged, s, [settle](QLowEnergyService::ServiceState st) {
                    if (st == QLowEnergyService::RemoteServiceDiscovered)
                        settle(true);
                });
                s->discoverDetails();
            });
            if (!detailed)
                continue;
            for (const QLowEnergyCharacteristic& c : s->characteristics()) {
                if (c.properties() & (QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::WriteNoResponse)) {
                    link.service = std::move(service);
                    link.characteristic = c;
                    auto [it, inserted] = m_links.insert_or_assign(address, std::move(link));
                    co_return &it->second;
                }
            }
        }
        co_return nullptr;
    }

    QTimer m_relist;
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    QHash<QString, QBluetoothDeviceInfo> m_ble;
    QList<ScannedPrinter> m_usb;
    std::map<QString, BleLink> m_links;
};

} // namespace

std::unique_ptr<BleUsbPrinterGateway> createBleUsbPrinterGateway()
{
    return std::make_unique<RealBleUsbPrinterGateway>();
}
