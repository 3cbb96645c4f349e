// The ways a product enters the counter's cart: a tap, a long press, a read code, a variant, a part, a
// tracked unit, a free-price amount; each with its stock check against what the cart already holds.
#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/presentation/counter_dialogs.h"
#include "features/sales/presentation/counter_pickers.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QLabel>
#include <QPointer>

namespace {

QString stockEpuise(const QString& name)
{
    return QStringLiteral("Stock insuffisant : ") + name + QStringLiteral(" n'a plus de stock disponible.");
}

// Holds the adding guard for the length of one flow, however it ends; the flag lives in the screen, which
// may be gone by then.
class GardeDAjout
{
public:
    // The flag is raised through the reference while the screen is certainly there. The reference
    // is not kept, because it would dangle if the screen were destroyed during a wait.
    GardeDAjout(NewSaleScreen* screen, bool& adding) : m_screen(screen) { adding = true; }
    ~GardeDAjout()
    {
        // The QPointer becomes null when the screen is deleted, so a flow that outlives it lets go
        // without touching it.
        if (m_screen)
            m_screen->addingEnded();
    }

private:
    QPointer<NewSaleScreen> m_screen;
};

} // namespace

QCoro::Task<> NewSaleScreen::addOneDirectly(Product product)
{
    // Refused before the guard below is made. Made earlier, its destructor would call
    // addingEnded() for a flow still running, and a second tap would release the first one's
    // guard.
    if (m_adding || panierFige())
        co_return;
    const ScreenGuard guard(this);
    GardeDAjout garde(this, m_adding);
    // The order decides for products that fit several cases: a choice of variant or part comes
    // first, then a serial number, then the service case. A service is added with no stock check;
    // the last case is the one that asks stockLeft().
    if (product.variantAxis1Label || product.composed) {
        auto adding = addChosenArticle(product, false);
        co_await guard(adding);
    } else if (product.tracksSerialNumbers) {
        auto adding = addTrackedUnitToCart(product);
        co_await guard(adding);
    } else if (product.isService) {
        if (product.freePrice) {
            auto asking = demanderMontantForfait(product.currency, product.name, product.salePrice);
            const std::optional<double> amount = co_await guard(asking);
            // Checked again after the wait, since a payment may have started while the amount was
            // being typed. An empty answer means the question was dropped, and nothing is added.
            if (panierFige() || !amount)
                co_return;
            addToCart(product, 1, std::nullopt, std::nullopt, amount);
        } else {
            addToCart(product, 1);
        }
        confirmAdded(product.name, 1);
    } else if (m_cart.stockLeft(product) > 0) {
        addToCart(product, 1);
        confirmAdded(product.name, 1);
    } else {
        showSnack(stockEpuise(product.name));
    }
}

QCoro::Task<> NewSaleScreen::promptQuantityAndAdd(Product product)
{
    if (m_adding || panierFige())
        co_return;
    const ScreenGuard guard(this);
    GardeDAjout garde(this, m_adding);
    // The choice comes before the stock check below, because what is left depends on the variant
    // or part picked; addChosenArticle() works out its own maximum.
    if (product.variantAxis1Label || product.composed) {
        auto adding = addChosenArticle(product, true);
        co_await guard(adding);
        co_return;
    }
    // Stays empty for a service, which gives askQuantity() no upper limit. For other products it
    // is what the cart leaves, and at 0 or less no question opens.
    std::optional<double> maximum;
    if (!product.isService) {
        maximum = m_cart.stockLeft(product);
        if (*maximum <= 0) {
            showSnack(stockEpuise(product.name), 4000, false);
            co_return;
        }
    }
    // A tracked unit is picked by its serial number, one at a time, so a long press asks for no
    // quantity here.
    if (product.tracksSerialNumbers) {
        auto adding = addTrackedUnitToCart(product);
        co_await guard(adding);
        co_return;
    }
    auto askingQuantity = askQuantity(product, maximum);
    const std::optional<double> quantity = co_await guard(askingQuantity);
    if (panierFige() || !quantity)
        co_return;
    // Stays empty for a product without a free price. Otherwise the amount is asked after the
    // quantity, and dropping either question adds nothing.
    std::optional<double> amount;
    if (product.freePrice) {
        auto askingAmount = demanderMontantForfait(product.currency, product.name, product.salePrice);
        amount = co_await guard(askingAmount);
        if (panierFige() || !amount)
            co_return;
    }
    addToCart(product, *quantity, std::nullopt, std::nullopt, amount);
    confirmAdded(product.name, *quantity);
}

QCoro::Task<> NewSaleScreen::addChosenArticle(Product product, bool withQuantity)
{
    // Does not test or raise m_adding: the tap and long press flows call it while holding the
    // guard, so a test here would refuse its own caller.
    const ScreenGuard guard(this);
    std::optional<ProductVariant> variant;
    std::optional<ProductPart> part;
    double maximum = 0;
    if (product.variantAxis1Label) {
        auto picking = pickVariant(product);
        variant = co_await guard(picking);
        if (panierFige() || !variant)
            co_return;
        maximum = m_cart.stockLeft(product, *variant);
    } else {
        auto picking = pickPart(product);
        // Two levels of optional: the outer one empty means nothing was chosen, the inner one
        // empty means the complete product. Testing only the inner one would treat a closed sheet
        // as a sale of the whole.
        const std::optional<std::optional<ProductPart>> choice = co_await guard(picking);
        if (panierFige() || !choice)
            co_return;
        part = *choice;
        // A part has its own remaining stock; the complete product has a count of its own from the
        // cart.
        maximum = part ? m_cart.stockLeft(product, *part) : m_cart.completeStockRestant(product);
    }
    double quantity = 1;
    if (withQuantity) {
        auto asking = askQuantity(product, maximum);
        const std::optional<double> asked = co_await guard(asking);
        if (panierFige() || !asked)
            co_return;
        quantity = *asked;
    }
    addToCart(product, quantity, part, variant);
    // The confirmation names the variant or the part after the product. A complete composed
    // product has neither and is confirmed under its own name alone.
    const std::optional<QString> chosen = variant ? std::optional<QString>(variant->label())
        : part                                    ? std::optional<QString>(part->name)
                                                  : std::nullopt;
    confirmAdded(chosen ? product.name + QStringLiteral(" — ") + *chosen : product.name, quantity);
}

QCoro::Task<> NewSaleScreen::addVariantDirectly(Product product, ProductVariant variant)
{
    if (m_adding || panierFige())
        co_return;
    const ScreenGuard guard(this);
    GardeDAjout garde(this, m_adding);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localVariants(product.id);
        const QList<ProductVariant> freshVariants = co_await guard(reading);
        // The variant passed in may carry an old stock or label, so the device's copy with the
        // same id takes its place. With no match, or if the reading fails, the one passed in is
        // used.
        for (const ProductVariant& fresh : freshVariants)
            if (fresh.id == variant.id)
                variant = fresh;
    } catch (const std::exception&) {
    }
    if (panierFige())
        co_return;
    // Told to the cart before stockLeft() is asked, so that the cart has the figure just read.
    m_cart.rememberVariantStock(variant.id, variant.currentStock);
    const QString name = product.name + QStringLiteral(" — ") + variant.label();
    if (m_cart.stockLeft(product, variant) > 0) {
        addToCart(product, 1, std::nullopt, variant);
        confirmAdded(name, 1);
    } else {
        showSnack(stockEpuise(name));
    }
}

QCoro::Task<> NewSaleScreen::addPartDirectly(Product product, ProductPart part)
{
    if (m_adding || panierFige())
        co_return;
    const ScreenGuard guard(this);
    GardeDAjout garde(this, m_adding);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localParts(product.id);
        const QList<ProductPart> parts = co_await guard(reading);
        for (const ProductPart& fresh : parts) {
            // Done for each part read, not just the one wanted, as pickPart() does.
            m_cart.rememberPartStock(fresh.id, fresh.currentStock);
            if (fresh.id == part.id)
                part = fresh;
        }
    } catch (const std::exception&) {
    }
    if (panierFige())
        co_return;
    const QString name = product.name + QStringLiteral(" — ") + part.name;
    // Tested after the reading, so a part withdrawn from separate sale since the caller got its
    // copy is refused.
    if (!part.active) {
        showSnack(name + QStringLiteral(" n'est plus vendu séparément."));
        co_return;
    }
    if (m_cart.stockLeft(product, part) >= 1) {
        addToCart(product, 1, part);
        confirmAdded(name, 1);
    } else {
        showSnack(stockEpuise(name));
    }
}

QCoro::Task<QVariant> NewSaleScreen::showSheet(QWidget* sheet)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    // The sheet arrives without an owner. With no navigator to take it, it is deleted here, and
    // the invalid QVariant returned looks to the callers like a sheet closed without a choice.
    if (!navigator) {
        delete sheet;
        co_return QVariant();
    }
    auto showing = navigator->showBottomSheet(sheet);
    const QVariant chosen = co_await guard(showing);
    co_return chosen;
}

QCoro::Task<std::optional<ProductVariant>> NewSaleScreen::pickVariant(Product product)
{
    const ScreenGuard guard(this);
    auto reading = m_container.read(catalogRepositoryProvider).localVariants(product.id);
    const QList<ProductVariant> variants = co_await guard(reading);
    if (panierFige())
        co_return std::nullopt;
    // The stocks are remembered before the sheet opens, so they are already in the cart when
    // addChosenArticle() asks what is left of the chosen variant.
    for (const ProductVariant& variant : variants)
        m_cart.rememberVariantStock(variant.id, variant.currentStock);
    if (variants.isEmpty()) {
        showSnack(product.name + QStringLiteral(" n'a aucune déclinaison disponible à la vente."));
        co_return std::nullopt;
    }
    auto showing = showSheet(new VariantPickerSheet(product, variants, m_cart.cartQuantitiesByVariant(product.id)));
    const QVariant chosen = co_await guard(showing);
    // A sheet closed without a choice gives a value that is no ProductVariant, which becomes an
    // empty answer.
    if (!chosen.canConvert<ProductVariant>())
        co_return std::nullopt;
    co_return chosen.value<ProductVariant>();
}

QCoro::Task<std::optional<std::optional<ProductPart>>> NewSaleScreen::pickPart(Product product)
{
    const ScreenGuard guard(this);
    auto reading = m_container.read(catalogRepositoryProvider).localParts(product.id);
    const QList<ProductPart> parts = co_await guard(reading);
    if (panierFige())
        co_return std::nullopt;
    for (const ProductPart& part : parts)
        m_cart.rememberPartStock(part.id, part.currentStock);
    if (parts.isEmpty()) {
        showSnack(product.name + QStringLiteral(" n’a aucun morceau enregistré : ouvrez sa fiche pour les déclarer."));
        co_return std::nullopt;
    }
    auto showing = showSheet(new PartPickerSheet(
        product, parts, m_cart.cartQuantitiesByPart(product.id), m_cart.completeQuantityInCart(product.id)));
    const QVariant chosen = co_await guard(showing);
    // PartChoice wraps the optional part so that choosing the complete product remains an answer.
    // Without a PartChoice the outer optional is empty; with one whose part is empty, the outer is
    // filled and the inner empty.
    if (!chosen.canConvert<PartChoice>())
        co_return std::nullopt;
    co_return chosen.value<PartChoice>().part;
}

QCoro::Task<> NewSaleScreen::addTrackedUnitToCart(Product product)
{
    const ScreenGuard guard(this);
    auto reading = m_container.read(inventoryRepositoryProvider).availableSerialUnits(m_shop.id, product.id);
    const QList<SerialUnit> inStock = co_await guard(reading);
    if (panierFige())
        co_return;
    // Units in the cart are not sold yet and may still be listed as in stock, so they are taken
    // out here. With A, B and C listed and B in the cart, the dialog offers A and C.
    const QSet<QString> inCart = m_cart.serialNumbersInCart(product.id);
    QList<SerialUnit> left;
    for (const SerialUnit& unit : inStock)
        if (!inCart.contains(unit.serialNumber))
            left.append(unit);
    // Empty for two different reasons, each with its message: nothing was in stock, or all that
    // was is already in the cart.
    if (left.isEmpty()) {
        showSnack(inStock.isEmpty()
                ? QStringLiteral("Aucun exemplaire de ") + product.name + QStringLiteral(" disponible en stock.")
                : QStringLiteral("Tous les exemplaires disponibles sont déjà dans le panier."));
        co_return;
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto showing = navigator->showDialog(new SerialUnitPickerDialog(product.name, left, clockOf(m_container)));
    const QVariant chosen = co_await guard(showing);
    // A cancelled dialog leaves an empty serial number, which must not reach the cart.
    if (panierFige() || chosen.toString().isEmpty())
        co_return;
    // Goes to m_cart directly, because the line must carry the serial number, which addToCart()
    // has no parameter for; hence the explicit renderCart().
    m_cart.addSerialUnit(product, chosen.toString());
    renderCart();
    confirmAdded(product.name, 1);
}

QCoro::Task<std::optional<double>> NewSaleScreen::askQuantity(Product product, std::optional<double> maximum)
{
    // Not a coroutine: it passes on the dialog's task as it is, and the callers await it through
    // their own ScreenGuard.
    return CounterNumberDialog::ask(this, new QuantityPromptDialog(product, maximum));
}

void NewSaleScreen::confirmAdded(const QString& name, double quantity)
{
    // Stopped first so an earlier countdown cannot hide the new text. With additions at 0 and 600
    // ms, the pill stays until 1500 ms, not 900.
    m_confirmationTimer->stop();
    m_confirmation->setText(name + QStringLiteral(" ajouté (×") + formatQuantity(quantity) + QStringLiteral(")"));
    // Placed before it is shown, since the cart pane may have moved since the last resize, then
    // raised above its sibling widgets.
    arrange();
    m_confirmation->show();
    m_confirmation->raise();
    m_confirmationTimer->start(confirmationMs);
}

QString NewSaleScreen::confirmation() const
{
    // isVisible() is also false when the screen itself is not shown, so the answer is empty then
    // even if the pill was not hidden.
    return m_confirmation->isVisible() ? m_confirmation->text() : QString();
}
