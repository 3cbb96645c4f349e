#pragma once

#include "core/local_db/entity_snapshot_cache.h"

#include <QCoroTask>

class ApiClient;

// A shop's invoice mentions and its signature and stamp pictures, kept in the snapshot cache for offline invoices.
class InvoiceSettingsRepository
{
public:
    explicit InvoiceSettingsRepository(
        ApiClient& api, DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());
    InvoiceSettingsRepository(const InvoiceSettingsRepository&) = delete;
    InvoiceSettingsRepository& operator=(const InvoiceSettingsRepository&) = delete;

    // Removes the pictures, then the settings, of every shop from `cache` (sign-out); a database failure
    // reaches the caller.
    static QCoro::Task<> oublierSurCeTelephone(EntitySnapshotCache cache);

private:
    ApiClient& m_api;
    EntitySnapshotCache m_snapshots;
};
