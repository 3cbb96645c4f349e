#pragma once

#include "core/local_db/database_helper.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/api_client.h"
#include "core/time/clock.h"
#include "features/shop/domain/business_sector.h"
#include "features/shop/domain/shop.h"
#include "features/shop/domain/shop_category.h"
#include "features/shop/domain/suggested_product.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ConnectivityService;
class SessionStore;

// The one gateway to the organisation's shops: the local table "shops" first, the server behind it.
// Every write needs the server's answer at once, so each refuses to start offline.
class ShopRepository
{
public:
    ShopRepository(ApiClient& api, SessionStore& session, DatabaseHelper& database = DatabaseHelper::instance(),
        Clock& clock = Clock::system());
    ~ShopRepository();
    ShopRepository(const ShopRepository&) = delete;
    ShopRepository& operator=(const ShopRepository&) = delete;

    // The signed-in organisation's shops kept on this device, by name; empty without an organisation.
    QCoro::Task<QList<Shop>> localShops();
    // The organisation's shops from the server, stored over the local ones; the local list when offline
    // or signed out. A failed or malformed answer fails the call.
    QCoro::Task<QList<Shop>> refreshFromBackend();
    // In one batch: writes every received shop and removes the organisation's rows the server no longer lists.
    QCoro::Task<> applyRemoteShops(QString organizationId, QList<Shop> shops);
    // Empties "shops" for every organisation (sign-out).
    QCoro::Task<> clearLocalCache();

    QCoro::Task<Shop> createShop(QString organizationId, QString name, QString currency,
        std::optional<QString> timeZone = std::nullopt, std::optional<QString> businessSector = std::nullopt);
    QCoro::Task<Shop> renameShop(QString organizationId, QString shopId, QString name);
    QCoro::Task<Shop> closeShop(QString organizationId, QString shopId, std::optional<QString> reason = std::nullopt);
    QCoro::Task<Shop> reopenShop(QString organizationId, QString shopId);
    QCoro::Task<Shop> updateReceiptSettings(QString organizationId, QString shopId,
        std::optional<QString> registerNumber, std::optional<QString> openingHours,
        std::optional<QString> receiptFooterMessage, std::optional<QString> taxId);
    QCoro::Task<Shop> updateSaleWindows(
        QString organizationId, QString shopId, int saleCancellationWindowDays, int saleReturnWindowDays);
    // `contentType` is "image/jpeg", "image/png" or "image/webp"; the bytes are sent unchanged.
    QCoro::Task<Shop> uploadShopLogo(QString organizationId, QString shopId, QByteArray bytes, QString contentType);
    QCoro::Task<QByteArray> getShopLogo(QString organizationId, QString shopId);
    QCoro::Task<> renameOrganization(QString organizationId, QString name);

    // The shop's shelves from the server; the raw answer is kept as a snapshot for later offline reads.
    QCoro::Task<QList<ShopCategory>> listCategories(QString shopId);
    // The shelves of the last listing kept on this device; nothing when never listed or unreadable.
    QCoro::Task<std::optional<QList<ShopCategory>>> cachedCategories(QString shopId);
    QCoro::Task<ShopCategory> createCategory(QString shopId, QString name);
    QCoro::Task<ShopCategory> renameCategory(QString shopId, QString categoryId, QString name);
    QCoro::Task<> deleteCategory(QString shopId, QString categoryId);

    QCoro::Task<QList<BusinessSector>> fetchBusinessSectors();
    QCoro::Task<QList<SuggestedProduct>> fetchSuggestedProducts(QString sectorCode);

private:
    // Parses the server's shop, then writes it over its local row.
    QCoro::Task<Shop> cacheShop(QJsonValue answer);
    // Refuses offline with the action's words, then sends.
    QCoro::Task<ApiResponse> sendOnline(QString action, ApiRequest request);
    QCoro::Task<Shop> writeShop(QString action, ApiRequest request);

    ApiClient& m_api;
    SessionStore& m_session;
    DatabaseHelper& m_database;
    Clock& m_clock;
    std::unique_ptr<ConnectivityService> m_connectivity;
    EntitySnapshotCache m_snapshots;
};
