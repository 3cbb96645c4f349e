/*
 * Wires the printer repository to its two platform links through the provider container, so
 * replacing a link provider also changes what the repository uses.
 */
#include "features/printing/data/printing_providers.h"

#include "core/providers/core_providers.h"

const Provider<BleUsbPrinterGateway> bleUsbPrinterGatewayProvider(
    "bleUsbPrinterGatewayProvider", [](ProviderContainer&) { return createBleUsbPrinterGateway(); });

const Provider<NetworkPrinterGateway> networkPrinterGatewayProvider(
    "networkPrinterGatewayProvider", [](ProviderContainer&) { return createNetworkPrinterGateway(); });

const Provider<PrinterRepository> printerRepositoryProvider("printerRepositoryProvider", [](ProviderContainer& c) {
    // The repository holds the links by reference, so both must outlive it. The clock comes from
    // the container, the database from the shared instance.
    return std::make_unique<PrinterRepository>(c.read(bleUsbPrinterGatewayProvider),
        c.read(networkPrinterGatewayProvider), DatabaseHelper::instance(), clockOf(c));
});
