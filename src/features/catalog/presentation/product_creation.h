#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// The screen that completes a product right after its creation.
enum class ProductFollowUp {
    variants,
    batches,
    parts,
};

// What the product form hands back once it created a product (the last one of a series).
struct ProductCreationResult
{
    Product product;
    std::optional<ProductFollowUp> followUp;
};

// The screen that completes `product` for a follow-up.
QWidget* ecranDeLaSuite(ProviderContainer& container, const Shop& shop, const Product& product, ProductFollowUp suite);

// Opens the product form over `context`, then the follow-up screen it asks for; true whenever a product
// was created.
QCoro::Task<bool> openProductCreation(
    QWidget* context, ProviderContainer& container, Shop shop, std::optional<QString> initialBarcode = std::nullopt);
