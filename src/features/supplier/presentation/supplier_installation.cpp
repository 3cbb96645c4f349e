#include "features/supplier/presentation/supplier_installation.h"

#include "core/formatting/money_format.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/presentation/supplier_list_screen.h"
#include "shared/sync/operation_descriptions.h"
#include "shared/widgets/menu_principal.h"

#include <QJsonObject>

namespace {

std::optional<QString> nomDuFournisseur(const QJsonObject& payload, const NomsDesProduits&)
{
    const QString name = payload.value(QStringLiteral("name")).toString().trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<QString> montant(const QJsonObject& payload, const NomsDesProduits&)
{
    const QJsonValue amount = payload.value(QStringLiteral("amount"));
    return amount.isDouble() ? std::optional<QString>(formatAmount(amount.toDouble())) : std::nullopt;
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
    const DescriptionsDOperations& standard = DescriptionsDOperations::standard();
    const auto detail = [&](const QString& type, decltype(DescriptionDOperation::detail) line) {
        const QString warning = standard.avertissement(type);
        descriptions.add(type, { standard.libelle(type), warning, std::move(line) });
    };
    detail(QStringLiteral("SUPPLIER_CREATED"), nomDuFournisseur);
    detail(QStringLiteral("SUPPLIER_UPDATED"), nomDuFournisseur);
    detail(QStringLiteral("SUPPLIER_INVOICE_CREATED"), montant);
    detail(QStringLiteral("SUPPLIER_PAYMENT_RECORDED"), montant);
}
