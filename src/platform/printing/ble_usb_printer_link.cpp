/*
 * Finds receipt printers over Bluetooth LE and in the system's spooler, and sends them print data.
 * A scan fills two lists, one per kind, which are published together as one. Printing then splits:
 * USB bytes become a spooler job that is followed to its end, while Bluetooth bytes are written in
 * pieces to a characteristic of a link that is opened on demand and cached by address. Bluetooth
 * signals are turned into awaitable results by one helper that also bounds each wait. Coroutines
 * here can resume after the gateway is gone, so those working with the spooler's answers check for
 * that.
 */
#include "platform/errors/app_errors.h"
#include "platform/printing/printer_links.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QHash>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>
#include <QPromise>
#include <QTimer>

namespace {

// Bounds each single Bluetooth step (connecting, discovering, reading one service, writing one
// piece), not a whole print.
constexpr int linkTimeoutMs = 12000;
constexpr int usbRelistMs = 5000;

// Completes with the first value `settle` is given, or false after `ms`.
template <typename Wire> QCoro::Task<bool> firstOf(QObject* context, int ms, Wire wire)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const auto settle = [promise](bool value) {
        // Only the first value counts. The time-out after a success, or a handler left connected
        // from an earlier piece on the same service, finds the future finished and does nothing.
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    };
    // Runs before the first suspension, while the caller's locals are alive, so `wire` may capture
    // them by reference. Handlers that outlive it must copy `settle`, which shares the promise.
    wire(settle);
    QTimer::singleShot(ms, context, [settle] { settle(false); });
    co_return co_await promise->future();
}

// Bluetooth is touched only by a printer search, whose screen says in French that it is missing: Qt's own
// English line about BlueZ, written under its general Bluetooth category at every search, would only repeat
// it on the terminal. Only that line is dropped; every other message goes where it went.
QtMessageHandler g_beforeQuietBluez = nullptr;

void quietMissingBluezLine()
{
    // Once per process; Qt hands back its default handler when none was installed.
    static const bool installed = [] {
        g_beforeQuietBluez
            = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                  if (!message.startsWith(QLatin1String("Cannot find a compatible running Bluez")))
                      g_beforeQuietBluez(type, context, message);
              });
        return true;
    }();
    Q_UNUSED(installed);
}

// One Bluetooth LE printer connected, with the first characteristic of its services that takes writes.
struct BleLink
{
    // The service is declared after its controller so that it is destroyed before it.
    std::unique_ptr<QLowEnergyController> controller;
    std::unique_ptr<QLowEnergyService> service;
    QLowEnergyCharacteristic characteristic;
};

class RealBleUsbPrinterGateway : public BleUsbPrinterGateway
{
public:
    RealBleUsbPrinterGateway(std::unique_ptr<Spooler> spooler, SpoolerFollow follow)
        : m_spooler(std::move(spooler)), m_follow(follow)
    {
        quietMissingBluezLine();
        m_relist.setInterval(usbRelistMs);
        // This class has its own connect() for printers, which hides QObject's; signal connections
        // therefore need the QObject:: prefix throughout.
        QObject::connect(&m_relist, &QTimer::timeout, this, [this] { relistUsb(); });
    }

    QCoro::Task<> scan() override
    {
        // The USB listing and its timer start before the Bluetooth checks, so USB printers are
        // still found when those checks throw. The timer then runs until stopScan().
        relistUsb();
        m_relist.start();
        QBluetoothLocalDevice local;
        if (!local.isValid())
            throw StateError(QStringLiteral("Bluetooth unavailable on this device"));
        if (local.hostMode() == QBluetoothLocalDevice::HostPoweredOff)
            throw StateError(QStringLiteral("Bluetooth is turned off"));
        if (!m_agent) {
            m_agent = new QBluetoothDeviceDiscoveryAgent(this);
            // Zero means no time limit: the discovery goes on until stop() is called.
            m_agent->setLowEnergyDiscoveryTimeout(0);
            const auto found = [this](const QBluetoothDeviceInfo& info) {
                // Tests one bit, so a device that speaks both classic Bluetooth and LE passes and
                // a classic-only one is left out.
                if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
                    return;
                // Keyed by address, so a later sighting replaces the earlier one, for instance
                // when the name arrives only in an update. Entries stay after the scan, for
                // bleLink() to connect with.
                m_ble.insert(info.address().toString(), info);
                publish();
            };
            QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, found);
            QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [found](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { found(info); });
        }
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        // Catches only an error already set when start() returns; the task then carries it as an
        // exception to whoever awaits it.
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
        // A link opened here stays in m_links, so a following printData() to the same address can
        // reuse it.
        auto linking = bleLink(address);
        co_return co_await std::move(linking) != nullptr;
    }

    QCoro::Task<PrintOutcome> printData(ScannedPrinter printer, QByteArray bytes) override
    {
        if (printer.connectionType == ScannedPrinter::Type::usb) {
            // The spooler knows its printers by name; the address stands in when the name is
            // missing.
            const QString name = printer.name.value_or(printer.address.value_or(QString()));
            auto submitting = m_spooler->submitRaw(name, bytes);
            const int job = co_await std::move(submitting);
            if (job <= 0)
                co_return PrintOutcome::failed;
            auto following = followJob(name, job);
            co_return co_await std::move(following);
        }
        const QString address = printer.address.value_or(QString());
        auto linking = bleLink(address);
        BleLink* link = co_await std::move(linking);
        if (!link)
            co_return PrintOutcome::failed;
        // Writing without response is chosen whenever the characteristic offers it, even if it
        // also takes writes with response.
        const bool withResponse = !(link->characteristic.properties() & QLowEnergyCharacteristic::WriteNoResponse);
        const auto mode = withResponse ? QLowEnergyService::WriteWithResponse : QLowEnergyService::WriteWithoutResponse;
        // A write must fit the link's packet: the MTU less the 3 bytes of the ATT header.
        const int chunk = std::max(20, link->controller->mtu() - 3);
        // With pieces of 20, 50 bytes go out as 20, 20 and 10, since mid() stops at the end. Each
        // piece is awaited before the next, which keeps the order; empty data writes nothing and
        // counts as sent.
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
                // No confirmation signal comes in this mode, so the result is read from the
                // service's error state on the next turn of the event loop.
                if (!withResponse)
                    QTimer::singleShot(
                        0, service, [settle, service] { settle(service->error() == QLowEnergyService::NoError); });
            });
            if (!ok) {
                // Dropping the link makes the next print connect afresh. `link` points into the
                // map and must not be used after this.
                m_links.erase(printer.address.value_or(QString()));
                co_return PrintOutcome::failed;
            }
        }
        co_return PrintOutcome::sent;
    }

private:
    // Taking the job is not printing it: an unplugged or stopped printer leaves it in the queue, to come
    // out whenever the printer is back (a drawer opening hours after the sale). Such a job is withdrawn.
    QCoro::Task<PrintOutcome> followJob(QString name, int job)
    {
        // The gateway may be destroyed during a wait. The pointer then becomes null, and it is
        // checked before the spooler or any member is used again.
        QPointer<RealBleUsbPrinterGateway> self(this);
        Spooler* spooler = m_spooler.get();
        const SpoolerFollow follow = m_follow;
        const QDeadlineTimer deadline(follow.deadlineMs);
        for (;;) {
            auto reading = spooler->jobState(name, job);
            const Spooler::JobState state = co_await std::move(reading);
            if (!self)
                co_return PrintOutcome::failed;
            // Checked before the deadline, so a job found completed on the last reading still
            // counts as sent.
            if (state == Spooler::JobState::completed)
                co_return PrintOutcome::sent;
            if (state == Spooler::JobState::stopped || deadline.hasExpired()) {
                auto cancelling = spooler->cancelJob(name, job);
                co_await std::move(cancelling);
                co_return state == Spooler::JobState::stopped ? PrintOutcome::stopped : PrintOutcome::failed;
            }
            // Shortens the last pause to the time left: with 100 ms remaining and a poll of 250 it
            // sleeps 100. The lower bound of 1 keeps the clamp valid at zero, and pollMs must not
            // be below it.
            const qint64 pause = std::clamp<qint64>(deadline.remainingTime(), 1, follow.pollMs);
            co_await QCoro::sleepFor(std::chrono::milliseconds(pause));
            if (!self)
                co_return PrintOutcome::failed;
        }
    }

    QCoro::Task<> relistUsb()
    {
        QPointer<RealBleUsbPrinterGateway> self(this);
        auto listing = m_spooler->listPrinters();
        const QList<ScannedPrinter> printers = co_await std::move(listing);
        // An unchanged list is not published again, so the periodic listing stays silent until
        // something differs; the order of the printers counts in the comparison.
        if (!self || printers == self->m_usb)
            co_return;
        self->m_usb = printers;
        self->publish();
    }

    void publish()
    {
        // USB printers come first, then the Bluetooth ones in the hash's order, which is not
        // stable. A Bluetooth printer without a name keeps `name` unset rather than empty.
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
        // A cached link is reused only while its controller is still in the discovered state.
        // Otherwise, as after a disconnection, it is erased and built again from the start.
        if (auto it = m_links.find(address); it != m_links.end() && it->second.controller
            && it->second.controller->state() == QLowEnergyController::DiscoveredState)
            co_return &it->second;
        m_links.erase(address);
        // A printer not seen by a scan of this gateway is tried by its address alone.
        const QBluetoothDeviceInfo info = m_ble.contains(address)
            ? m_ble.value(address)
            : QBluetoothDeviceInfo(QBluetoothAddress(address), QString(), 0);
        // The link stays local until it is complete, so each early return destroys the controller
        // and leaves nothing half-open in the map.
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
        // Takes the services in the order the controller lists them and stops at the first
        // writable characteristic. A service that cannot be created or does not give its details
        // in time is skipped, and a rejected one is destroyed before the next is tried.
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
                    // The address of a std::map element survives other insertions, so the returned
                    // pointer holds until this entry is erased.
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
    std::unique_ptr<Spooler> m_spooler;
    SpoolerFollow m_follow;
};

} // namespace

std::unique_ptr<BleUsbPrinterGateway> createBleUsbPrinterGateway(std::unique_ptr<Spooler> spooler, SpoolerFollow follow)
{
    return std::make_unique<RealBleUsbPrinterGateway>(std::move(spooler), follow);
}
