/*
 * Registers the stock screens with the menu registry, one as a menu section and the others under
 * text names, so that they can be opened from an argument map. The lambdas registered build their
 * screen only when called, from the container and shop they are given then. Two of the names lead
 * to wrapper widgets: these start empty, read the device's catalogue in a coroutine, then put the
 * real screen in their layout. A last function passes on a request to open the stock movements.
 */
#include "features/inventory/presentation/inventory_registration.h"
#include "features/inventory/presentation/stock_movement_description.h"

#include "features/catalog/data/catalog_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/champ_de_code_inventaire.h"
#include "features/inventory/presentation/comptage_par_scan_screen.h"
#include "features/inventory/presentation/guided_inventory_screen.h"
#include "features/inventory/presentation/product_stock_screen.h"
#include "features/inventory/presentation/stock_history_screen.h"
#include "features/inventory/presentation/stock_overview_screen.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QVBoxLayout>

namespace {

// The product stock screen opened by identifier: the device's copy of the product, read before the screen
// shows it.
class EcranStockProduit : public QWidget
{
public:
    EcranStockProduit(ProviderContainer& container, Shop shop, QString productId) : m_container(container)
    {
        setObjectName(QStringLiteral("stock-produit-chargement"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        // The layout has to exist before this call: a QCoro task runs at once up to its first
        // suspension, and charger ends by adding to m_layout. Dropping the returned task does not
        // cancel it, and the moved arguments live on in the coroutine's own frame.
        charger(std::move(shop), std::move(productId));
    }

private:
    QCoro::Task<> charger(Shop shop, QString productId)
    {
        const ScreenGuard guard(this);
        std::optional<Product> found;
        try {
            auto reading = m_container.read(catalogRepositoryProvider).localProducts(shop.id, true);
            for (const Product& p : co_await guard(reading)) {
                // The loop goes on after a match, so the last entry with this id would win. The
                // copy in found outlives the list being walked.
                if (p.id == productId)
                    found = p;
            }
        } catch (const std::exception&) {
        }
        // An unknown id and a read that threw a std::exception both end here, with the same
        // message. When there is no navigator the widget simply stays empty.
        if (!found) {
            if (Navigator* navigator = Navigator::of(this)) {
                navigator->showSnackBar({ QStringLiteral("Ce produit n'est pas sur cet appareil."), {}, {}, 4000 });
                navigator->close(this);
            }
            co_return;
        }
        m_layout->addWidget(new ProductStockScreen(m_container, shop, *found));
    }

    // Held by reference and used again after the read resumes, so the container must outlive this
    // widget.
    ProviderContainer& m_container;
    QVBoxLayout* m_layout;
};

// The counting by scan opened by name (the shelf signs): the device's products and variants of the shop are
// read before the screen shows; it closes with what the counting closed with.
class EcranComptageParScan : public QWidget
{
public:
    EcranComptageParScan(ProviderContainer& container, Shop shop, std::optional<QString> rayon) : m_container(container)
    {
        setObjectName(QStringLiteral("comptage-par-scan-chargement"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        charger(std::move(shop), std::move(rayon));
    }

private:
    // A failed read does not stop the screen from opening: if the products fail, both lists stay
    // empty; if only the variants fail, the products already read are kept.
    QCoro::Task<> charger(Shop shop, std::optional<QString> rayon)
    {
        const ScreenGuard guard(this);
        QList<Product> products;
        QList<ProductVariant> variants;
        CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
        try {
            auto reading = catalog.localProducts(shop.id);
            products = co_await guard(reading);
            auto variantsReading = catalog.localVariantsOfShop(shop.id);
            variants = co_await guard(variantsReading);
        } catch (const std::exception&) {
        }
        auto* screen = new ComptageParScanScreen(m_container, shop, products, variants, rayon);
        m_layout->addWidget(screen);
        // A layout shows a child added to a visible parent only on a later pass of the event loop.
        // Showing it now comes before the focus request, since a hidden widget cannot hold the
        // keyboard focus.
        screen->show();
        screen->champDeCode()->reprendreLeFocus();
    }

    ProviderContainer& m_container;
    QVBoxLayout* m_layout;
};

// A key missing from the argument map gives an invalid QVariant, whose text is empty, so absent
// and empty both become nullopt; "A3" comes back as "A3".
std::optional<QString> texteOptionnel(const QVariant& value)
{
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

void enregistrerLeStock(ProviderContainer& container)
{
    enregistrerLesEnvoisDeStock(container);
    describeStockMovements(container.read(descriptionsDOperationsProvider));

    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    // The shop travels as a QVariant; value<Shop>() gives a default-constructed Shop when it holds
    // none.
    menu.enregistrerSection(SectionMenu::stock,
        [](const ContexteDuMenu& c) { return new StockOverviewScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcranLie(QStringLiteral("stock"), [](ProviderContainer& c, const QVariantMap& argument) {
        return new StockOverviewScreen(c, argument.value(QStringLiteral("shop")).value<Shop>());
    });
    menu.enregistrerEcranLie(QStringLiteral("mouvements-stock"), [](ProviderContainer& c, const QVariantMap& argument) {
        return new StockHistoryScreen(c, argument.value(QStringLiteral("shop")).value<Shop>(),
            texteOptionnel(argument.value(QStringLiteral("productId"))));
    });
    menu.enregistrerEcranLie(QStringLiteral("inventaire-guide"), [](ProviderContainer& c, const QVariantMap& argument) {
        return new GuidedInventoryScreen(c, argument.value(QStringLiteral("shop")).value<Shop>());
    });
    menu.enregistrerEcranLie(
        QStringLiteral("comptage-par-scan"), [](ProviderContainer& c, const QVariantMap& argument) {
            return new EcranComptageParScan(c, argument.value(QStringLiteral("shop")).value<Shop>(),
                texteOptionnel(argument.value(QStringLiteral("rayon"))));
        });
    // Here productId is required and read as plain text: if missing, it becomes an empty string
    // and goes through the same search as another id.
    menu.enregistrerEcranLie(QStringLiteral("stock-produit"), [](ProviderContainer& c, const QVariantMap& argument) {
        return new EcranStockProduit(c, argument.value(QStringLiteral("shop")).value<Shop>(),
            argument.value(QStringLiteral("productId")).toString());
    });
}

void ouvrirMouvementsDeStock(ProviderContainer& container, Navigator* navigator, QVariant request)
{
    // A request of another type is ignored without a message.
    if (request.canConvert<DemandeOuvertureMouvements>())
        ouvrirMouvementsDemandes(container, request.value<DemandeOuvertureMouvements>(), navigator);
}
