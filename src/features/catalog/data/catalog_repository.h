#pragma once

#include "core/async/passe_unique.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/kept_photos.h"
#include "core/sync/pending_operation.h"
#include "core/time/clock.h"
#include "features/catalog/data/catalog_freshness.h"
#include "features/catalog/domain/catalogue_payloads.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_part.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/domain/produits_trouves.h"
#include "features/catalog/domain/stock_batch.h"
#include "platform/errors/app_errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class CopieDesProduits;
class CopiesDesProduits;
class SessionStore;
class SyncQueueService;

// The outcome of a refresh: the shop's products as the local copy now gives them.
struct CatalogRefresh
{
    ProductList products;
    // Reading or storing the server's variants or batches failed; the products themselves were refreshed.
    bool variantsStale = false;
};

// The shop's active products as `localProducts` gives them, with the copy they were taken from: its folded texts
// search them in memory (`CopieDesProduits::chercherParmiLesActifs`).
struct ProduitsCherchables
{
    ProductList produits;
    std::shared_ptr<const CopieDesProduits> copie;
};

// A product saved on this device that has not arrived on the server yet.
class CreationNonArrivee : public AppError
{
public:
    CreationNonArrivee();
};

// The catalogue of every shop: a local copy in the device's tables, read again from the server when due,
// with the stock corrected at every read by the operations this device has not sent yet.
class CatalogRepository
{
public:
    static constexpr qint64 freshForMs = CatalogFreshness::freshForMs;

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
    // The same products without copying them: the search as the user types.
    QCoro::Task<ProduitsTrouves> findLocalProducts(QString shopId, bool includeInactive, QString search);
    // The active products with the copy that searches them: the counter's own search as the user types.
    QCoro::Task<ProduitsCherchables> localProductsToSearch(QString shopId);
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

    // --- Offline creations and their sending ---

    static const QString productCreated;
    static const QString partsDeclared;
    static const QString batchTrackingEnabled;
    static const QString batchReceived;
    static const QString variantsDeclared;
    static const QString variantAdded;
    // The six operation types that only the catalogue's own pass sends.
    static const QStringList& operationTypes();
    static constexpr int bulkSlice = 100;

    // Writes the product on the device with its queued creation, starts a sending pass and returns at once.
    // `form` holds the product form's fields; its id, initial stock and numbers are set here.
    QCoro::Task<Product> addProduct(
        QString shopId, ProductCreatedPayload form, double initialStock, QStringList serialNumbers = {});
    // The catalogue's sending pass: the one under way, or a new one. Does nothing offline.
    QCoro::Task<> flushCreations();
    // Completes once the product is on the server (at most three passes); else throws CreationNonArrivee.
    QCoro::Task<> attendreLaCreation(QString productId);

    // --- Stock gestures: sent at once when nothing of the product waits before them, else queued ---

    QCoro::Task<Product> enableBatchTracking(QString productId, QString shopId);
    QCoro::Task<StockBatch> receiveBatch(QString productId, QString shopId, double quantity,
        std::optional<QString> variantId = std::nullopt, std::optional<QDateTime> expiryDate = std::nullopt,
        std::optional<double> unitCost = std::nullopt);
    QCoro::Task<QList<ProductVariant>> enableVariants(QString productId, QString shopId, QString axis1Label,
        std::optional<QString> axis2Label, QList<QJsonObject> variants);
    QCoro::Task<ProductVariant> addVariant(QString productId, QString shopId, QJsonObject variant);
    // Always recorded on the device and queued.
    QCoro::Task<QList<ProductPart>> declareParts(QString productId, QString shopId, QList<QJsonObject> parts);

    // --- Changes that need the network ---

    // Sends the product form's fields of `form`.
    QCoro::Task<Product> updateProduct(QString productId, QString shopId, ProductCreatedPayload form);
    // Refused while an unsent operation or a cart put aside names the product.
    QCoro::Task<> deleteProduct(QString productId, QString shopId);
    QCoro::Task<Product> deactivateProduct(QString productId, QString shopId);
    QCoro::Task<Product> reactivateProduct(QString productId, QString shopId);
    QCoro::Task<Product> uploadProductPhoto(
        QByteArray bytes, QString mediaType, QString fileName, QString productId, QString shopId);
    QCoro::Task<ProductVariant> updateVariant(QString axis1Value, std::optional<QString> axis2Value, QString productId,
        std::optional<double> salePrice, QString shopId, QString variantId,
        std::optional<QString> barcode = std::nullopt);
    QCoro::Task<ProductVariant> setVariantActive(bool active, QString productId, QString shopId, QString variantId);
    QCoro::Task<> adjustVariantStock(
        QString note, QString productId, QString shopId, QString variantId, double countedQuantity);
    QCoro::Task<ProductPart> updatePart(std::optional<QString> barcode, QString name, QString partId, QString productId,
        QString shopId, double quantityPerUnit, double salePrice);
    QCoro::Task<ProductPart> setPartActive(bool active, QString partId, QString productId, QString shopId);
    QCoro::Task<> adjustPartStock(QString partId, QString productId, QString shopId, double countedQuantity,
        std::optional<QString> note = std::nullopt);
    QCoro::Task<StockBatch> changeBatchExpiryDate(
        QString batchId, std::optional<QDateTime> expiryDate, QString productId, QString shopId);

private:
    using ResultatsGroupes = QHash<QString, QJsonObject>;

    QCoro::Task<> passeDEnvoi();
    void lancerLEnvoi();
    QCoro::Task<> envoyer(PendingOperation operation, std::shared_ptr<const ResultatsGroupes> resultats);
    QCoro::Task<ResultatsGroupes> _envoyerLesCreationsGroupees();
    QCoro::Task<> _appliquerLeResultatGroupe(PendingOperation operation, QJsonObject resultat);
    QCoro::Task<> sendCreationToBackend(PendingOperation operation);
    QCoro::Task<> sendPartsToBackend(PendingOperation operation);
    QCoro::Task<> sendBatchTrackingToBackend(PendingOperation operation);
    QCoro::Task<> sendBatchReceivedToBackend(PendingOperation operation);
    QCoro::Task<> sendVariantsDeclaredToBackend(PendingOperation operation);
    QCoro::Task<> sendVariantAddedToBackend(PendingOperation operation);
    // Given the creation it answers, what was queued or kept under the device's id follows the product.
    QCoro::Task<> ecrireLeProduitDuServeur(Product product, std::optional<PendingOperation> creation = std::nullopt);
    // After a 2xx: the server's product kept, or the device's one marked accepted when the answer is unreadable.
    QCoro::Task<> garderLeProduitCree(PendingOperation operation, QJsonValue produit);
    QCoro::Task<> _enregistrerLesDeclinaisons(QString shopId, QJsonArray variants);
    QCoro::Task<> _savePartsLocally(QString shopId, QString productId, QList<ProductPart> parts);
    QCoro::Task<bool> _gestesDeStockPartis(QString shopId, QString productId);
    static bool _peutSeSaisirHorsLigne(const std::exception_ptr& error);
    QCoro::Task<Product> _produitLocal(QString productId);
    QCoro::Task<bool> _creationEnAttente(QString productId);
    // The frame of a stock gesture: the direct request when the rule allows it, else (or after a failure that
    // allows it) the offline recording, under the author of the gesture.
    template <typename T>
    QCoro::Task<T> gesteDeStock(QString shopId, QString productId, std::function<QCoro::Task<T>()> direct,
        std::function<QCoro::Task<T>(GestureAuthor)> horsLigne);
    // Offline check, then (for a product) the wait for its creation.
    QCoro::Task<> avantUnChangement(
        std::optional<QString> action, QString messageHorsLigne, std::optional<QString> productId);
    QCoro::Task<Product> changerLeProduit(
        QString action, QString productId, QString method, QString path, std::optional<QJsonValue> body);
    QCoro::Task<> supprimerLocalement(QString productId);
    QCoro::Task<ProductPart> _savePartRow(QString shopId, QString productId, QJsonValue answer);
    struct IdentifiantsEnAttente
    {
        QStringList variantes;
        QStringList lots;
    };

    QCoro::Task<CatalogRefresh> relire(QString shopId, bool force);
    QCoro::Task<IdentifiantsEnAttente> identifiantsEnAttente(QString shopId);
    // The rows that `lignes` gives (made on the database's worker, so a failure there replaces nothing) in
    // place of the shop's rows of the table, but those of `gardes`.
    QCoro::Task<> remplacer(
        QString table, QString shopId, QStringList gardes, std::function<QList<QVariantMap>()> lignes);
    QCoro::Task<> remplacerLesDeclinaisons(QString shopId, std::function<QList<ProductVariant>()> declinaisons);
    QCoro::Task<> remplacerLesLots(QString shopId, std::function<QList<StockBatch>()> lots);
    // The server's variants and batches stored; false when either could not be read or stored.
    QCoro::Task<bool> appliquerDeclinaisonsEtLots(QString shopId, std::exception_ptr echecDeclinaisons,
        QJsonValue declinaisons, std::exception_ptr echecLots, QJsonValue lots);
    QCoro::Task<> remettreLesGestesEnAttente(QString shopId);
    QCoro::Task<QList<Product>> completer(QString shopId, QList<Product> products);
    QCoro::Task<QList<Product>> avecStockEnAttente(QString shopId, QList<Product> products);
    QCoro::Task<QList<ProductVariant>> declinaisonsApresLesVentesEnAttente(QList<ProductVariant> variants);
    QCoro::Task<QList<StockBatch>> lotsApresLesVentesEnAttente(QList<StockBatch> batches);
    QCoro::Task<QList<PendingOperation>> stockGesturesWaiting();
    QCoro::Task<QList<StockBatch>> lots(QString where, QVariantList arguments, QString orderBy = QString());

    ApiClient& m_api;
    DatabaseHelper& m_database;
    Clock& m_clock;
    std::unique_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<SyncQueueService> m_queue;
    CatalogFreshness m_freshness;
    // The refreshes, one per shop; a map, whose elements stay where they are while their passes run.
    std::map<QString, PasseUnique> m_relectures;
    PasseUnique m_passe;
    // The shops' products as last read, searched in memory; shared with the jobs that run on the worker.
    std::shared_ptr<CopiesDesProduits> m_copies;
    // The active variants of the last shop read and how many variant rows had been written then; used on the
    // database's worker only.
    struct LastShopVariants
    {
        QString shopId;
        std::optional<quint64> writes;
        QList<ProductVariant> variants;
    };
    std::shared_ptr<LastShopVariants> m_lastShopVariants = std::make_shared<LastShopVariants>();
    // Off for the rest of the run once the bulk endpoint is missing (404 or 405).
    bool m_envoiGroupeAutorise = true;
    KeptPhotos m_photos;
};

// The text to show when an action on a product failed.
QString messageActionProduit(const std::exception_ptr& error, const QString& fallback);

// A date as year-month-day, as the catalogue's writes send expiry dates.
QString isoDate(const QDateTime& date);
std::optional<QString> isoDate(const std::optional<QDateTime>& date);
