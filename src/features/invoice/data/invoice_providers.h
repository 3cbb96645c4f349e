/*
 * Declares the provider that gives access to the invoice settings repository.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/invoice/data/invoice_settings_repository.h"

extern const Provider<InvoiceSettingsRepository> invoiceSettingsRepositoryProvider;
