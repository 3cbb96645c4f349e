// Changes to products, variants, parts and batches that need the network.
#include "features/catalog/data/catalog_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_repository_detail.h"
#include "features/catalog/domain/catalogue_payloads.h"
#include "features/catalog/domain/products_kept_here.h"

#include <QJsonDocument>

using namespace catalog_detail;

namespace {

// Sends changes to existing catalogue records straight to the server; without a connection the
// call is refused, not queued. A method first checks the connection and, where the product itself
// is the target, also waits for its creation to arrive. It then sends the request and reads the
// answer. Product edits and part answers are written to the local tables too, while variant and
// batch answers are just returned. Deletion differs: it reads the queue and the local holds before
// acting, and for a product whose creation will not be sent it ends without any delete request.
QJsonValue ouNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Whether the operation acts on the product, as its feature declares the records it names: a search of its
// text would take a short numeric id for a part of any other.
bool namesTheProduct(const PendingOperation& operation, const QString& productId)
{
    // The product is looked up as a prefixed record name, so product 12 is matched as the whole
    // name and not as digits inside a quantity or another id.
    return ReglesDesOperations::instance().enregistrements(operation).contains(Enregistrement::produit + productId);
}

// tryRead gives nothing for an operation that does not read as a creation, so operations of other
// types simply answer false here instead of throwing.
bool creationDe(const PendingOperation& operation, const QString& productId)
{
    const std::optional<ProductCreatedPayload> created = productCreatedPayload.tryRead(operation);
    return created && created->id == productId;
}

const QString kMessageOperationsEnAttente = QStringLiteral(
    "Des ventes ou des mouvements de stock de ce produit attendent encore d'être envoyés. Attendez leur envoi, "
    "puis réessayez.");

} // namespace

// Rethrows the stored exception so that its type can select the text. A creation still on its way
// gets its own advice to try again; any other error goes to messageOuRepli with the caller's
// fallback.
QString messageActionProduit(const std::exception_ptr& error, const QString& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const CreationNonArrivee&) {
        return QStringLiteral("Le produit n'est pas encore arrivé sur le serveur (connexion lente ou coupée). "
                              "Réessayez dans un instant.");
    } catch (...) {
        return messageOuRepli(error, fallback);
    }
}

// The gate in front of a request. With an action, requireConnection words the refusal from it;
// without one, messageHorsLigne is thrown as a StateError. The connection is tested before the
// wait, so being offline is reported as such and not as a creation that has not arrived. Callers
// that pass no productId skip the wait altogether.
QCoro::Task<> CatalogRepository::avantUnChangement(
    std::optional<QString> action, QString messageHorsLigne, std::optional<QString> productId)
{
    if (action) {
        auto checking = requireConnection(*m_connectivity, *action);
        co_await std::move(checking);
    } else {
        auto online = enLigne();
        if (!co_await std::move(online))
            throw StateError(messageHorsLigne);
    }
    if (productId) {
        auto waiting = attendreLaCreation(*productId);
        co_await std::move(waiting);
    }
}

// The common road of the product edits: gate, request, local write, result. The parameters are
// taken by value because the coroutine suspends several times, and a reference to a caller's
// temporary could be dead by the time it resumes.
QCoro::Task<Product> CatalogRepository::changerLeProduit(
    QString action, QString productId, QString method, QString path, std::optional<QJsonValue> body)
{
    auto checking = avantUnChangement(action, QString(), productId);
    co_await std::move(checking);
    // Only the exact text PUT selects put; any other method value is sent as a POST.
    auto sending = method == QLatin1String("PUT") ? m_api.put(path, body) : m_api.post(path, body);
    const ApiResponse reponse = co_await std::move(sending);
    const Product produit = Product::fromJson(objetDe(reponse.data));
    // No creation operation is passed, so the local row is replaced under the id the server
    // returned, with pending_sync at 0, and no id is exchanged.
    auto writing = ecrireLeProduitDuServeur(produit);
    co_await std::move(writing);
    co_return produit;
}

QCoro::Task<Product> CatalogRepository::updateProduct(QString productId, QString shopId, ProductCreatedPayload form)
{
    auto changing = changerLeProduit(QStringLiteral("modifier ce produit"), productId, QStringLiteral("PUT"),
        cheminDuProduit(shopId, productId), QJsonValue(form.formBody(true)));
    co_return co_await std::move(changing);
}

QCoro::Task<Product> CatalogRepository::deactivateProduct(QString productId, QString shopId)
{
    auto changing = changerLeProduit(QStringLiteral("désactiver ce produit"), productId, QStringLiteral("POST"),
        cheminDuProduit(shopId, productId, QStringLiteral("/deactivate")), std::nullopt);
    co_return co_await std::move(changing);
}

QCoro::Task<Product> CatalogRepository::reactivateProduct(QString productId, QString shopId)
{
    auto changing = changerLeProduit(QStringLiteral("réactiver ce produit"), productId, QStringLiteral("POST"),
        cheminDuProduit(shopId, productId, QStringLiteral("/reactivate")), std::nullopt);
    co_return co_await std::move(changing);
}

// Deletes in three stages: decide whether the server can know the product, refuse if anything
// still depends on it, then delete. The refusals come before the first destructive step, so a
// refused deletion leaves the product in place. The connection is required even when the removal
// turns out to be local.
QCoro::Task<> CatalogRepository::deleteProduct(QString productId, QString shopId)
{
    auto checking = requireConnection(*m_connectivity, QStringLiteral("supprimer ce produit"));
    co_await std::move(checking);

    auto readingQueue = m_queue->pendingOperations(shopId);
    const QList<PendingOperation> enAttente = co_await std::move(readingQueue);
    // A product whose creation was abandoned or given up for good never reaches the server: it is removed
    // from the device only, instead of waiting forever for a creation that will not come.
    const bool enAttenteLocale = co_await _creationEnAttente(productId);
    QStringList creationsAbandonnees;
    bool creationQuiAttend = false;
    // Sorts the creations of this product found in the queue: the ids of those the queue has
    // abandoned are kept for later, and one that is still live is enough to set creationQuiAttend.
    for (const PendingOperation& operation : enAttente) {
        if (!creationDe(operation, productId))
            continue;
        if (estAbandonneeParLaFile(operation))
            creationsAbandonnees.append(operation.id);
        else
            creationQuiAttend = true;
    }
    // True when the local row still has pending_sync = 1 and no live creation would clear it. For
    // example, a flag of 1 with one abandoned creation gives true; a flag of 1 with a live
    // creation gives false and leads to the wait below; a flag of 0 gives false and goes to the
    // server.
    const bool jamaisEnvoye = enAttenteLocale && !creationQuiAttend;
    QList<PendingOperation> aVerifier = enAttente;
    if (!jamaisEnvoye) {
        auto waiting = attendreLaCreation(productId);
        co_await std::move(waiting);
        // What the wait sent no longer holds the product.
        auto readingAgain = m_queue->pendingOperations(shopId);
        aVerifier = co_await std::move(readingAgain);
    }
    // The abandoned creations name the product themselves and would block its removal for good, so
    // they are skipped. Anything else that names it still blocks: with an abandoned creation and a
    // queued stock movement, the movement causes the refusal.
    for (const PendingOperation& operation : aVerifier) {
        if (!creationsAbandonnees.contains(operation.id) && namesTheProduct(operation, productId))
            throw StateError(kMessageOperationsEnAttente);
    }

    // What this device alone keeps (a held cart), read through its own record: a search of its text would take
    // a short numeric id for a part of any other.
    LocalDatabase* db = co_await m_database.database();
    auto readingKept = db->run(
        [shopId, productId](SqlExecutor& sql) { return ProductsKeptHere::instance().refusal(sql, shopId, productId); });
    const std::optional<QString> kept = co_await std::move(readingKept);
    // The text returned by the local check is the refusal shown to the user; no value means
    // nothing on this device holds the product.
    if (kept)
        throw StateError(*kept);

    if (jamaisEnvoye) {
        // The abandoned creations are handed to the queue before the local rows go, so a failure
        // here stops the method while the product is still present.
        if (!creationsAbandonnees.isEmpty()) {
            auto abandoning = m_queue->abandonner(creationsAbandonnees);
            co_await std::move(abandoning);
        }
    } else {
        std::exception_ptr echec;
        try {
            auto deleting = m_api.del(cheminDuProduit(shopId, productId));
            co_await std::move(deleting);
        } catch (const HttpError& error) {
            // A body that is not an object, or has no message, gives an empty text, and then only
            // a 404 can count as already deleted. The text is lowered first, so a 409 saying
            // "Produit Introuvable" matches.
            const QString message = error.body().toObject().value(QStringLiteral("message")).toString().toLower();
            const bool dejaSupprime
                = error.status() == 404 || (error.status() == 409 && message.contains(QStringLiteral("introuvable")));
            // A product the server no longer has is the result wanted, so the method goes on to
            // the local removal. Any other HTTP error is kept and rethrown below, before a local
            // row is touched.
            if (!dejaSupprime)
                echec = std::current_exception();
        }
        if (echec)
            std::rethrow_exception(echec);
    }
    try {
        auto removing = supprimerLocalement(productId);
        co_await std::move(removing);
    } catch (...) {
        // The server no longer has it; the next refresh clears what is left here.
    }
    // Reached after a local removal that failed as well, because that failure is swallowed above.
    signalerUnChangementDuCatalogue(m_clock);
}

// Removes the product and its dependent rows in one transaction, so a failure midway does not
// leave half a product.
QCoro::Task<> CatalogRepository::supprimerLocalement(QString productId)
{
    LocalDatabase* db = co_await m_database.database();
    auto removing = db->transaction([productId](SqlExecutor& sql) {
        // The dependent tables are emptied before the product row, so no step leaves rows pointing
        // to a product already gone. A new table keyed by product_id has to be added to this list
        // to be cleared with it.
        for (const char* table : { "serial_units", "product_photos", "product_variants", "product_parts",
                 "stock_batches", "product_add_frequency" })
            sql.remove(QString::fromLatin1(table), QStringLiteral("product_id = ?"), { productId });
        sql.remove(QStringLiteral("products"), QStringLiteral("id = ?"), { productId });
    });
    co_await std::move(removing);
}

// The product's id is part of the upload path, so the gate is given productId and waits for the
// creation to reach the server before the bytes are sent.
QCoro::Task<Product> CatalogRepository::uploadProductPhoto(
    QByteArray bytes, QString mediaType, QString fileName, QString productId, QString shopId)
{
    oublierLaRelecture(shopId);
    auto checking = avantUnChangement(
        std::nullopt, QStringLiteral("Hors ligne : impossible d'envoyer la photo du produit."), productId);
    co_await std::move(checking);
    auto uploading
        = m_photos.uploadAndKeep<Product>(m_api, cheminDuProduit(shopId, productId, QStringLiteral("/photo")), fileName,
            mediaType, productId, shopId, bytes, QStringLiteral("products"), &Product::fromJson);
    co_return co_await std::move(uploading);
}

// Sends the full set of editable fields and returns the variant as the server answers it; no local
// row is written here.
QCoro::Task<ProductVariant> CatalogRepository::updateVariant(QString axis1Value, std::optional<QString> axis2Value,
    QString productId, std::optional<double> salePrice, QString shopId, QString variantId,
    std::optional<QString> barcode)
{
    oublierLaRelecture(shopId);
    auto checking = avantUnChangement(
        std::nullopt, QStringLiteral("Hors ligne : impossible de modifier cette déclinaison."), std::nullopt);
    co_await std::move(checking);
    // Absent optional values are sent as explicit nulls, not left out. A caller that means to
    // change just the price must therefore pass the current barcode and second axis value too, or
    // the request carries null for them.
    const QJsonObject body { { QStringLiteral("axis1Value"), axis1Value },
        { QStringLiteral("axis2Value"), ouNull(axis2Value) },
        { QStringLiteral("salePrice"), salePrice ? QJsonValue(*salePrice) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("barcode"), ouNull(barcode) } };
    auto putting = m_api.put(
        cheminDuProduit(shopId, productId, QStringLiteral("/variants/") + apiSegment(variantId)), QJsonValue(body));
    const ApiResponse reponse = co_await std::move(putting);
    co_return ProductVariant::fromJson(objetDe(reponse.data));
}

QCoro::Task<ProductVariant> CatalogRepository::setVariantActive(
    bool active, QString productId, QString shopId, QString variantId)
{
    oublierLaRelecture(shopId);
    auto checking = avantUnChangement(
        std::nullopt, QStringLiteral("Hors ligne : impossible de modifier cette déclinaison."), std::nullopt);
    co_await std::move(checking);
    auto posting = m_api.post(cheminDuProduit(shopId, productId,
        QStringLiteral("/variants/") + apiSegment(variantId)
            + (active ? QStringLiteral("/reactivate") : QStringLiteral("/deactivate"))));
    const ApiResponse reponse = co_await std::move(posting);
    co_return ProductVariant::fromJson(objetDe(reponse.data));
}

// Sends the quantity as counted, not a difference: a count of 7 travels as 7, whatever stock this
// device shows. The answer is awaited for its failure and its body is not used.
QCoro::Task<> CatalogRepository::adjustVariantStock(
    QString note, QString productId, QString shopId, QString variantId, double countedQuantity)
{
    oublierLaRelecture(shopId);
    auto checking = avantUnChangement(
        std::nullopt, QStringLiteral("Hors ligne : impossible de corriger ce stock."), std::nullopt);
    co_await std::move(checking);
    auto posting = m_api.post(
        cheminDuProduit(shopId, productId,
            QStringLiteral("/variants/") + apiSegment(variantId) + QStringLiteral("/stock/adjustments")),
        QJsonValue(
            QJsonObject { { QStringLiteral("countedQuantity"), countedQuantity }, { QStringLiteral("note"), note } }));
    co_await std::move(posting);
}

// Shared by the part edits. The product id comes from the caller and overrides whatever the answer
// holds, so the stored row stays attached to the product that was edited. Replace makes the write
// work whether or not the part was already stored.
QCoro::Task<ProductPart> CatalogRepository::_savePartRow(QString shopId, QString productId, QJsonValue answer)
{
    ProductPart part = ProductPart::fromJson(objetDe(answer));
    part.productId = productId;
    LocalDatabase* db = co_await m_database.database();
    auto writing = db->insert(QStringLiteral("product_parts"), part.toRow(shopId), ConflictRule::Replace);
    co_await std::move(writing);
    co_return part;
}

QCoro::Task<ProductPart> CatalogRepository::updatePart(std::optional<QString> barcode, QString name, QString partId,
    QString productId, QString shopId, double quantityPerUnit, double salePrice)
{
    oublierLaRelecture(shopId);
    auto checking = requireConnection(*m_connectivity, QStringLiteral("modifier ce morceau"));
    co_await std::move(checking);
    QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("salePrice"), salePrice },
        { QStringLiteral("quantityPerUnit"), quantityPerUnit } };
    // Unlike the variant edit, an absent barcode is left out of the body instead of being sent as
    // null, so the request says nothing about it.
    if (barcode)
        body.insert(QStringLiteral("barcode"), *barcode);
    auto putting = m_api.put(
        cheminDuProduit(shopId, productId, QStringLiteral("/parts/") + apiSegment(partId)), QJsonValue(body));
    const ApiResponse reponse = co_await std::move(putting);
    auto writing = _savePartRow(shopId, productId, reponse.data);
    co_return co_await std::move(writing);
}

QCoro::Task<ProductPart> CatalogRepository::setPartActive(
    bool active, QString partId, QString productId, QString shopId)
{
    // The flag chooses the wording of the refusal here and the end of the path below; the two must
    // stay in step.
    auto checking = requireConnection(*m_connectivity,
        active ? QStringLiteral("remettre ce morceau en vente") : QStringLiteral("retirer ce morceau"));
    co_await std::move(checking);
    auto posting = m_api.post(cheminDuProduit(shopId, productId,
        QStringLiteral("/parts/") + apiSegment(partId)
            + (active ? QStringLiteral("/reactivate") : QStringLiteral("/deactivate"))));
    const ApiResponse reponse = co_await std::move(posting);
    auto writing = _savePartRow(shopId, productId, reponse.data);
    co_return co_await std::move(writing);
}

QCoro::Task<> CatalogRepository::adjustPartStock(
    QString partId, QString productId, QString shopId, double countedQuantity, std::optional<QString> note)
{
    oublierLaRelecture(shopId);
    auto checking = avantUnChangement(
        std::nullopt, QStringLiteral("Hors ligne : impossible de corriger ce stock."), std::nullopt);
    co_await std::move(checking);
    QJsonObject body { { QStringLiteral("countedQuantity"), countedQuantity } };
    // An absent note leaves the key out; an empty but present one is still sent.
    if (note)
        body.insert(QStringLiteral("note"), *note);
    auto posting
        = m_api.post(cheminDuProduit(shopId, productId,
                         QStringLiteral("/parts/") + apiSegment(partId) + QStringLiteral("/stock/adjustments")),
            QJsonValue(body));
    co_await std::move(posting);
}

QCoro::Task<StockBatch> CatalogRepository::changeBatchExpiryDate(
    QString batchId, std::optional<QDateTime> expiryDate, QString productId, QString shopId)
{
    oublierLaRelecture(shopId);
    auto checking = avantUnChangement(
        std::nullopt, QStringLiteral("Hors ligne : impossible de modifier la date de ce lot."), std::nullopt);
    co_await std::move(checking);
    // No date is sent as an explicit null, which sets it apart from a request that does not
    // mention the date.
    const QJsonObject body { { QStringLiteral("expiryDate"),
        expiryDate ? QJsonValue(isoDate(*expiryDate)) : QJsonValue(QJsonValue::Null) } };
    auto putting = m_api.put(
        cheminDuProduit(shopId, productId, QStringLiteral("/batches/") + apiSegment(batchId)), QJsonValue(body));
    const ApiResponse reponse = co_await std::move(putting);
    co_return StockBatch::fromJson(objetDe(reponse.data));
}
