/*
 * Lays out a plain frame: a title bar naming the shop, or all the shops when none is given, held
 * at the top by a stretch.
 */
#include "features/shop/presentation/shop_home_screen.h"

#include "shared/widgets/title_bar.h"

#include <QVBoxLayout>

ShopHomeScreen::ShopHomeScreen(ProviderContainer&, std::optional<Shop> shop, QWidget* parent)
    : QWidget(parent), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("accueil-boutique"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TitleBar(m_shop ? m_shop->name : QStringLiteral("Toutes mes boutiques")));
    layout->addStretch();
}
