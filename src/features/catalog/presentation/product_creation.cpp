/*
 * Links the creation form to the rest of the catalog: one function turns a follow-up choice into a
 * new screen for the product, the other pushes the form and reduces its result to a bool.
 */
#include "features/catalog/presentation/product_creation.h"

#include "features/catalog/presentation/add_product_screen.h"
#include "features/catalog/presentation/product_batches_screen.h"
#include "features/catalog/presentation/product_parts_screen.h"
#include "features/catalog/presentation/product_variants_screen.h"
#include "shared/widgets/navigator.h"

QWidget* ecranDeLaSuite(ProviderContainer& container, const Shop& shop, const Product& product, ProductFollowUp suite)
{
    switch (suite) {
    case ProductFollowUp::variants:
        return new ProductVariantsScreen(container, shop, product);
    case ProductFollowUp::batches:
        return new ProductBatchesScreen(container, shop, product);
    case ProductFollowUp::parts:
        return new ProductPartsScreen(container, shop, product);
    }
    // The switch has no default, so compilers can warn about an unhandled enumerator; a value
    // outside the three gives nullptr.
    return nullptr;
}

QCoro::Task<bool> openProductCreation(
    QWidget* context, ProviderContainer& container, Shop shop, std::optional<QString> initialBarcode)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    // The form opens its follow-up screen itself and closes with true once it is done.
    auto opening = navigator->push(new AddProductScreen(container, std::move(shop), std::move(initialBarcode)));
    const QVariant result = co_await std::move(opening);
    // An invalid QVariant, as when no result was given, reads as false.
    co_return result.toBool();
}
