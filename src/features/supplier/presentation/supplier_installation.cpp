#include "features/supplier/presentation/supplier_installation.h"

#include "core/formatting/money_format.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/domain/supplier_payloads.h"
#include "features/supplier/presentation/supplier_list_screen.h"
#include "shared/sync/operation_descriptions.h"
#include "shared/widgets/menu_principal.h"

#include <QJsonObject>

namespace {

// A payload that cannot be read has no line: the screen still lists it, by its label.
template <typename R> std::optional<R> readable(const QJsonObject& payload)
{
    try {
        return R::fromJson(payload);
    } catch (const ArgumentError&) {
        return std::nullopt;
    }
}

std::optional<QString> named(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

template <typename R> std::optional<QString> nameOf(const QJsonObject& payload, const NomsDesProduits&)
{
    const std::optional<R> supplier = readable<R>(payload);
    return supplier ? named(supplier->name) : std::nullopt;
}

template <typename R> std::optional<QString> amountOf(const QJsonObject& payload, const NomsDesProduits&)
{
    const std::optional<R> money = readable<R>(payload);
    return money && money->amount ? std::optional<QString>(formatAmount(*money->amount)) : std::nullopt;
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
            return static_cast<QWidget*>(
                new SupplierListScreen(c, argument.value(QStringLiteral("shop")).value<Shop>()));
        });

    // The labels and warnings stay the core's; only the detail line is added.
    DescriptionsDOperations& descriptions = container.read(descriptionsDOperationsProvider);
    descriptions.describe(supplierCreatedPayload.operationType(), nameOf<SupplierCreatedPayload>);
    descriptions.describe(supplierUpdatedPayload.operationType(), nameOf<SupplierUpdatedPayload>);
    descriptions.describe(supplierInvoiceCreatedPayload.operationType(), amountOf<SupplierInvoiceCreatedPayload>);
    descriptions.describe(supplierPaymentRecordedPayload.operationType(), amountOf<SupplierPaymentPayload>);
}
