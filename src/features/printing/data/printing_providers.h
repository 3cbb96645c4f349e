#pragma once

#include "core/providers/provider_container.h"
#include "features/printing/data/printer_repository.h"

// The printer links of the platform; tests put fakes here.
extern const Provider<BleUsbPrinterGateway> bleUsbPrinterGatewayProvider;
extern const Provider<NetworkPrinterGateway> networkPrinterGatewayProvider;
extern const Provider<PrinterRepository> printerRepositoryProvider;
