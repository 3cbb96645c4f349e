/*
 * Connects the savings to shared registries read from the container. No screen is built here: the
 * menu keeps a lambda that creates one when called.
 */
#include "features/savings/presentation/savings_registration.h"

#include "features/savings/data/epargne_repository.h"
#include "features/savings/data/savings_providers.h"
#include "features/savings/presentation/epargne_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/sync/operation_descriptions.h"
#include "shared/widgets/menu_principal.h"

void enregistrerEpargne(ProviderContainer& container)
{
    // The shop comes from the context of the call, so each new screen gets the one current at that
    // moment.
    container.read(registreDuMenuProvider)
        .enregistrerEcran(QStringLiteral("Mes cotisations"),
            [](const ContexteDuMenu& c) { return new EpargneScreen(*c.container, c.shop.value<Shop>()); });
    enregistrerLesEnvoisDEpargne(container);
    // No French label exists for this type: the screen shows its code, with the general warning.
    const QString type = EpargneRepository::typeDOperation;
    container.read(descriptionsDOperationsProvider).add(type, { type, std::nullopt, {} });
}
