// The catalogue's offline road: products created on the device, stock gestures recorded without the
// network, and the pass that sends them.
#include "features/catalog/data/catalog_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/http_error.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/network_failure.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/reponse_acceptee.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_repository_detail.h"
#include "features/catalog/domain/catalogue_payloads.h"

#include <QCoroFuture>
#include <QDebug>
#include <QPromise>
#include <QUuid>
#include <algorithm>
#include <cmath>

using namespace catalog_detail;

// Records new products and stock gestures in the local tables and the sync queue, then sends the
// queue in passes. Stock gestures try the server first through gesteDeStock and are queued when it
// cannot be reached or earlier work is still waiting; new products and declared parts go through
// the queue even online. A pass offers due creations in bulk, then hands queued operations to
// envoyer, which holds a gesture back while its product is pending. The methods share the
// pending_sync flag: addProduct sets it to 1 and keeping the server's answer to the creation sets
// it to 0.
const QString CatalogRepository::productCreated = productCreatedPayload.operationType();
const QString CatalogRepository::partsDeclared = partsDeclaredPayload.operationType();
const QString CatalogRepository::batchTrackingEnabled = batchTrackingEnabledPayload.operationType();
const QString CatalogRepository::batchReceived = batchReceivedPayload.operationType();
const QString CatalogRepository::variantsDeclared = variantsDeclaredPayload.operationType();
const QString CatalogRepository::variantAdded = variantAddedPayload.operationType();

namespace {

QString nouvelIdentifiant()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The object with an "id", made on the device when it has none.
QJsonObject avecIdentifiant(QJsonObject objet)
{
    // A string id that is already there is kept. A missing id, or one of another JSON type such as
    // a number, is replaced by a new one.
    if (!objet.value(QStringLiteral("id")).isString())
        objet.insert(QStringLiteral("id"), nouvelIdentifiant());
    return objet;
}

// Blank text counts as no text: " A1 " gives "A1", while "   ", a number or a missing key gives
// nothing.
std::optional<QString> texteRogne(const QJsonValue& valeur)
{
    const QString texte = valeur.isString() ? valeur.toString().trimmed() : QString();
    return texte.isEmpty() ? std::nullopt : std::optional<QString>(texte);
}

// A missing key reads as undefined and an explicit null as null; both count as absent. Zero and
// the empty string count as present.
bool presente(const QJsonValue& valeur)
{
    return !valeur.isUndefined() && !valeur.isNull();
}

// A variant declared on the device, as the counter reads it until the server's comes back.
ProductVariant _declinaisonLocale(const QJsonObject& objet, const Product& produit)
{
    ProductVariant v;
    v.id = objet.value(QStringLiteral("id")).toString();
    v.productId = produit.id;
    v.axis1Value = objet.value(QStringLiteral("axis1Value")).toString().trimmed();
    v.axis2Value = texteRogne(objet.value(QStringLiteral("axis2Value")));
    const QJsonValue prix = objet.value(QStringLiteral("salePrice"));
    // A price of 0 is still the variant's own price. Only a missing or null price falls back to
    // the product's: with a product at 5000, no salePrice gives 5000 and hasOwnPrice false.
    v.hasOwnPrice = presente(prix);
    v.salePrice = v.hasOwnPrice ? prix.toDouble() : produit.salePrice;
    v.currency = produit.currency;
    v.barcode = texteRogne(objet.value(QStringLiteral("barcode")));
    const QJsonValue stock = objet.value(QStringLiteral("initialStock"));
    v.currentStock = presente(stock) ? stock.toDouble() : 0;
    v.active = true;
    return v;
}

// Builds the local part from the same object that will be queued. It throws on a missing price, so
// callers should run it before writing anything.
ProductPart morceauLocal(const QJsonObject& objet, const QString& productId)
{
    const QJsonValue prix = objet.value(QStringLiteral("salePrice"));
    // The price must be a JSON number: 500 passes, while the string "500", null or a missing key
    // is refused.
    if (!prix.isDouble())
        throw ArgumentError(QStringLiteral("Chaque morceau doit avoir un prix de vente."));
    ProductPart part;
    part.id = objet.value(QStringLiteral("id")).toString();
    part.productId = productId;
    part.name = objet.value(QStringLiteral("name")).toString();
    part.salePrice = prix.toDouble();
    // The defaults apply when the value is missing or not a number: one unit of quantity here, and
    // no stock below.
    part.quantityPerUnit = objet.value(QStringLiteral("quantityPerUnit")).toDouble(1);
    const QJsonValue code = objet.value(QStringLiteral("barcode"));
    if (code.isString())
        part.barcode = code.toString();
    part.currentStock = objet.value(QStringLiteral("initialStock")).toDouble(0);
    part.active = true;
    return part;
}

// The product marked composed and each part written under it, whatever product the part names.
void ecrireLesMorceaux(
    SqlExecutor& sql, const QString& shopId, const QString& productId, const QList<ProductPart>& parts)
{
    // An update, so a product that is not in the local table is left absent and no error comes
    // from it; the parts are still written.
    sql.update(kProducts, { { QStringLiteral("composed"), 1 } }, QStringLiteral("id = ?"), { productId });
    // The loop takes a copy of each part, so setting the product id does not touch the caller's
    // list.
    for (ProductPart part : parts) {
        part.productId = productId;
        sql.insert(kParts, part.toRow(shopId), ConflictRule::Replace);
    }
}

// How the log names an operation whose answer could not be kept.
QString nomDansLeJournal(const PendingOperation& operation)
{
    return QStringLiteral("Catalogue (") + operation.operationType + QLatin1Char(')');
}

// A pass started without waiting: its failure is logged rather than lost.
QCoro::Task<> sansAttendre(QCoro::Task<> pass)
{
    try {
        // The task is awaited inside this coroutine's own frame, so an exception from the pass
        // ends in the handler below and does not reach whoever started it.
        co_await std::move(pass);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Envoi du catalogue interrompu : ")
                + describeSyncFailure(std::current_exception());
    }
}

} // namespace

CreationNonArrivee::CreationNonArrivee()
    : AppError(
        QStringLiteral("Le produit est enregistré sur ce téléphone, mais il n'est pas encore arrivé sur le serveur."))
{
}

// The types a pass is allowed to send. A new type needs an entry here to be flushed, and one in
// envoyer to have a sender; with the first alone, envoyer throws for it.
const QStringList& CatalogRepository::operationTypes()
{
    static const QStringList types { productCreated, partsDeclared, batchTrackingEnabled, batchReceived,
        variantsDeclared, variantAdded };
    return types;
}

// Writes the product locally and queues its creation, online or not, then starts a pass and
// returns without waiting for it. The caller gets a product under an id made on the device, which
// the server's answer may later replace.
QCoro::Task<Product> CatalogRepository::addProduct(
    QString shopId, ProductCreatedPayload payload, double initialStock, QStringList serialNumbers)
{
    // The same id goes into the payload and the local row, which is how the answer to the queued
    // creation finds the row again.
    const QString id = nouvelIdentifiant();
    payload.id = id;
    payload.initialStock = initialStock;
    payload.serialNumbers = serialNumbers;

    LocalDatabase* db = co_await m_database.database();
    auto readingShop
        = db->rawQuery(QStringLiteral("SELECT currency FROM shops WHERE id = ? LIMIT 1"), QVariantList { shopId });
    const SqlRows shops = co_await std::move(readingShop);
    // A shop that is not stored here, or one without a currency, gives an empty text, which
    // becomes XAF below.
    const QString currency = shops.isEmpty() ? QString() : shops.first().value(QStringLiteral("currency")).toString();

    Product product;
    product.id = id;
    product.shopId = shopId;
    product.name = payload.name;
    product.salePrice = payload.salePrice;
    product.purchasePrice = payload.purchasePrice;
    product.currency = currency.isEmpty() ? QStringLiteral("XAF") : currency;
    product.currentStock = initialStock;
    product.minStock = payload.minStock;
    product.category = payload.category;
    product.barcode = payload.barcode;
    if (payload.expiryDate)
        product.expiryDate = QDateTime(QDate::fromString(*payload.expiryDate, Qt::ISODate), QTime(0, 0));
    // The fields below are copied from the payload one at a time. One added to the payload has to
    // be copied here as well, or the product shows without it until the server's version replaces
    // the row.
    product.unitOfMeasure = payload.unitOfMeasure;
    product.description = payload.description;
    product.packagingSize = payload.packagingSize;
    product.wholesalePrice = payload.wholesalePrice;
    product.wholesaleMinQuantity = payload.wholesaleMinQuantity;
    product.tracksSerialNumbers = payload.tracksSerialNumbers;
    product.isService = payload.isService;
    // A free price only makes sense for a service; the server decides for the rest.
    product.freePrice = payload.freePrice && payload.isService;

    QVariantMap row = product.toRow();
    // Marks the row as unknown to the server. _creationEnAttente reads this flag, and gestures on
    // the product wait while it is 1.
    row.insert(QStringLiteral("pending_sync"), 1);
    SyncQueueService* queue = m_queue.get();
    // The row and its queued creation are committed together. A row without the operation would
    // stay pending with nothing to send, and an operation without the row would create a product
    // this device does not show.
    auto writing = db->transaction([row, payload, shopId, queue](SqlExecutor& sql) {
        sql.insert(kProducts, row, ConflictRule::Replace);
        queue->enqueue(sql, productCreatedPayload, payload, shopId);
    });
    co_await std::move(writing);
    // Started after the commit, so the pass can find the new operation in the queue.
    lancerLEnvoi();
    co_return product;
}

// The returned task is dropped on purpose: sansAttendre catches the failures of the pass, so
// callers are neither delayed nor interrupted by them.
void CatalogRepository::lancerLEnvoi()
{
    sansAttendre(flushCreations());
}

// Runs one pass through m_passe and waits for it. The background start and the check made before a
// gesture both come through here.
QCoro::Task<> CatalogRepository::flushCreations()
{
    std::function<QCoro::Task<>()> tour = [this] { return passeDEnvoi(); };
    auto passe = m_passe.lancer(tour);
    co_await std::move(passe);
}

// One full sending pass. Offline it returns quietly and leaves the queue as it is. Otherwise the
// bulk attempt comes first, because its results must be known before the queue hands over the
// creations one at a time.
QCoro::Task<> CatalogRepository::passeDEnvoi()
{
    auto online = enLigne();
    if (!co_await std::move(online))
        co_return;
    auto grouping = _envoyerLesCreationsGroupees();
    // Held by a shared pointer that the sender copies, so every operation of the pass reads the
    // same results without copying the table, and the table lives as long as one of them needs it.
    auto resultats = std::make_shared<const ResultatsGroupes>(co_await std::move(grouping));
    SyncQueueService::Sender sender
        = [this, resultats](PendingOperation operation) { return envoyer(std::move(operation), resultats); };
    auto flushing = m_queue->flushPending(operationTypes(), sender);
    co_await std::move(flushing);
}

// Sends one operation for the queue. Returning normally tells the queue it went through; an
// exception tells it that it did not.
QCoro::Task<> CatalogRepository::envoyer(PendingOperation operation, std::shared_ptr<const ResultatsGroupes> resultats)
{
    const QString type = operation.operationType;
    if (type == productCreated) {
        // A creation found in the bulk results has already been answered, so that answer is
        // applied. One that is missing from them is posted alone.
        const auto groupe = resultats->constFind(operation.id);
        auto sending = groupe != resultats->cend() ? _appliquerLeResultatGroupe(operation, *groupe)
                                                   : sendCreationToBackend(operation);
        co_await std::move(sending);
        co_return;
    }
    using Sender = QCoro::Task<> (CatalogRepository::*)(PendingOperation);
    static const QHash<QString, Sender> senders {
        { partsDeclared, &CatalogRepository::sendPartsToBackend },
        { batchTrackingEnabled, &CatalogRepository::sendBatchTrackingToBackend },
        { batchReceived, &CatalogRepository::sendBatchReceivedToBackend },
        { variantsDeclared, &CatalogRepository::sendVariantsDeclaredToBackend },
        { variantAdded, &CatalogRepository::sendVariantAddedToBackend },
    };
    // An unknown type yields a null member pointer, which is refused just below instead of being
    // called.
    const Sender sender = senders.value(type);
    if (!sender)
        throw ArgumentError(QStringLiteral("Opération inconnue du catalogue : ") + type);
    // A gesture never reaches the server before its product: while the creation waits (a retry not due yet),
    // the gesture waits too, as a transient failure that keeps its place.
    auto asking = _creationEnAttente(productOfCatalogueOperation(operation).value_or(QString()));
    if (co_await std::move(asking))
        throw HttpError::noAnswer(QStringLiteral("POST"), type,
            QStringLiteral("La création du produit n'est pas encore arrivée sur le serveur."));
    auto sending = (this->*sender)(std::move(operation));
    co_await std::move(sending);
}

// Tries to send the due creations in bulk and returns the server's results keyed by operation id.
// It is an optional shortcut: whatever stops it, the results gathered so far are returned and the
// remaining creations are sent singly by envoyer. It does not touch the queue or the local tables
// itself.
QCoro::Task<CatalogRepository::ResultatsGroupes> CatalogRepository::_envoyerLesCreationsGroupees()
{
    ResultatsGroupes resultats;
    // Cleared once the server has shown that it lacks the bulk endpoint, so later passes go
    // straight to single requests.
    if (!m_envoiGroupeAutorise)
        co_return resultats;
    QList<PendingOperation> dues;
    try {
        auto reading = m_queue->operationsDueForRetry(QStringList { productCreated });
        dues = co_await std::move(reading);
    } catch (...) {
        // A queue that cannot be read here just means no bulk results; the flush that follows
        // reads it for itself.
        co_return resultats;
    }
    // A single creation gains nothing from a bulk request and goes by the ordinary road.
    if (dues.size() < 2)
        co_return resultats;

    QStringList boutiques;
    QHash<QString, QList<PendingOperation>> parBoutique;
    for (const PendingOperation& operation : dues) {
        // One that does not read goes alone, where its refusal is its own and holds no other product.
        if (!productOfCatalogueOperation(operation) || !productCreatedPayload.tryRead(operation))
            continue;
        // The list keeps the shops in the order they first appear, which the hash does not. The
        // path of the bulk request names one shop, so creations of different shops cannot share a
        // request.
        if (!parBoutique.contains(operation.shopId))
            boutiques.append(operation.shopId);
        parBoutique[operation.shopId].append(operation);
    }

    for (const QString& shopId : boutiques) {
        const QList<PendingOperation> operations = parBoutique.value(shopId);
        // Cuts the list into slices of at most bulkSlice products; mid() shortens the last one.
        // With one product more than bulkSlice, two requests go out and the second carries a
        // single product.
        for (qsizetype debut = 0; debut < operations.size(); debut += bulkSlice) {
            const QList<PendingOperation> tranche = operations.mid(debut, bulkSlice);
            QJsonArray produits;
            for (const PendingOperation& operation : tranche)
                produits.append(productCreatedPayload.read(operation).toJson());
            ApiResponse reponse;
            bool arret = false;
            try {
                auto posting = m_api.post(shopPath(shopId, QStringLiteral("/products/bulk")),
                    QJsonValue(QJsonObject { { QStringLiteral("products"), produits } }));
                reponse = co_await std::move(posting);
            } catch (const HttpError& error) {
                // A server without the bulk endpoint gets one request per product until the next start.
                if (error.hasResponse() && (error.status() == 404 || error.status() == 405))
                    m_envoiGroupeAutorise = false;
                arret = true;
            } catch (...) {
                arret = true;
            }
            const QJsonValue liste = reponse.data.toObject().value(QStringLiteral("results"));
            // A failed request or an answer without a results array ends the bulk attempt for the
            // other slices and shops too. Results from earlier slices are still returned, so those
            // creations are not posted a second time in this pass.
            if (arret || !reponse.data.isObject() || !liste.isArray())
                co_return resultats;
            QHash<QString, QJsonObject> parIdentifiant;
            // Results are matched by product id and not by position, so a reordered or shorter
            // list cannot give one product the result of another. Entries without a string id are
            // ignored.
            for (const QJsonValue& resultat : liste.toArray()) {
                const QJsonValue id = resultat.toObject().value(QStringLiteral("id"));
                if (resultat.isObject() && id.isString())
                    parIdentifiant.insert(id.toString(), resultat.toObject());
            }
            for (const PendingOperation& operation : tranche) {
                const QString id = productCreatedPayload.read(operation).id;
                // A product the server did not mention gets no entry, which makes envoyer post it
                // alone.
                if (parIdentifiant.contains(id))
                    resultats.insert(operation.id, parIdentifiant.value(id));
            }
        }
    }
    co_return resultats;
}

// Gives a result taken from the bulk answer the same outcome as a single request: a success keeps
// the product, anything else is thrown as the HttpError that a lone POST to /products would have
// raised.
QCoro::Task<> CatalogRepository::_appliquerLeResultatGroupe(PendingOperation operation, QJsonObject resultat)
{
    const QJsonValue status = resultat.value(QStringLiteral("status"));
    const bool entier = status.isDouble() && status.toDouble() == std::trunc(status.toDouble());
    // The status must be a whole JSON number. 201 is used as it is, while 201.5, the string "201"
    // or a missing status becomes 500 and so counts as a failure.
    const int code = entier ? static_cast<int>(status.toDouble()) : 500;
    if (entier && code >= 200 && code <= 299) {
        auto keeping = garderLeProduitCree(operation, resultat.value(QStringLiteral("product")));
        co_await std::move(keeping);
        co_return;
    }
    throw HttpError::answered(QStringLiteral("POST"), shopPath(operation.shopId, QStringLiteral("/products")), code,
        QJsonObject { { QStringLiteral("message"), resultat.value(QStringLiteral("message")) } });
}

// Stores the server's version of a product and marks it as arrived. With a creation operation it
// first exchanges the device's id for the server's in the local records; without one it is a plain
// replacement, as for edits.
QCoro::Task<> CatalogRepository::ecrireLeProduitDuServeur(Product product, std::optional<PendingOperation> creation)
{
    QVariantMap row = product.toRow();
    row.insert(QStringLiteral("pending_sync"), 0);
    LocalDatabase* db = co_await m_database.database();
    auto writing = db->transaction([row, creation, serverId = product.id](SqlExecutor& sql) {
        // Done in the same transaction as the insert and before it, so the records that referred
        // to the device's id and the product's row change over together.
        if (creation)
            remplacerLIdentifiant(sql, SorteDEnregistrement::produit,
                productOfCatalogueOperation(*creation).value_or(QString()), serverId, creation->id);
        sql.insert(kProducts, row, ConflictRule::Replace);
    });
    co_await std::move(writing);
}

// Posts one creation and keeps its answer. An HTTP failure leaves before the keeping step, so the
// local row stays pending.
QCoro::Task<> CatalogRepository::sendCreationToBackend(PendingOperation operation)
{
    auto posting = m_api.post(shopPath(operation.shopId, QStringLiteral("/products")),
        QJsonValue(productCreatedPayload.read(operation).toJson()));
    const ApiResponse reponse = co_await std::move(posting);
    auto keeping = garderLeProduitCree(operation, reponse.data);
    co_await std::move(keeping);
}

// Keeps the server's answer to an accepted creation, whether it came from a single or a bulk
// request. Two ways are given to garderLaReponse: storing the returned product in full, or falling
// back to the local row.
QCoro::Task<> CatalogRepository::garderLeProduitCree(PendingOperation operation, QJsonValue produit)
{
    // The answer is parsed inside this step and not before it, so a body that does not read fails
    // where the fallback can take over, not as a failed sending.
    std::function<QCoro::Task<>()> garder = [this, produit, operation] {
        return ecrireLeProduitDuServeur(Product::fromJson(objetDe(produit)), operation);
    };
    // Without the server's product, the device's one is the one the server accepted, under the id the
    // answer gives when it gives one.
    const QString id = productCreatedPayload.read(operation).id;
    std::function<QCoro::Task<>()> repli = [this, id, operationId = operation.id, produit] {
        return keepServerIdFromAnswer(m_database, SorteDEnregistrement::produit, id, produit, operationId,
            [id](SqlExecutor& sql, const std::optional<QString>&) {
                // The fallback must clear the flag as well, or gestures on this product would go
                // on waiting for a creation the server has already accepted.
                sql.update(kProducts, { { QStringLiteral("pending_sync"), 0 } }, QStringLiteral("id = ?"), { id });
            });
    };
    auto keeping = garderLaReponse(nomDansLeJournal(operation), std::move(garder), std::move(repli));
    co_await std::move(keeping);
}

// Posts the declared parts, then stores the server's list under the same product. Like the senders
// below, it lets a failed request through to the queue and passes the storing of the answer to
// garderLaReponse as a separate step.
QCoro::Task<> CatalogRepository::sendPartsToBackend(PendingOperation operation)
{
    const PartsDeclaredPayload declared = partsDeclaredPayload.read(operation);
    const QString& productId = declared.productId;
    auto posting = m_api.post(
        cheminDuProduit(operation.shopId, productId, QStringLiteral("/parts")), QJsonValue(declared.sentBody()));
    const ApiResponse reponse = co_await std::move(posting);
    // productId is a reference into the payload, but capturing it by value copies the text, so the
    // step does not depend on the payload staying alive.
    std::function<QCoro::Task<>()> garder = [this, shopId = operation.shopId, productId, data = reponse.data] {
        QList<ProductPart> parts;
        for (const QJsonValue& part : tableauDe(data))
            parts.append(ProductPart::fromJson(objetDe(part)));
        return _savePartsLocally(shopId, productId, parts);
    };
    auto keeping = garderLaReponse(nomDansLeJournal(operation), std::move(garder));
    co_await std::move(keeping);
}

// The answer is awaited for its failure alone. The local row was already marked as tracking
// batches when the gesture was recorded offline.
QCoro::Task<> CatalogRepository::sendBatchTrackingToBackend(PendingOperation operation)
{
    const QString productId = batchTrackingEnabledPayload.read(operation).productId;
    auto posting = m_api.post(cheminDuProduit(operation.shopId, productId, QStringLiteral("/batch-tracking")));
    co_await std::move(posting);
}

// Posts the batch with the id made on the device, then writes the server's version with Replace,
// which takes the place of the local row when the id is the same.
QCoro::Task<> CatalogRepository::sendBatchReceivedToBackend(PendingOperation operation)
{
    const BatchReceivedPayload received = batchReceivedPayload.read(operation);
    auto posting = m_api.post(cheminDuProduit(operation.shopId, received.productId, QStringLiteral("/batches")),
        QJsonValue(received.batch.toJson()));
    const ApiResponse reponse = co_await std::move(posting);
    std::function<QCoro::Task<>()> garder = [this, shopId = operation.shopId, data = reponse.data]() -> QCoro::Task<> {
        const StockBatch lot = StockBatch::fromJson(objetDe(data));
        LocalDatabase* db = co_await m_database.database();
        auto writing = db->insert(kBatches, lot.toRow(shopId), ConflictRule::Replace);
        co_await std::move(writing);
    };
    auto keeping = garderLaReponse(nomDansLeJournal(operation), std::move(garder));
    co_await std::move(keeping);
}

// The answer is a list of variants, and each one replaces the local row that has its id.
QCoro::Task<> CatalogRepository::sendVariantsDeclaredToBackend(PendingOperation operation)
{
    const VariantsDeclaredPayload declared = variantsDeclaredPayload.read(operation);
    auto posting = m_api.post(cheminDuProduit(operation.shopId, declared.productId, QStringLiteral("/variants")),
        QJsonValue(declared.sentBody()));
    const ApiResponse reponse = co_await std::move(posting);
    std::function<QCoro::Task<>()> garder = [this, shopId = operation.shopId, data = reponse.data] {
        return _enregistrerLesDeclinaisons(shopId, tableauDe(data));
    };
    auto keeping = garderLaReponse(nomDansLeJournal(operation), std::move(garder));
    co_await std::move(keeping);
}

QCoro::Task<> CatalogRepository::sendVariantAddedToBackend(PendingOperation operation)
{
    const VariantAddedPayload added = variantAddedPayload.read(operation);
    auto posting = m_api.post(
        cheminDuProduit(operation.shopId, added.productId, QStringLiteral("/variants/add")), QJsonValue(added.variant));
    const ApiResponse reponse = co_await std::move(posting);
    std::function<QCoro::Task<>()> garder = [this, shopId = operation.shopId, data = reponse.data] {
        // This endpoint answers with one variant, wrapped in an array so that it is stored by the
        // same method as a declared list.
        return _enregistrerLesDeclinaisons(shopId, QJsonArray { objetDe(data) });
    };
    auto keeping = garderLaReponse(nomDansLeJournal(operation), std::move(garder));
    co_await std::move(keeping);
}

// Reads the whole answer into rows before the first write, so an entry that does not parse stops
// the method with nothing stored. The inserts are then separate writes, not one transaction.
QCoro::Task<> CatalogRepository::_enregistrerLesDeclinaisons(QString shopId, QJsonArray variants)
{
    QList<QVariantMap> rows;
    for (const QJsonValue& variant : variants)
        rows.append(ProductVariant::fromJson(objetDe(variant)).toRow(shopId));
    LocalDatabase* db = co_await m_database.database();
    for (const QVariantMap& row : rows) {
        auto writing = db->insert(kVariants, row, ConflictRule::Replace);
        co_await std::move(writing);
    }
}

// One transaction covers the composed mark and the parts, so the product is not seen as composed
// with just some of the server's parts stored.
QCoro::Task<> CatalogRepository::_savePartsLocally(QString shopId, QString productId, QList<ProductPart> parts)
{
    LocalDatabase* db = co_await m_database.database();
    auto writing = db->transaction(
        [shopId, productId, parts](SqlExecutor& sql) { ecrireLesMorceaux(sql, shopId, productId, parts); });
    co_await std::move(writing);
}

// Returns once the product is no longer pending, which is at once for a product already on the
// server or not stored here. Otherwise it asks the queue to send the creation, and throws if that
// does not clear the flag.
QCoro::Task<> CatalogRepository::attendreLaCreation(QString productId)
{
    // The queue's one rule: the creation goes at once, even while it waits out a retry. A creation the queue
    // gave up is refused with what to do (GivenUpCreation); any other still on its way is CreationNonArrivee.
    // A pass already under way when asked may have read the queue before the creation was due: up to three.
    for (int passe = 0; passe < 3; ++passe) {
        // The flag is read again at the start of each round, so a creation that arrived in the
        // meantime, through this send or another pass, ends the wait without a further request.
        auto pending = _creationEnAttente(productId);
        if (!co_await std::move(pending))
            co_return;
        try {
            auto sending = m_queue->sendCreationsFirst({ Enregistrement::produit + productId });
            co_await std::move(sending);
        } catch (const GivenUpCreation&) {
            // Handlers are tried in order, so this one has to stand before the StateError handler;
            // a creation that was given up must reach the caller and not be retried.
            throw;
        } catch (const StateError&) {
            // Still on its way: looked at again.
        }
    }
    // The loop checks before each send, so the result of the third send is still unread here. At
    // most that makes three sends and four reads of the flag.
    auto pending = _creationEnAttente(productId);
    if (co_await std::move(pending))
        throw CreationNonArrivee();
}

// Tells whether the local row still has pending_sync = 1. A product that is not in the table
// answers false, so it does not hold anything back.
QCoro::Task<bool> CatalogRepository::_creationEnAttente(QString productId)
{
    LocalDatabase* db = co_await m_database.database();
    auto reading = db->rawQuery(
        QStringLiteral("SELECT pending_sync FROM products WHERE id = ? LIMIT 1"), QVariantList { productId });
    const SqlRows rows = co_await std::move(reading);
    co_return !rows.isEmpty() && rows.first().value(QStringLiteral("pending_sync")).toInt() == 1;
}

// Reads the product from the local table and throws when it is not there, which lets the offline
// roads use it as a check before they queue anything.
QCoro::Task<Product> CatalogRepository::_produitLocal(QString productId)
{
    LocalDatabase* db = co_await m_database.database();
    auto reading
        = db->rawQuery(QStringLiteral("SELECT * FROM products WHERE id = ? LIMIT 1"), QVariantList { productId });
    const SqlRows rows = co_await std::move(reading);
    if (rows.isEmpty())
        throw StateError(QStringLiteral("Ce produit n'est pas sur ce téléphone."));
    co_return Product::fromRow(rows.first());
}

// Answers whether the way is clear for a direct stock gesture. It looks for earlier work on the
// product, runs one pass if there is some, and looks again. False sends the new gesture to the
// queue, behind the earlier ones, so the server receives them in order.
QCoro::Task<bool> CatalogRepository::_gestesDeStockPartis(QString shopId, QString productId)
{
    const auto enAttente = [this, shopId, productId]() -> QCoro::Task<bool> {
        // Just the four stock gesture types are asked for here. A pending creation is dealt with
        // afterwards by attendreLaCreation in gesteDeStock.
        auto reading = m_queue->pendingOperations(
            shopId, QStringList { batchTrackingEnabled, batchReceived, variantsDeclared, variantAdded });
        const QList<PendingOperation> gestes = co_await std::move(reading);
        if (std::any_of(gestes.cbegin(), gestes.cend(),
                [&](const PendingOperation& operation) { return productOfCatalogueOperation(operation) == productId; }))
            co_return true;
        // Nor may it overtake anything else still queued on the product (its stock, a sale of it).
        auto checking
            = m_queue->attendrait(batchReceived, batchReceivedPayload.write(BatchReceivedPayload { productId, {} }));
        co_return co_await std::move(checking);
    };
    auto pending = enAttente();
    // Nothing was waiting, so no pass is needed and the direct road is open.
    if (!co_await std::move(pending))
        co_return true;
    try {
        auto flushing = flushCreations();
        co_await std::move(flushing);
    } catch (...) {
        // Looked at again below whatever happened.
    }
    co_return !co_await enAttente();
}

// Decides which failures of the direct road may be turned into a queued gesture: a product that
// has not arrived yet, or a passing network failure. A real refusal by the server is not among
// them, since queuing it would hide it from the user.
bool CatalogRepository::_peutSeSaisirHorsLigne(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CreationNonArrivee&) {
        return true;
    } catch (...) {
        return isTransientNetworkFailure(error);
    }
}

// Runs a stock gesture by one of two roads. Direct is taken when online with nothing earlier
// waiting, and its result is returned at once. Offline, behind earlier work, or after a failure
// that may be retried, horsLigne records the gesture and a pass is started. Both functions are
// held by value in this coroutine's frame, which keeps their captures alive while they are
// suspended.
template <typename T>
QCoro::Task<T> CatalogRepository::gesteDeStock(QString shopId, QString productId,
    std::function<QCoro::Task<T>()> direct, std::function<QCoro::Task<T>(GestureAuthor)> horsLigne)
{
    oublierLaRelecture(shopId);
    // Read before the request: another may have signed in by the time the server has answered.
    auto reading = m_queue->authorNow();
    const GestureAuthor author = co_await std::move(reading);
    bool maintenant = co_await enLigne();
    // Checked only when online, because the check may run a sending pass.
    if (maintenant)
        maintenant = co_await _gestesDeStockPartis(shopId, productId);
    if (maintenant) {
        std::exception_ptr echec;
        try {
            // The direct request names the product in its path, so the creation must have arrived
            // first. If it has not, the exception thrown here leads to the offline road.
            auto waiting = attendreLaCreation(productId);
            co_await std::move(waiting);
            auto sending = direct();
            co_return co_await std::move(sending);
        } catch (...) {
            // The error is carried out of the handler because the offline road has to await, and
            // co_await is not allowed inside a catch block.
            echec = std::current_exception();
        }
        if (!_peutSeSaisirHorsLigne(echec))
            std::rethrow_exception(echec);
    }
    // The author read at the start is passed on, so the gesture is recorded under whoever made it
    // even if the direct attempt took a long time.
    auto recording = horsLigne(author);
    T local = co_await std::move(recording);
    lancerLEnvoi();
    co_return local;
}

// Turns on batch tracking for a product. Online the server's product is returned without being
// stored here; offline the local row is changed, the gesture is queued and the row is read back,
// so the caller sees the new state.
QCoro::Task<Product> CatalogRepository::enableBatchTracking(QString productId, QString shopId)
{
    const QString path = cheminDuProduit(shopId, productId, QStringLiteral("/batch-tracking"));
    std::function<QCoro::Task<Product>()> direct = [this, path]() -> QCoro::Task<Product> {
        auto posting = m_api.post(path);
        const ApiResponse reponse = co_await std::move(posting);
        co_return Product::fromJson(objetDe(reponse.data));
    };
    std::function<QCoro::Task<Product>(GestureAuthor)> horsLigne
        = [this, productId, shopId](GestureAuthor author) -> QCoro::Task<Product> {
        // Nothing is queued for a product this device does not hold: its gesture could never be shown.
        auto checking = _produitLocal(productId);
        co_await std::move(checking);
        LocalDatabase* db = co_await m_database.database();
        SyncQueueService* queue = m_queue.get();
        const ProductGesturePayload payload { productId };
        auto writing = db->transaction([productId, shopId, payload, queue, author](SqlExecutor& sql) {
            // Tracking starts with no batch, so the stock restarts at 0 and grows with the batches
            // received. The condition on tracks_batches protects a product already tracked: one at
            // 12 untracked goes to 0, while one at 30 already tracked keeps its 30.
            sql.update(kProducts, { { QStringLiteral("tracks_batches"), 1 }, { QStringLiteral("current_stock"), 0 } },
                QStringLiteral("id = ? AND tracks_batches = 0"), { productId });
            queue->enqueue(sql, batchTrackingEnabledPayload, payload, shopId, author);
        });
        co_await std::move(writing);
        auto reading = _produitLocal(productId);
        co_return co_await std::move(reading);
    };
    auto gesture = gesteDeStock<Product>(shopId, productId, std::move(direct), std::move(horsLigne));
    co_return co_await std::move(gesture);
}

// Receives a batch. The direct road sends it and returns the server's version; the offline road
// stores the batch, raises the stock and queues the gesture.
QCoro::Task<StockBatch> CatalogRepository::receiveBatch(QString productId, QString shopId, double quantity,
    std::optional<QString> variantId, std::optional<QDateTime> expiryDate, std::optional<double> unitCost)
{
    // The id is made before the road is chosen. If the direct request is lost and the gesture is
    // queued instead, both carry the same batch id.
    BatchPayload batch { nouvelIdentifiant(), quantity, variantId,
        expiryDate ? std::optional<QString>(isoDate(*expiryDate)) : std::nullopt, unitCost };
    const QJsonObject lot = batch.toJson();
    const QString path = cheminDuProduit(shopId, productId, QStringLiteral("/batches"));
    std::function<QCoro::Task<StockBatch>()> direct = [this, path, lot]() -> QCoro::Task<StockBatch> {
        auto posting = m_api.post(path, QJsonValue(lot));
        const ApiResponse reponse = co_await std::move(posting);
        co_return StockBatch::fromJson(objetDe(reponse.data));
    };
    std::function<QCoro::Task<StockBatch>(GestureAuthor)> horsLigne
        = [=, this](GestureAuthor author) -> QCoro::Task<StockBatch> {
        auto reading = _produitLocal(productId);
        const Product produit = co_await std::move(reading);
        // These two checks run against the local product because the server is not there to
        // refuse. Both come before the transaction, so a refused batch leaves neither a row nor a
        // queued gesture.
        if (!produit.tracksBatches)
            throw StateError(QStringLiteral("Ce produit ne suit pas ses lots : activez le suivi par lots d'abord."));
        // A product with a first axis label is split into variants and keeps its stock on them, so
        // a batch without a variant has no stock to go to.
        if (!variantId && produit.variantAxis1Label)
            throw StateError(QStringLiteral("Ce produit est décliné : précisez la déclinaison réceptionnée."));
        StockBatch local;
        local.id = batch.id;
        local.productId = productId;
        local.variantId = variantId;
        local.quantity = quantity;
        local.expiryDate = expiryDate;
        local.unitCost = unitCost;
        local.currency = produit.currency;
        local.receivedAt = m_clock.now().toLocalTime();
        const QVariantMap row = local.toRow(shopId);
        const BatchReceivedPayload payload { productId, batch };
        SyncQueueService* queue = m_queue.get();
        LocalDatabase* db = co_await m_database.database();
        // The batch, the stock and the queued gesture are committed together, so the stock shown
        // cannot rise without a batch to account for it and an operation to send.
        auto writing = db->transaction([=](SqlExecutor& sql) {
            sql.insert(kBatches, row, ConflictRule::Replace);
            // The quantity is added to one row alone. A batch of 12 for a variant at 20 makes that
            // variant 32 and leaves the product's own current_stock as it was; without a variant
            // the product's row is raised instead.
            if (variantId) {
                sql.execute(
                    QStringLiteral("UPDATE product_variants SET current_stock = current_stock + ? WHERE id = ?"),
                    { quantity, *variantId });
            } else {
                sql.execute(QStringLiteral("UPDATE products SET current_stock = current_stock + ? WHERE id = ?"),
                    { quantity, productId });
            }
            queue->enqueue(sql, batchReceivedPayload, payload, shopId, author);
        });
        co_await std::move(writing);
        co_return local;
    };
    auto gesture = gesteDeStock<StockBatch>(shopId, productId, std::move(direct), std::move(horsLigne));
    co_return co_await std::move(gesture);
}

// Splits a product into variants along one or two axes. The direct road returns the server's list;
// the offline road writes the labels and the variants locally and queues the declaration.
QCoro::Task<QList<ProductVariant>> CatalogRepository::enableVariants(QString productId, QString shopId,
    QString axis1Label, std::optional<QString> axis2Label, QList<QJsonObject> variants)
{
    QList<QJsonObject> copies;
    // The ids are fixed before either road runs, so the direct request, the local rows and the
    // queued declaration name the same variants.
    for (const QJsonObject& variant : variants)
        copies.append(avecIdentifiant(variant));
    const VariantsDeclaredPayload payload { productId, axis1Label, axis2Label, copies };
    const QJsonObject corps = payload.sentBody();
    const QString path = cheminDuProduit(shopId, productId, QStringLiteral("/variants"));
    using Declinaisons = QList<ProductVariant>;
    std::function<QCoro::Task<Declinaisons>()> direct = [this, path, corps]() -> QCoro::Task<Declinaisons> {
        auto posting = m_api.post(path, QJsonValue(corps));
        const ApiResponse reponse = co_await std::move(posting);
        Declinaisons lues;
        for (const QJsonValue& variant : tableauDe(reponse.data))
            lues.append(ProductVariant::fromJson(objetDe(variant)));
        co_return lues;
    };
    std::function<QCoro::Task<Declinaisons>(GestureAuthor)> horsLigne
        = [=, this](GestureAuthor author) -> QCoro::Task<Declinaisons> {
        auto reading = _produitLocal(productId);
        const Product produit = co_await std::move(reading);
        Declinaisons locales;
        QList<QVariantMap> rows;
        for (const QJsonObject& copie : copies) {
            locales.append(_declinaisonLocale(copie, produit));
            rows.append(locales.last().toRow(shopId));
        }
        // A second axis made of spaces counts as none: " Couleur " is stored as "Couleur", while "
        // " or a missing label is stored as null.
        const QString axe2 = axis2Label.value_or(QString()).trimmed();
        // The product's own stock goes to 0 because the quantities now stand on the variants,
        // which take theirs from initialStock.
        const QVariantMap labels { { QStringLiteral("variant_axis1_label"), axis1Label.trimmed() },
            { QStringLiteral("variant_axis2_label"), axe2.isEmpty() ? QVariant() : QVariant(axe2) },
            { QStringLiteral("current_stock"), 0 } };
        SyncQueueService* queue = m_queue.get();
        LocalDatabase* db = co_await m_database.database();
        auto writing = db->transaction([=](SqlExecutor& sql) {
            sql.update(kProducts, labels, QStringLiteral("id = ?"), { productId });
            for (const QVariantMap& row : rows)
                sql.insert(kVariants, row, ConflictRule::Replace);
            queue->enqueue(sql, variantsDeclaredPayload, payload, shopId, author);
        });
        co_await std::move(writing);
        co_return locales;
    };
    auto gesture = gesteDeStock<Declinaisons>(shopId, productId, std::move(direct), std::move(horsLigne));
    co_return co_await std::move(gesture);
}

// Adds one variant to a product already split. It follows the same two roads as enableVariants,
// but offline it needs the first axis to have been declared.
QCoro::Task<ProductVariant> CatalogRepository::addVariant(QString productId, QString shopId, QJsonObject variant)
{
    const QJsonObject copie = avecIdentifiant(variant);
    const QString path = cheminDuProduit(shopId, productId, QStringLiteral("/variants/add"));
    std::function<QCoro::Task<ProductVariant>()> direct = [this, path, copie]() -> QCoro::Task<ProductVariant> {
        auto posting = m_api.post(path, QJsonValue(copie));
        const ApiResponse reponse = co_await std::move(posting);
        co_return ProductVariant::fromJson(objetDe(reponse.data));
    };
    std::function<QCoro::Task<ProductVariant>(GestureAuthor)> horsLigne
        = [=, this](GestureAuthor author) -> QCoro::Task<ProductVariant> {
        auto reading = _produitLocal(productId);
        const Product produit = co_await std::move(reading);
        // Reads the local label, so an enableVariants recorded offline a moment ago is enough: it
        // wrote the label in its own transaction.
        if (!produit.variantAxis1Label)
            throw StateError(QStringLiteral("Ce produit n'est pas décliné : déclarez d'abord ses caractéristiques."));
        const ProductVariant locale = _declinaisonLocale(copie, produit);
        const QVariantMap row = locale.toRow(shopId);
        // The payload holds the object given by the caller with its id, not the local variant, so
        // a price taken over from the product is not sent as the variant's own.
        const VariantAddedPayload payload { productId, copie };
        SyncQueueService* queue = m_queue.get();
        LocalDatabase* db = co_await m_database.database();
        auto writing = db->transaction([=](SqlExecutor& sql) {
            sql.insert(kVariants, row, ConflictRule::Replace);
            queue->enqueue(sql, variantAddedPayload, payload, shopId, author);
        });
        co_await std::move(writing);
        co_return locale;
    };
    auto gesture = gesteDeStock<ProductVariant>(shopId, productId, std::move(direct), std::move(horsLigne));
    co_return co_await std::move(gesture);
}

// Declares the parts of a product through the queue, even online: there is no direct request here.
// The local parts are returned at once and the server's version replaces them when the pass brings
// it back.
QCoro::Task<QList<ProductPart>> CatalogRepository::declareParts(
    QString productId, QString shopId, QList<QJsonObject> parts)
{
    QList<QJsonObject> copies;
    QList<ProductPart> locales;
    for (const QJsonObject& part : parts) {
        copies.append(avecIdentifiant(part));
        // Built before the transaction, so a part without a price throws while nothing has been
        // written, even when the parts before it were valid.
        locales.append(morceauLocal(copies.last(), productId));
    }
    const PartsDeclaredPayload payload { productId, copies };
    SyncQueueService* queue = m_queue.get();
    LocalDatabase* db = co_await m_database.database();
    // The parts and their declaration are stored together, so that neither stands without the other.
    auto writing = db->transaction([=](SqlExecutor& sql) {
        ecrireLesMorceaux(sql, shopId, productId, locales);
        queue->enqueue(sql, partsDeclaredPayload, payload, shopId);
    });
    co_await std::move(writing);
    lancerLEnvoi();
    co_return locales;
}
