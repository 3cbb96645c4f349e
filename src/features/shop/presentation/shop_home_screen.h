#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QWidget>
#include <optional>

// The home of one shop, or of every shop for the consolidated view, under the route "accueil-boutique".
class ShopHomeScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* routeName = "accueil-boutique";

    ShopHomeScreen(ProviderContainer& container, std::optional<Shop> shop, QWidget* parent = nullptr);

    const std::optional<Shop>& shop() const { return m_shop; }

private:
    std::optional<Shop> m_shop;
};
