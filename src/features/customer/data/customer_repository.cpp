#include "features/customer/data/customer_repository.h"

CustomerRepository::CustomerRepository(ApiClient& api, DatabaseHelper& database) : m_api(api), m_database(database)
{
}

QCoro::Task<> CustomerRepository::clearPhotoCache()
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto removing = db->remove(QStringLiteral("customer_photos"));
    co_await std::move(removing);
}
