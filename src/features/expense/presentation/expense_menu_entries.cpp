/*
 * Connects the expenses to the parts of the application that find features by registration.
 * installerLesDepenses adds the sending steps, the text describing a waiting expense and the menu
 * entry, whose factory goes through ecranDesSortiesDArgent to build the history screen.
 */
#include "features/expense/presentation/expense_menu_entries.h"

#include "core/formatting/money_format.h"
#include "core/validation/champs_json.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/domain/expense_payloads.h"
#include "features/expense/domain/expense_tables.h"
#include "features/expense/presentation/expense_history_screen.h"
#include "shared/sync/operation_descriptions.h"
#include "shared/widgets/menu_principal.h"

#include <cmath>

// "Loyer — 15 000,00": the category's label (or code) and the amount, each read past damage (an amount written
// as a text reads as its number; one that does not read is left out).
static std::optional<QString> detailDeDepense(const QJsonObject& payload, const NomsDesProduits&)
{
    // Collects the names of the fields that could not be read, so that an unread amount is not
    // shown as if it were real.
    QStringList unread;
    const std::optional<ExpensePayload> expense = champs_json::readPastDamage(expensePayload, payload, &unread);
    if (!expense)
        return std::nullopt;
    QStringList parts;
    const QString category = expense->category.trimmed();
    if (!category.isEmpty())
        parts << libelleCategorieDepense(category);
    if (!unread.contains(QStringLiteral("amount")) && std::isfinite(expense->amount))
        parts << formatAmount(expense->amount);
    // A blank category and an unread amount give an empty text here, which differs from the
    // nullopt returned when the payload as a whole is unreadable.
    return parts.join(QStringLiteral(" — "));
}

QWidget* ecranDesSortiesDArgent(ProviderContainer& container, const Shop& shop)
{
    return new ExpenseHistoryScreen(container, shop);
}

void installerLesDepenses(ProviderContainer& container)
{
    enregistrerLesEtapesDesDepenses(container);
    container.read(descriptionsDOperationsProvider).describe(expensePayload.operationType(), detailDeDepense);
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Sorties d'argent"),
            [](const ContexteDuMenu& c) { return ecranDesSortiesDArgent(*c.container, c.shop.value<Shop>()); });
}
