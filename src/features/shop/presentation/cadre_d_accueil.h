#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppBar;
class MenuPrincipal;

// The frame of a shop's home, or of every shop's for the consolidated view: the shop's name and logo with
// the sign-out button above, a body, the "Nouvelle vente" button and the main menu below. The dashboard
// fills the body; an application without the dashboard shows the frame alone under "accueil-boutique".
class CadreDAccueil : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* routeName = "accueil-boutique";

    CadreDAccueil(ProviderContainer& container, std::optional<Shop> shop, QWidget* parent = nullptr);

    const std::optional<Shop>& shop() const { return m_shop; }
    MenuPrincipal* menu() const { return m_menu; }
    AppBar* barre() const { return m_bar; }

    // Puts `body` between the title bar and the "Nouvelle vente" button, in place of the empty space.
    void placerCorps(QWidget* body);
    void setShop(const Shop& shop);
    // What "Nouvelle vente" and "Déconnexion" do; by default the counter opens above the home and the
    // session closes at once.
    void setOnNouvelleVente(std::function<void()> action) { m_onNouvelleVente = std::move(action); }
    void setOnDeconnexion(std::function<void()> action) { m_onDeconnexion = std::move(action); }
    void seDeconnecter();

signals:
    // "Accueil" was tapped again: the figures are read again from the server.
    void actualisationDemandee();
    // A screen stacked over the home went away.
    void retourSurAccueil();
    // The shop shown changed (another shop chosen, or its logo replaced).
    void boutiqueChangee();

private:
    void ouvrirNouvelleVente();

    ProviderContainer& m_container;
    std::optional<Shop> m_shop;
    AppBar* m_bar;
    QWidget* m_corps;
    MenuPrincipal* m_menu = nullptr;
    std::function<void()> m_onNouvelleVente;
    std::function<void()> m_onDeconnexion;
};
