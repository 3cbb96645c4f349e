/*
 * Holds what the catalogue tools share: reading product names, deciding whether weight pricing is
 * offered, and registering the tool screens in the menu registry. The two reads are coroutines
 * that turn failures into a plain answer, none or false, so callers need no error handling of
 * their own. Registered factories build their screen from a route argument, with names taken from
 * it when the caller supplied both lists.
 */
#include "features/catalog/presentation/outils_du_catalogue.h"

#include "core/local_db/database_error.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/etiquettes_screen.h"
#include "features/catalog/presentation/importer_produits_screen.h"
#include "features/catalog/presentation/panneaux_rayon_screen.h"
#include "features/catalog/presentation/produits_suggeres_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

#include <QDebug>

// An empty catalogue gives two empty lists, which is not the same as none: none means the read
// failed. The shop id is taken by value so that it lives through the wait, while the container
// must outlive the task.
QCoro::Task<std::optional<NomsDuCatalogue>> lireLesNomsDuCatalogue(ProviderContainer& container, QString shopId)
{
    NomsDuCatalogue noms;
    try {
        auto lecture = container.read(catalogRepositoryProvider).localProducts(shopId, true);
        const QList<Product> products = co_await std::move(lecture);
        for (const Product& product : products)
            (product.active ? noms.actifs : noms.desactives).append(product.name);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Noms du catalogue illisibles : ")
                + texteDeJournal(std::current_exception());
        co_return std::nullopt;
    }
    co_return noms;
}

std::optional<NomsDuCatalogue> nomsDeLArgument(const QVariantMap& argument)
{
    const QString actifs = QStringLiteral("activeNames");
    const QString desactives = QStringLiteral("inactiveNames");
    // Both keys are required, but their lists may be empty. With "activeNames" alone the result is
    // none, so half a catalogue is not mistaken for a whole one.
    if (!argument.contains(actifs) || !argument.contains(desactives))
        return std::nullopt;
    return NomsDuCatalogue { argument.value(actifs).toStringList(), argument.value(desactives).toStringList() };
}

QCoro::Task<bool> prixAuPoidsOffert(ProviderContainer& container, QString shopId)
{
    try {
        auto lecture = lireLesDroits(container.read(sessionStoreProvider));
        const Droits droits = co_await std::move(lecture);
        // Rights come first: for someone who is neither owner nor manager the answer is false
        // without reading the device setting.
        if (!droits.proprietaireOuGerant())
            co_return false;
        auto reglage = container.read(prixAuPoidsReglageProvider).actif(shopId);
        co_return co_await std::move(reglage);
    } catch (...) {
        // A failure in either read hides weight pricing rather than reaching the caller.
        co_return false;
    }
}

void enregistrerLesOutilsDuCatalogue(ProviderContainer& container)
{
    RegistreDuMenu& registre = container.read(registreDuMenuProvider);
    // An argument without "shop" gives a default-constructed Shop, as QVariant does for a missing
    // value. The factories capture this lambda by copy because they are kept after this function
    // has returned.
    const auto boutique
        = [](const QVariantMap& argument) { return argument.value(QStringLiteral("shop")).value<Shop>(); };
    registre.enregistrerEcranLie(
        QStringLiteral("import-produits"), [boutique](ProviderContainer& c, const QVariantMap& a) {
            // The braces follow the field order of OuvertureImport: weight pricing, names, file
            // chooser, document routines. What is left as none or empty is settled by the screen
            // itself.
            return new ImporterProduitsScreen(c, boutique(a), { std::nullopt, nomsDeLArgument(a), {}, std::nullopt });
        });
    registre.enregistrerEcranLie(QStringLiteral("etiquettes-prix"),
        [boutique](ProviderContainer& c, const QVariantMap& a) { return new EtiquettesScreen(c, boutique(a)); });
    registre.enregistrerEcranLie(QStringLiteral("panneaux-rayons"),
        [boutique](ProviderContainer& c, const QVariantMap& a) { return new PanneauxRayonScreen(c, boutique(a)); });
    registre.enregistrerEcranLie(
        QStringLiteral("produits-suggeres"), [boutique](ProviderContainer& c, const QVariantMap& a) {
            return new ProduitsSuggeresScreen(c, boutique(a), nomsDeLArgument(a));
        });
}
