#pragma once

#include "core/local_db/database_helper.h"
#include "core/sync/pending_operation.h"
#include "core/time/clock.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_part.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/domain/stock_batch.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class SessionStore;
class SyncQueueService;

// The outcome of a refresh: the shop's products as the local copy now gives them.
struct CatalogRefresh
{
    QList<Product> products;
    // Reading or storing the server's variants or batches failed; the products themselves were refreshed.
    bool variantsStale = false;
};

// The catalogue of every shop: a local copy in the device's tables, read again from the server when due,
// with the stock corrected at every read by the operations this device has not sent yet.
class CatalogRepository
{
public:
    static constexpr qint64 freshForMs = 120'000;

    explicit CatalogRepository(ApiClient& api, DatabaseHelper& database = DatabaseHelper::instance(),
        Clock& clock = Clock::system(), SessionStore* session = nullptr);
    ~CatalogRepository();
    CatalogRepository(const CatalogRepository&) = delete;
    CatalogRepository& operator=(const CatalogRepository&) = delete;

    // Reads the shop's catalogue from the server when online and due (or forced), one read per shop at a
    // time: a call during a read shares it, a forced one runs once more after it. Fails when the products
    // cannot be read; the local tables are then as they were.
    QCoro::Task<CatalogRefresh> refreshFromBackend(QString shopId, bool force = false);

    // The shop's products by name, active ones unless asked, matched by name or by the barcode of the
    // product, a variant or a part when a search is given.
    QCoro::Task<QList<Product>> localProducts(
        QString shopId, bool includeInactive = false, std::optional<QString> search = std::nullopt);
    // The active products added to a cart at least twice, most added first, at most eight.
    QCoro::Task<QList<Product>> frequentProducts(QString shopId);
    QCoro::Task<> recordProductAdded(QString shopId, QString productId);
    QCoro::Task<QList<ProductVariant>> localVariants(QString productId, bool onlyActive = true);
    QCoro::Task<QList<ProductVariant>> localVariantsOfShop(QString shopId);
    // Active and inactive, in their display order.
    QCoro::Task<QList<ProductPart>> localParts(QString productId);
    // The batches of a variant, or of the product itself without variant, first expired first.
    QCoro::Task<QList<StockBatch>> localBatches(QString productId, std::optional<QString> variantId);
    // The batches the server flagged as expired or expiring soon that still hold stock.
    QCoro::Task<QList<StockBatch>> localExpiringBatches(QString shopId);
    // The product's photo, from the device or else downloaded and kept; none when it cannot be had.
    QCoro::Task<std::optional<QByteArray>> productPhoto(QString productId, QString shopId);
    // The products that the shop's unsent sales, stock movements and receptions touch.
    QCoro::Task<QSet<QString>> produitsAvecGesteEnAttente(QString shopId);

    // Deletes every product photo kept on the device; a database failure reaches the caller.
    QCoro::Task<> clearPhotoCache();
    // Forgets when each shop's catalogue was last read, so that the next read of any shop goes to the server.
    void oublierLesRelectures();
    // Forgets one shop's last read (after a change to its variants, parts, batches or photos).
    void oublierLaRelecture(const QString& shopId);
    // Something changed stock or prices on the server: the next refresh of every shop reads it again.
    static void signalerUnChangementDuCatalogue(const Clock& clock = Clock::system());
    QCoro::Task<bool> enLigne();

    // The server's rows in place of the shop's local ones, each table in one transaction; rows that unsent
    // operations still stand for are kept.
    QCoro::Task<> applyRemoteProducts(QString shopId, QList<Product> products);
    QCoro::Task<> applyRemoteParts(QString shopId, QList<ProductPart> parts);
    QCoro::Task<> applyRemoteVariants(QString shopId, QList<ProductVariant> variants);
    QCoro::Task<> applyRemoteBatches(QString shopId, QList<StockBatch> batches);

private:
    struct Relecture;
    struct IdentifiantsEnAttente
    {
        QStringList variantes;
        QStringList lots;
    };

    bool estDue(const QString& shopId, bool force) const;
    QCoro::Task<CatalogRefresh> relire(QString shopId, bool force);
    QCoro::Task<IdentifiantsEnAttente> identifiantsEnAttente(QString shopId);
    QCoro::Task<> remplacer(QString table, QString shopId, QStringList gardes, QList<QVariantMap> rows);
    QCoro::Task<> remettreLesGestesEnAttente(QString shopId);
    QCoro::Task<QList<Product>> completer(QString shopId, QList<Product> products);
    QCoro::Task<QList<Product>> avecStockEnAttente(QString shopId, QList<Product> products);
    QCoro::Task<QList<ProductVariant>> declinaisonsApresLesVentesEnAttente(QList<ProductVariant> variants);
    QCoro::Task<QList<StockBatch>> lotsApresLesVentesEnAttente(QList<StockBatch> batches);
    QCoro::Task<QList<PendingOperation>> ventesEnAttente();
    QCoro::Task<QList<StockBatch>> lots(QString where, QVariantList arguments, QString orderBy = QString());
    QCoro::Task<> cachePhoto(QString productId, QString shopId, QByteArray bytes);

    ApiClient& m_api;
    DatabaseHelper& m_database;
    Clock& m_clock;
    std::unique_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<SyncQueueService> m_queue;
    // When the last complete refresh of each shop began.
    QHash<QString, QDateTime> m_derniereLecture;
    QHash<QString, std::shared_ptr<Relecture>> m_relecturesEnCours;
};

// A date as year-month-day, as the catalogue's writes send expiry dates.
QString isoDate(const QDateTime& date);
