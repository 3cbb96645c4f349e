#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "features/catalog/domain/custom_unit.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;

// The organisation's own units of measure: listed through the snapshot cache, created online only.
class CustomUnitRepository
{
public:
    explicit CustomUnitRepository(ApiClient& api, EntitySnapshotCache cache = EntitySnapshotCache());
    ~CustomUnitRepository();
    CustomUnitRepository(const CustomUnitRepository&) = delete;
    CustomUnitRepository& operator=(const CustomUnitRepository&) = delete;

    // In the server's order; offline, the last list read on this device.
    QCoro::Task<QList<CustomUnit>> listCustomUnits(QString organizationId);
    // The unit as the server created it; the next listing asks the server again. Not registered here.
    QCoro::Task<CustomUnit> createCustomUnit(QString organizationId, QString name, bool decimalQuantity,
        bool requiresPackagingSize, std::optional<QString> packagingSizeLabel = std::nullopt,
        std::optional<QString> retailUnitLabel = std::nullopt);

    static QString cacheKey(const QString& organizationId);

private:
    ApiClient& m_api;
    EntitySnapshotCache m_cache;
    std::unique_ptr<ConnectivityService> m_connectivity;
};
