/*
 * Registers the catalogue with the app's menu registry, so that other features can open its
 * screens by name without including their headers. The product screens share one route: a factory
 * takes a shop and a product, and ecranDeProduit wraps it for the registry. When the caller passes
 * the product itself, its screen is built at once; when it passes just an id, a waiting page reads
 * the product from local storage and then replaces itself with that screen. The registered
 * factories run later, when a screen is opened, so they keep their own copies of what they need.
 */
#include "features/catalog/presentation/catalog_registration.h"

#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/catalog_screen.h"
#include "features/catalog/presentation/catalogue_operation_description.h"
#include "features/catalog/presentation/edit_product_screen.h"
#include "features/catalog/presentation/product_batches_screen.h"
#include "features/catalog/presentation/product_parts_screen.h"
#include "features/catalog/presentation/product_variants_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using EcranDeProduit = std::function<QWidget*(ProviderContainer&, const Shop&, const Product&)>;

// Opened with a product id only: reads the product on the device, then gives way to its screen.
class ProduitACharger : public QWidget
{
public:
    ProduitACharger(ProviderContainer& container, Shop shop, QString productId, EcranDeProduit ecran)
        : m_container(container), m_shop(std::move(shop)), m_productId(std::move(productId)), m_ecran(std::move(ecran))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppBar(QString()));
        m_text = new QLabel;
        m_text->setAlignment(Qt::AlignCenter);
        layout->addStretch(1);
        layout->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
        layout->addWidget(m_text);
        layout->addStretch(1);
        // Starts once control is back in the event loop, when the caller has had the chance to put
        // this page in its navigator: charger looks that navigator up and replaces the page
        // through it. With the page as the timer's context, nothing runs if the page is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { charger(); });
    }

private:
    QCoro::Task<> charger()
    {
        const ScreenGuard guard(this);
        // Read before the wait: the page may be gone when the products come.
        const QString productId = m_productId;
        std::optional<Product> found;
        try {
            // The second argument asks for deactivated products too, so a link to one of them
            // still opens.
            auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id, true);
            for (const Product& p : co_await guard(reading))
                if (p.id == productId)
                    found = p;
        } catch (const std::exception&) {
        }
        Navigator* navigator = Navigator::of(this);
        // A failed read leaves found empty, just as an unknown id does, so both end on this text
        // with the spinner hidden.
        if (!found || !navigator) {
            m_text->setText(QStringLiteral("Produit introuvable — il a peut-être été modifié depuis."));
            findChild<BusyIndicator*>()->hide();
            co_return;
        }
        navigator->replace(m_ecran(m_container, m_shop, *found));
    }

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_productId;
    EcranDeProduit m_ecran;
    QLabel* m_text;
};

RegistreDuMenu::FabriqueDEcranLie ecranDeProduit(EcranDeProduit ecran)
{
    // The factory is captured by value because the registry keeps this lambda after ecranDeProduit
    // has returned.
    return [ecran](ProviderContainer& container, const QVariantMap& argument) -> QWidget* {
        const Shop shop = argument.value(QStringLiteral("shop")).value<Shop>();
        const QVariant product = argument.value(QStringLiteral("product"));
        // A missing "product" key gives an invalid QVariant, which converts to nothing, so the id
        // route below is taken. If both keys are given, the product wins and no read takes place.
        if (product.canConvert<Product>())
            return ecran(container, shop, product.value<Product>());
        return new ProduitACharger(container, shop, argument.value(QStringLiteral("productId")).toString(), ecran);
    };
}

} // namespace

// Call it before a screen looks these names up: CatalogScreen, for one, tests the registry for the
// other screens' names in its constructor and doesn't add their buttons afterwards.
void enregistrerEcransDuCatalogue(ProviderContainer& container)
{
    describeCatalogueOperations(container.read(descriptionsDOperationsProvider));
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    menu.enregistrerEcran(QStringLiteral("Catalogue"),
        [](const ContexteDuMenu& c) { return new CatalogScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcranLie(QStringLiteral("catalogue"), [](ProviderContainer& c, const QVariantMap& argument) {
        return new CatalogScreen(c, argument.value(QStringLiteral("shop")).value<Shop>());
    });
    menu.enregistrerEcranLie(QStringLiteral("fiche-produit"),
        ecranDeProduit([](ProviderContainer& c, const Shop& shop, const Product& product) {
            return new EditProductScreen(c, shop, product);
        }));
    menu.enregistrerEcranLie(QStringLiteral("declinaisons-produit"),
        ecranDeProduit([](ProviderContainer& c, const Shop& shop, const Product& product) {
            return new ProductVariantsScreen(c, shop, product);
        }));
    menu.enregistrerEcranLie(QStringLiteral("morceaux-produit"),
        ecranDeProduit([](ProviderContainer& c, const Shop& shop, const Product& product) {
            return new ProductPartsScreen(c, shop, product);
        }));
    menu.enregistrerEcranLie(QStringLiteral("lots-produit"),
        ecranDeProduit([](ProviderContainer& c, const Shop& shop, const Product& product) {
            return new ProductBatchesScreen(c, shop, product);
        }));
}
