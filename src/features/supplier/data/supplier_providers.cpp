/*
 * Connects the supplier feature to the rest of the application: it builds the repository and tells
 * the sync code how queued supplier operations are ordered, what they create and how they move
 * stock. Rules and stock effects go to shared instances, while the sending and cache-warming steps
 * are added to the given container. Those steps look the repository up when they run, not when
 * they are registered.
 */
#include "features/supplier/data/supplier_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_steps.h"
#include "features/catalog/domain/pending_stock_effects.h"
#include "features/supplier/data/supplier_requests.h"
#include "features/supplier/domain/reception_payload.h"
#include "features/supplier/domain/supplier_payloads.h"

const Provider<SupplierRepository> supplierRepositoryProvider("supplierRepositoryProvider", [](ProviderContainer& c) {
    // The callback is called after this function has returned, so it holds the container's address
    // by value; the container must still exist at each call.
    ProviderContainer* container = &c;
    // The screens reload after every sending attempt; a container being torn down is no reason to fail.
    auto notify = [container] {
        try {
            prevenirLesEcrans(*container);
        } catch (...) {
        }
    };
    return std::make_unique<SupplierRepository>(
        c.read(apiClientProvider), notify, DatabaseHelper::instance(), clockOf(c), &c.read(sessionStoreProvider));
});

void declareReceptionStockEffects()
{
    PendingStockEffects::instance().declare(receptionPayload.operationType(), [](const PendingOperation& operation) {
        StockEffects effects;
        // The map holds one entry per product, so a reception with 4 of A and 0 of B gives two
        // arrivals, +4 and +0, in no fixed order.
        const QHash<QString, double> delta = ReceptionPayload::stockDeltaForStock(operation.payload);
        // A product listed with nothing received yet still has a gesture waiting: it moves by 0.
        for (auto it = delta.cbegin(); it != delta.cend(); ++it)
            effects.moved.append({ it.key(), StockEffects::Kind::arrived, it.value() });
        return effects;
    });
}

void enregistrerLesEtapesFournisseurs(ProviderContainer& container)
{
    // A supplier, an order and an invoice each change in the order of their gestures; a reception also
    // brings its products' stock (its quantities are cumulative: 4 then 8 must not arrive as 8 then 4).
    const QString fournisseur = QStringLiteral("supplier:");
    // The prefixes keep the kinds of record apart: reference 7 gives "order:7" or "invoice:7",
    // which are two different records.
    const QString commande = QStringLiteral("order:");
    const QString facture = QStringLiteral("invoice:");
    const auto prefixed = [](const QString& prefixe, const QString& reference) {
        // An empty reference gives no record. A bare "supplier:" would be shared by all operations
        // without a supplier and would tie unrelated ones together.
        return reference.isEmpty() ? QStringList {} : QStringList { prefixe + reference };
    };
    // What the operation makes first, then what it names.
    const auto named = [=](const PendingOperation& operation) {
        // Fields left empty drop out: client invoice c1 on order 12 from supplier 5 gives
        // "invoice:c1", "order:12", "supplier:5", followed by one record per product. Client and
        // server ids share a prefix, so an operation may name its record by either.
        const SupplierRecordsNamed n = supplierRecordsNamed(operation);
        QStringList records = prefixed(fournisseur, n.clientSupplierId) + prefixed(commande, n.clientOrderId)
            + prefixed(facture, n.clientInvoiceId) + prefixed(facture, n.invoiceId) + prefixed(commande, n.orderId)
            + prefixed(fournisseur, n.supplierId);
        for (const QString& product : n.products)
            records.append(Enregistrement::produit + product);
        return records;
    };
    // A record made here keeps no server id until its creation is answered with one.
    const QString notYetOnTheServer = QStringLiteral("id IS NULL");
    // The rules outlive this call. The lambdas given to them capture by value and so carry their
    // own copies of the prefixes and of the helpers they use.
    ReglesDesOperations& regles = ReglesDesOperations::instance();
    regles.declarer(supplierCreatedPayload.operationType(),
        { .enregistrements = named,
            .creationPendingMessage
            = QStringLiteral("Ce fournisseur est enregistré sur ce téléphone, mais il n'est pas "
                             "encore arrivé sur le serveur. Réessayez dans un instant."),
            .madeHere = madeHereIn(fournisseur, supplier_requests::suppliersTable, QStringLiteral("client_supplier_id"),
                notYetOnTheServer) });
    // An order and an invoice made on this device are creations too: what names them waits for them.
    regles.declarer(supplierOrderCreatedPayload.operationType(),
        { .enregistrements = named,
            .creationPendingMessage
            = QStringLiteral("Cette commande est enregistrée sur ce téléphone, mais elle n'est pas encore "
                             "arrivée sur le serveur. Réessayez dans un instant."),
            .createdRecords =
                [=](const PendingOperation& operation) {
                    // Narrower than named, which may also list a supplier or products that this
                    // operation refers to but does not make. Listing them here would present them
                    // as created by the order.
                    return prefixed(commande, supplierRecordsNamed(operation).clientOrderId);
                },
            .madeHere = madeHereIn(
                commande, supplier_requests::ordersTable, QStringLiteral("client_order_id"), notYetOnTheServer) });
    regles.declarer(supplierInvoiceCreatedPayload.operationType(),
        { .enregistrements = named,
            .creationPendingMessage
            = QStringLiteral("Cette facture est enregistrée sur ce téléphone, mais elle n'est pas encore "
                             "arrivée sur le serveur. Réessayez dans un instant."),
            .createdRecords =
                [=](const PendingOperation& operation) {
                    // The same narrowing for an invoice: an order named beside it is not its
                    // creation.
                    return prefixed(facture, supplierRecordsNamed(operation).clientInvoiceId);
                },
            .madeHere = madeHereIn(
                facture, supplier_requests::invoicesTable, QStringLiteral("client_invoice_id"), notYetOnTheServer) });
    // A payment declares no created record and no pending message; it adds its amount, read from
    // the payload's amount field.
    regles.declarer(supplierPaymentRecordedPayload.operationType(),
        { .enregistrements = named,
            .amount = declaredAmount(supplierPaymentRecordedPayload, &SupplierPaymentPayload::amount) });
    // These types declare only the records they touch, which is what keeps their order. A new
    // supplier operation type must be added here or given its own declaration above, or this
    // function declares no rule for it.
    for (const QString& type : { supplierUpdatedPayload.operationType(), supplierDeactivatedPayload.operationType(),
             supplierReactivatedPayload.operationType(), supplierOrderUpdatedPayload.operationType(),
             supplierOrderSentPayload.operationType(), supplierOrderReceivedPayload.operationType(),
             supplierOrderClosedPayload.operationType(), supplierOrderCancelledPayload.operationType(),
             receptionPayload.operationType(), supplierInvoiceCancelledPayload.operationType() })
        regles.declarer(type, { named });
    declareReceptionStockEffects();

    // The flush task is handed back as it is, so its result and its failure reach whoever runs the
    // step.
    container.read(syncStepsProvider).add(QStringLiteral("fournisseur"), [](ProviderContainer& c) {
        return c.read(supplierRepositoryProvider).flushPending();
    });
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("fournisseurs"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            // Awaiting here drops any result of the refresh, as the step returns none, but still
            // lets a failure through. The lambda is a coroutine without captures: shopId is kept
            // in its own frame, while the container is a reference and must live until the task
            // ends.
            auto refreshing = c.read(supplierRepositoryProvider).refreshFromBackend(shopId);
            co_await std::move(refreshing);
        });
}
