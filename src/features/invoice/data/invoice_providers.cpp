/*
 * Creates the invoice settings repository on demand from the container's API client and clock,
 * together with the single shared database helper.
 */
#include "features/invoice/data/invoice_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"

const Provider<InvoiceSettingsRepository> invoiceSettingsRepositoryProvider(
    "invoiceSettingsRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<InvoiceSettingsRepository>(
            c.read(apiClientProvider), DatabaseHelper::instance(), clockOf(c));
    });
