/*
 * Registers the supplier feature with the services read from the container: its steps, the list
 * screen under two registry entries, and a detail line for four queued operation types. nameOf and
 * amountOf build the functions that produce those lines. Both read the payload through its
 * declaration and return nullopt when there is nothing to show.
 */
#include "features/supplier/presentation/supplier_installation.h"

#include "core/formatting/money_format.h"
#include "core/validation/champs_json.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/domain/supplier_payloads.h"
#include "features/supplier/presentation/supplier_list_screen.h"
#include "shared/sync/operation_descriptions.h"
#include "shared/widgets/menu_principal.h"

#include <QJsonObject>

// A payload that cannot be read has no line: the screen still lists it, by its label.
namespace {

using Detail = decltype(DescriptionDOperation::detail);

// The returned function outlives this call, so it holds its own copy of the declaration. An
// unreadable payload and a blank name end the same way: both leave the name empty and give
// nullopt.
template <typename R> Detail nameOf(DeclaredPayload<R> declared)
{
    return [declared](const QJsonObject& payload, const NomsDesProduits&) -> std::optional<QString> {
        const std::optional<R> supplier = champs_json::readPastDamage(declared, payload);
        const QString name = supplier ? supplier->name.trimmed() : QString();
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    };
}

template <typename R> Detail amountOf(DeclaredPayload<R> declared)
{
    return [declared](const QJsonObject& payload, const NomsDesProduits&) -> std::optional<QString> {
        const std::optional<R> money = champs_json::readPastDamage(declared, payload);
        // Either the whole payload or just its amount may be missing; testing them in this order
        // keeps an absent one from being dereferenced.
        return money && money->amount ? std::optional<QString>(formatAmount(*money->amount)) : std::nullopt;
    };
}

} // namespace

void installerLesFournisseurs(ProviderContainer& container)
{
    enregistrerLesEtapesFournisseurs(container);
    // "Plus" › "Fournisseurs": the menu offers it to owners and shop managers only.
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Fournisseurs"),
            [](const ContexteDuMenu& c) { return new SupplierListScreen(*c.container, c.shop.value<Shop>()); });
    container.read(registreDuMenuProvider)
        .enregistrerEcranLie(QStringLiteral("fournisseurs"), [](ProviderContainer& c, const QVariantMap& argument) {
            // The shop travels inside a QVariantMap; a missing or unconvertible "shop" entry gives
            // a default-constructed Shop.
            return static_cast<QWidget*>(
                new SupplierListScreen(c, argument.value(QStringLiteral("shop")).value<Shop>()));
        });

    // The labels and warnings stay the core's; only the detail line is added.
    DescriptionsDOperations& descriptions = container.read(descriptionsDOperationsProvider);
    // Each operation type is paired with the reader of its own payload: creation and update show a
    // name, invoices and payments an amount.
    descriptions.describe(supplierCreatedPayload.operationType(), nameOf(supplierCreatedPayload));
    descriptions.describe(supplierUpdatedPayload.operationType(), nameOf(supplierUpdatedPayload));
    descriptions.describe(supplierInvoiceCreatedPayload.operationType(), amountOf(supplierInvoiceCreatedPayload));
    descriptions.describe(supplierPaymentRecordedPayload.operationType(), amountOf(supplierPaymentRecordedPayload));
}
