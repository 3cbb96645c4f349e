#include "features/supplier/data/supplier_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_steps.h"
#include "features/catalog/domain/pending_stock_effects.h"
#include "features/supplier/domain/reception_payload.h"

const Provider<SupplierRepository> supplierRepositoryProvider("supplierRepositoryProvider", [](ProviderContainer& c) {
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
        const ReceptionPayload reception = receptionPayload.read(operation);
        for (auto it = reception.stockDelta.cbegin(); it != reception.stockDelta.cend(); ++it)
            if (it.value() != 0)
                effects.moved.append({ it.key(), StockEffects::Kind::arrived, it.value() });
        return effects;
    });
}

void enregistrerLesEtapesFournisseurs(ProviderContainer& container)
{
    // A supplier, an order and an invoice each change in the order of their gestures; a reception also
    // brings its products' stock (its quantities are cumulative: 4 then 8 must not arrive as 8 then 4).
    const QString fournisseur = QStringLiteral("supplier:");
    const QString commande = QStringLiteral("order:");
    const QString facture = QStringLiteral("invoice:");
    const auto champs = [](const QString& prefixe, QStringList noms) {
        return [prefixe, noms](
                   const PendingOperation& operation) { return clesDesChamps(operation.payload, prefixe, noms); };
    };
    ReglesDesOperations& regles = ReglesDesOperations::instance();
    regles.declarer(QStringLiteral("SUPPLIER_CREATED"),
        { .enregistrements = champs(fournisseur, { QStringLiteral("clientSupplierId") }),
            .creationPendingMessage
            = QStringLiteral("Ce fournisseur est enregistré sur ce téléphone, mais il n'est pas "
                             "encore arrivé sur le serveur. Réessayez dans un instant.") });
    for (const char* type : { "SUPPLIER_UPDATED", "SUPPLIER_DEACTIVATED", "SUPPLIER_REACTIVATED" })
        regles.declarer(QString::fromLatin1(type), { champs(fournisseur, { QStringLiteral("supplierId") }) });
    // An order and an invoice made on this device are creations too: what names them waits for them.
    regles.declarer(QStringLiteral("SUPPLIER_ORDER_CREATED"),
        { .enregistrements =
                [=](const PendingOperation& operation) {
                    return clesDesChamps(operation.payload, commande, { QStringLiteral("clientOrderId") })
                        + clesDesChamps(operation.payload, fournisseur, { QStringLiteral("supplierId") });
                },
            .creationPendingMessage
            = QStringLiteral("Cette commande est enregistrée sur ce téléphone, mais elle n'est pas encore "
                             "arrivée sur le serveur. Réessayez dans un instant."),
            .createdRecords = champs(commande, { QStringLiteral("clientOrderId") }) });
    for (const char* type : { "SUPPLIER_ORDER_UPDATED", "SUPPLIER_ORDER_SENT", "SUPPLIER_ORDER_RECEIVED",
             "SUPPLIER_ORDER_CLOSED", "SUPPLIER_ORDER_CANCELLED" })
        regles.declarer(QString::fromLatin1(type), { champs(commande, { QStringLiteral("orderId") }) });
    regles.declarer(receptionPayload.operationType(), { [=](const PendingOperation& operation) {
        QStringList records;
        const std::optional<ReceptionPayload> reception = receptionPayload.tryRead(operation);
        if (!reception)
            return records;
        if (!reception->orderId.isEmpty())
            records.append(commande + reception->orderId);
        for (const ReceptionPayloadLine& line : reception->lines)
            if (!line.productId.isEmpty())
                records.append(Enregistrement::produit + line.productId);
        return records;
    } });
    declareReceptionStockEffects();
    regles.declarer(QStringLiteral("SUPPLIER_INVOICE_CREATED"),
        { .enregistrements =
                [=](const PendingOperation& operation) {
                    return clesDesChamps(operation.payload, facture, { QStringLiteral("clientInvoiceId") })
                        + clesDesChamps(operation.payload, commande, { QStringLiteral("orderId") })
                        + clesDesChamps(operation.payload, fournisseur, { QStringLiteral("supplierId") });
                },
            .creationPendingMessage
            = QStringLiteral("Cette facture est enregistrée sur ce téléphone, mais elle n'est pas encore "
                             "arrivée sur le serveur. Réessayez dans un instant."),
            .createdRecords = champs(facture, { QStringLiteral("clientInvoiceId") }) });
    regles.declarer(QStringLiteral("SUPPLIER_INVOICE_CANCELLED"), { champs(facture, { QStringLiteral("invoiceId") }) });
    regles.declarer(QStringLiteral("SUPPLIER_PAYMENT_RECORDED"),
        { .enregistrements = champs(facture, { QStringLiteral("invoiceId") }),
            .amount = amountField(QStringLiteral("amount")) });

    container.read(syncStepsProvider).add(QStringLiteral("fournisseur"), [](ProviderContainer& c) {
        return c.read(supplierRepositoryProvider).flushPending();
    });
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("fournisseurs"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            auto refreshing = c.read(supplierRepositoryProvider).refreshFromBackend(shopId);
            co_await std::move(refreshing);
        });
}
