#include "features/invoice/data/invoice_settings_repository.h"

InvoiceSettingsRepository::InvoiceSettingsRepository(ApiClient& api, DatabaseHelper& database, Clock& clock)
    : m_api(api), m_snapshots(database, clock)
{
}

QCoro::Task<> InvoiceSettingsRepository::oublierSurCeTelephone(EntitySnapshotCache cache)
{
    auto pictures = cache.removeByPrefix(QStringLiteral("invoice_image:"));
    co_await std::move(pictures);
    auto settings = cache.removeByPrefix(QStringLiteral("invoice_settings:"));
    co_await std::move(settings);
}
