#pragma once

#include "core/local_db/database_helper.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

class ApiClient;

// The catalogue of every shop: a local copy in the device's tables, read again from the server when due.
class CatalogRepository
{
public:
    explicit CatalogRepository(ApiClient& api, DatabaseHelper& database = DatabaseHelper::instance());
    CatalogRepository(const CatalogRepository&) = delete;
    CatalogRepository& operator=(const CatalogRepository&) = delete;

    // Deletes every product photo kept on the device; a database failure reaches the caller.
    QCoro::Task<> clearPhotoCache();
    // Forgets when each shop's catalogue was last read, so that the next read of any shop goes to the server.
    void oublierLesRelectures();

private:
    ApiClient& m_api;
    DatabaseHelper& m_database;
    // When the last complete refresh of each shop began.
    QHash<QString, QDateTime> m_derniereLecture;
};
