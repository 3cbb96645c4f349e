#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QWidget>
#include <optional>

class AppBar;
class MenuPrincipal;

// The home of one shop, or of every shop for the consolidated view, under the route "accueil-boutique":
// the shop's name and logo with the sign-out button above, the main menu below. The dashboard, when the
// application has it, is this frame with its body (registered as the linked screen "accueil-boutique").
class ShopHomeScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* routeName = "accueil-boutique";

    ShopHomeScreen(ProviderContainer& container, std::optional<Shop> shop, QWidget* parent = nullptr);

    const std::optional<Shop>& shop() const { return m_shop; }
    MenuPrincipal* menu() const { return m_menu; }

signals:
    // "Accueil" was tapped again: the figures are read again from the server.
    void actualisationDemandee();
    // A screen stacked over the home went away.
    void retourSurAccueil();

protected:
    // Puts `body` between the title bar and the "Nouvelle vente" button, in place of the empty space.
    void placerCorps(QWidget* body);
    AppBar* barre() const { return m_bar; }
    // The "Nouvelle vente" button: opens the counter above the home.
    virtual void ouvrirNouvelleVente();
    virtual void signOut();
    virtual void setShop(const Shop& shop);

private:
    ProviderContainer& m_container;
    std::optional<Shop> m_shop;
    AppBar* m_bar;
    QWidget* m_corps;
    MenuPrincipal* m_menu = nullptr;
};
