/*
 * Keeps this device's one receipt printer and its ticket settings in the local database, and
 * carries finished bytes to that printer. The settings are single preferences, while the printer
 * is one database row that PrinterDevice turns to and from column values through a shared column
 * list. A print first reads that row, then takes one of two paths: one step for a network printer,
 * or connect and then send for Bluetooth and USB. Each link step runs under a time-out that turns
 * lateness and exceptions into a failed outcome.
 */
#include "features/printing/data/printer_repository.h"

#include "core/local_db/local_database.h"
#include "core/local_db/local_time_text.h"
#include "core/time/bounded_wait.h"
#include "core/validation/champs_declares.h"
#include "platform/errors/app_errors.h"

namespace {

const QString table = QStringLiteral("printer_settings");
// Saving, reading and forgetting all use this one id, so a newly chosen printer takes the place of
// the former one.
const QString currentId = QStringLiteral("current");
// These keys name values already stored on devices: renaming one makes its saved setting
// unreadable.
const QString paperKey = QStringLiteral("printer.paper_mm");
const QString drawerKey = QStringLiteral("printer.open_drawer");
const QString accentsKey = QStringLiteral("printer.accents");

// These words are stored in the connection_type column and must stay equal to the ones
// printerColumns() compares when it reads a row back.
const char* typeName(PrinterConnectionType type)
{
    switch (type) {
    case PrinterConnectionType::usb:
        return "usb";
    case PrinterConnectionType::network:
        return "network";
    case PrinterConnectionType::ble:
        break;
    }
    return "ble";
}

// The columns of the device's printer, one row; a connection type that is none of the three names is refused.
const QList<champs_declares::Champ<PrinterDevice>>& printerColumns()
{
    using namespace champs_declares;
    using R = PrinterDevice;
    // Built once, at the first call. The four functions of the first entry read JSON, read a row,
    // write a row and write JSON; the two JSON ones are empty because the connection type is only
    // kept in the database.
    static const QList<Champ<R>> columns {
        { [](R&, const QJsonObject&) {},
            [](R& r, const QVariantMap& row) {
                // A missing or null column reads as an empty text, matches no name and throws too,
                // so a damaged row never passes for a Bluetooth printer.
                const QString type = row.value(QStringLiteral("connection_type")).toString();
                if (type == QLatin1String("ble"))
                    r.connectionType = PrinterConnectionType::ble;
                else if (type == QLatin1String("usb"))
                    r.connectionType = PrinterConnectionType::usb;
                else if (type == QLatin1String("network"))
                    r.connectionType = PrinterConnectionType::network;
                else
                    throw StateError(QStringLiteral("Type d'imprimante inconnu : ") + type);
            },
            [](const R& r, QVariantMap& row) {
                row.insert(QStringLiteral("connection_type"), QString::fromLatin1(typeName(r.connectionType)));
            },
            [](const R&, QJsonObject&) {} },
        texteOptionnel("name", "name", &R::name), texteOptionnel("address", "address", &R::address),
        texteOptionnel("vendorId", "vendor_id", &R::vendorId), texteOptionnel("productId", "product_id", &R::productId),
        texteOptionnel("ip", "ip", &R::ip), entierOptionnel("port", "port", &R::port)
    };
    return columns;
}

} // namespace

QVariantMap PrinterDevice::toRow(const QDateTime& savedAt) const
{
    // The column list leaves out id and saved_at because they are not fields of the device; they
    // are added here and fromRow does not read them.
    QVariantMap row = champs_declares::versLigne(*this, printerColumns());
    row.insert(QStringLiteral("id"), currentId);
    row.insert(QStringLiteral("saved_at"), localIsoText(savedAt));
    return row;
}

PrinterDevice PrinterDevice::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, printerColumns());
}

QString PrinterDevice::typeWord() const
{
    switch (connectionType) {
    case PrinterConnectionType::network:
        return QStringLiteral("Réseau");
    case PrinterConnectionType::usb:
        return QStringLiteral("USB");
    case PrinterConnectionType::ble:
        break;
    }
    return QStringLiteral("Bluetooth");
}

// A sent result also ends at the fallback, so check sent() before showing this text.
QString PrintResult::failureMessage(const QString& fallback) const
{
    switch (outcome) {
    case PrintOutcome::paperOut:
        return QStringLiteral("L'imprimante n'a plus de papier. Remettez un rouleau, puis réessayez.");
    case PrintOutcome::coverOpen:
        return QStringLiteral("Le capot de l'imprimante est ouvert. Fermez-le, puis réessayez.");
    case PrintOutcome::printerError:
        return QStringLiteral("L'imprimante signale une erreur. Éteignez-la et rallumez-la, puis réessayez.");
    case PrintOutcome::stopped:
        return QStringLiteral("L'imprimante est arrêtée ou débranchée. Vérifiez-la, puis réessayez.");
    case PrintOutcome::sent:
    case PrintOutcome::failed:
        break;
    }
    return fallback;
}

PrinterRepository::PrinterRepository(BleUsbPrinterGateway& bleUsb, NetworkPrinterGateway& network,
    DatabaseHelper& database, Clock& clock, QObject* parent)
    : QObject(parent),
      m_bleUsb(bleUsb),
      m_network(network),
      m_database(database),
      m_clock(clock),
      m_preferences(database)
{
    // Signal to signal: each list is passed on as it comes and the repository keeps no copy.
    connect(&m_bleUsb, &BleUsbPrinterGateway::devicesChanged, this, &PrinterRepository::discoveredPrinters);
}

QCoro::Task<TicketSettings> PrinterRepository::ticketSettings()
{
    TicketSettings settings;
    // The fields are set after all three reads, and one failure gives up the lot: with 58 stored
    // and the accents unreadable, the result is still 80 mm.
    try {
        auto readingPaper = m_preferences.readInt(paperKey, 80);
        const int paper = co_await std::move(readingPaper);
        auto readingDrawer = m_preferences.readInt(drawerKey, 0);
        const int drawer = co_await std::move(readingDrawer);
        auto readingAccents = m_preferences.readInt(accentsKey, 0);
        const int accents = co_await std::move(readingAccents);
        // Stored numbers are narrowed to what the ticket code handles: 72 gives 80, and a flag of
        // 2 counts as off.
        settings.paperMm = paper == 58 ? 58 : 80;
        settings.openDrawer = drawer == 1;
        settings.accents = accents == 1;
    } catch (...) {
        settings = TicketSettings();
    }
    co_return settings;
}

QCoro::Task<> PrinterRepository::savePaperWidth(int paperMm)
{
    // The same narrowing as on reading, so this method stores nothing but 58 or 80.
    return m_preferences.writeInt(paperKey, paperMm == 58 ? 58 : 80);
}

QCoro::Task<> PrinterRepository::saveOpenDrawer(bool open)
{
    return m_preferences.writeInt(drawerKey, open ? 1 : 0);
}

QCoro::Task<> PrinterRepository::saveAccents(bool accents)
{
    return m_preferences.writeInt(accentsKey, accents ? 1 : 0);
}

// Gives nothing when no printer was chosen. Database errors and the StateError of fromRow pass
// through to the caller, and so through printBytes as well.
QCoro::Task<std::optional<PrinterDevice>> PrinterRepository::rememberedPrinter()
{
    LocalDatabase* db = co_await m_database.database();
    QueryOptions options;
    options.where = QStringLiteral("id = ?");
    options.whereArgs = { currentId };
    const SqlRows rows = co_await db->query(table, options);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return PrinterDevice::fromRow(rows.first());
}

// The device is taken by value so that it lives in the coroutine's own frame while the database is
// awaited.
QCoro::Task<> PrinterRepository::savePrinter(PrinterDevice device)
{
    LocalDatabase* db = co_await m_database.database();
    const QVariantMap row = device.toRow(m_clock.now().toLocalTime());
    co_await db->insert(table, row, ConflictRule::Replace);
}

QCoro::Task<> PrinterRepository::rememberBleOrUsbPrinter(ScannedPrinter printer)
{
    // Starting from an empty device keeps the ip and port of a former network printer out of the
    // new row.
    PrinterDevice device;
    device.connectionType
        = printer.connectionType == ScannedPrinter::Type::usb ? PrinterConnectionType::usb : PrinterConnectionType::ble;
    device.name = printer.name;
    device.address = printer.address;
    device.vendorId = printer.vendorId;
    device.productId = printer.productId;
    return savePrinter(device);
}

// The address is stored as given, without trying the connection; printBytes is where an empty ip
// ends in a failed result.
QCoro::Task<> PrinterRepository::rememberNetworkPrinter(QString ip, int port)
{
    PrinterDevice device;
    device.connectionType = PrinterConnectionType::network;
    device.ip = ip;
    device.port = port;
    return savePrinter(device);
}

QCoro::Task<> PrinterRepository::forgetPrinter()
{
    LocalDatabase* db = co_await m_database.database();
    const QVariantList key { currentId };
    co_await db->remove(table, QStringLiteral("id = ?"), key);
}

// The task carries no list: found printers arrive through discoveredPrinters.
QCoro::Task<> PrinterRepository::startScan()
{
    return m_bleUsb.scan();
}

void PrinterRepository::stopScan()
{
    m_bleUsb.stopScan();
}

// Gives the step's own outcome if it ends within printTimeoutMs, and failed if it is late or
// throws. Callers therefore need no try block around a link step.
QCoro::Task<PrintOutcome> PrinterRepository::withinTimeout(QCoro::Task<PrintOutcome> step)
{
    // Shared between this frame and the worker, so a step that ends after the wait was given up
    // still has somewhere valid to write.
    auto answer = std::make_shared<PrintOutcome>(PrintOutcome::failed);
    // Step and answer are parameters, not captures: a coroutine copies its parameters into its
    // frame, whereas captures die with the lambda object.
    auto work = [](QCoro::Task<PrintOutcome> step, std::shared_ptr<PrintOutcome> answer) -> QCoro::Task<> {
        *answer = co_await std::move(step);
    };
    try {
        auto waiting = waitAtMost(work(std::move(step), answer), printTimeoutMs, m_clock);
        const bool inTime = co_await std::move(waiting);
        co_return inTime ? *answer : PrintOutcome::failed;
    } catch (...) {
        co_return PrintOutcome::failed;
    }
}

// Reads the remembered printer anew for each print, so a change of printer counts from the next
// ticket. With no printer, or a network one lacking its ip or port, it returns the default failed
// result without touching a link.
QCoro::Task<PrintResult> PrinterRepository::printBytes(QByteArray bytes)
{
    auto reading = rememberedPrinter();
    const std::optional<PrinterDevice> printer = co_await std::move(reading);
    if (!printer)
        co_return PrintResult {};
    if (printer->connectionType == PrinterConnectionType::network) {
        if (!printer->ip || printer->ip->isEmpty() || !printer->port)
            co_return PrintResult {};
        co_return PrintResult { co_await withinTimeout(m_network.printTicket(*printer->ip, *printer->port, bytes)) };
    }
    // The link takes a ScannedPrinter, so the saved fields are copied back into one, the reverse
    // of rememberBleOrUsbPrinter.
    ScannedPrinter target;
    target.connectionType
        = printer->connectionType == PrinterConnectionType::usb ? ScannedPrinter::Type::usb : ScannedPrinter::Type::ble;
    target.name = printer->name;
    target.address = printer->address;
    target.vendorId = printer->vendorId;
    target.productId = printer->productId;
    // A link that refuses or fails the connection cannot have printed.
    auto connecting = [](QCoro::Task<bool> linking) -> QCoro::Task<PrintOutcome> {
        // Turns the yes or no of the link into an outcome so that withinTimeout can serve both
        // steps; sent means no more than connected here.
        co_return co_await std::move(linking) ? PrintOutcome::sent : PrintOutcome::failed;
    };
    // Connecting and printing each have their own 12000 ms, so a slow printer can hold the caller
    // for about 24 seconds.
    auto linking = withinTimeout(connecting(m_bleUsb.connect(target)));
    if (co_await std::move(linking) != PrintOutcome::sent)
        co_return PrintResult {};
    co_return PrintResult { co_await withinTimeout(m_bleUsb.printData(target, bytes)) };
}

// Does not look at TicketSettings::openDrawer: whether the drawer should open is the caller's
// decision.
QCoro::Task<PrintResult> PrinterRepository::openDrawer()
{
    return printBytes(drawerPulse);
}

#include "moc_printer_repository.cpp"
