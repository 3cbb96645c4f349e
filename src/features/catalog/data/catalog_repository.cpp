#include "features/catalog/data/catalog_repository.h"

CatalogRepository::CatalogRepository(ApiClient& api, DatabaseHelper& database) : m_api(api), m_database(database)
{
}

QCoro::Task<> CatalogRepository::clearPhotoCache()
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto removing = db->remove(QStringLiteral("product_photos"));
    co_await std::move(removing);
}

void CatalogRepository::oublierLesRelectures()
{
    m_derniereLecture.clear();
}
