#pragma once

#include "core/local_db/database_helper.h"

#include <QCoroTask>

class ApiClient;

// The customers of every shop the device has opened, and their photos.
class CustomerRepository
{
public:
    explicit CustomerRepository(ApiClient& api, DatabaseHelper& database = DatabaseHelper::instance());
    CustomerRepository(const CustomerRepository&) = delete;
    CustomerRepository& operator=(const CustomerRepository&) = delete;

    // Deletes every customer photo kept on the device; a database failure reaches the caller.
    QCoro::Task<> clearPhotoCache();

private:
    ApiClient& m_api;
    DatabaseHelper& m_database;
};
