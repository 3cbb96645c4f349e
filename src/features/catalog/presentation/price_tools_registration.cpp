/*
 * Hands the menu registry functions that turn a map of arguments into a new screen. Four are
 * registered under a screen name and read a QVariantMap; the last one gets the menu's own context
 * and takes container and shop from it. No screen is built during registration, and the lambdas
 * capture nothing, so each works only with the container it is given when called.
 */
#include "features/catalog/presentation/price_tools_registration.h"

#include "features/catalog/presentation/add_product_screen.h"
#include "features/catalog/presentation/changer_les_prix_screen.h"
#include "features/catalog/presentation/poids_et_tarif.h"
#include "features/catalog/presentation/weight_rates_screen.h"
#include "shared/widgets/menu_principal.h"

namespace {

// An absent key, or a value that is not a Shop, gives a default-constructed Shop and no error.
Shop boutiqueDe(const QVariantMap& argument)
{
    return argument.value(QStringLiteral("shop")).value<Shop>();
}

} // namespace

void enregistrerCreationEtPrix(ProviderContainer& container)
{
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    menu.enregistrerEcranLie(QStringLiteral("ajout-produit"), [](ProviderContainer& c, const QVariantMap& argument) {
        // An absent key reads as an empty string, and both become nullopt, so the form never
        // receives an empty barcode.
        const QString code = argument.value(QStringLiteral("initialBarcode")).toString();
        return new AddProductScreen(c, boutiqueDe(argument), code.isEmpty() ? std::nullopt : std::optional(code));
    });
    menu.enregistrerEcranLie(QStringLiteral("changer-les-prix"), [](ProviderContainer& c, const QVariantMap& argument) {
        return new ChangerLesPrixScreen(c, boutiqueDe(argument));
    });
    menu.enregistrerEcranLie(QStringLiteral("tarifs-au-poids"), [](ProviderContainer& c, const QVariantMap& argument) {
        return new WeightRatesScreen(c, boutiqueDe(argument));
    });
    menu.enregistrerEcranLie(QStringLiteral("poids-et-tarif"), [](ProviderContainer& c, const QVariantMap& argument) {
        const QString variant = argument.value(QStringLiteral("variantId")).toString();
        return new PoidsEtTarifScreen(c, boutiqueDe(argument), argument.value(QStringLiteral("productId")).toString(),
            variant.isEmpty() ? std::nullopt : std::optional(variant));
    });
    menu.enregistrerEcran(QStringLiteral("Prix au poids"),
        [](const ContexteDuMenu& c) { return new PrixAuPoidsSettingsScreen(*c.container, c.shop.value<Shop>()); });
}
