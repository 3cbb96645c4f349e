#include "features/expense/presentation/expense_menu_entries.h"

#include "core/formatting/money_format.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/domain/expense_tables.h"
#include "features/expense/presentation/expense_history_screen.h"
#include "shared/sync/operation_descriptions.h"
#include "shared/widgets/menu_principal.h"

#include <cmath>

namespace {

std::optional<double> montantDu(const QJsonValue& value)
{
    bool ok = value.isDouble();
    double amount = value.toDouble();
    if (value.isString())
        amount = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}

} // namespace

// "Loyer — 15 000,00": the category's label (or code) and the amount, either alone when the other is missing.
static std::optional<QString> detailDeDepense(const QJsonObject& payload, const NomsDesProduits&)
{
    QStringList parts;
    const QString category = payload.value(QStringLiteral("category")).toString().trimmed();
    if (!category.isEmpty())
        parts << libelleCategorieDepense(category);
    if (const std::optional<double> amount = montantDu(payload.value(QStringLiteral("amount"))))
        parts << formatAmount(*amount);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" — "));
}

QWidget* ecranDesSortiesDArgent(ProviderContainer& container, const Shop& shop)
{
    return new ExpenseHistoryScreen(container, shop);
}

void installerLesDepenses(ProviderContainer& container)
{
    enregistrerLesEtapesDesDepenses(container);
    const QString type = ExpenseRepository::operationType;
    const DescriptionsDOperations& core = DescriptionsDOperations::standard();
    container.read(descriptionsDOperationsProvider)
        .add(type, { core.libelle(type), core.avertissement(type), detailDeDepense });
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Sorties d'argent"),
            [](const ContexteDuMenu& c) { return ecranDesSortiesDArgent(*c.container, c.shop.value<Shop>()); });
}
