#pragma once

#include "core/providers/provider_container.h"

#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;

// The sections of the main menu, in the order of its bar.
enum class SectionMenu { accueil, ventes, stock, clients, plus };

// What a screen or a flow opened from the main menu is given.
struct ContexteDuMenu
{
    ProviderContainer* container = nullptr;
    QVariant shop; // the shop the menu serves, as its feature wrapped it
    QString organizationId; // the signed-in organisation, for the administration only
};

using FabriqueDEcran = std::function<QWidget*(const ContexteDuMenu&)>;
// A flow started from the sheet; `menu` turns null when the menu that started it goes away.
using FluxDuMenu = std::function<QCoro::Task<>(ContexteDuMenu, QPointer<QWidget> menu)>;

// Where the features put what the main menu opens, when the application starts. The menu offers a section
// or an entry only once what it opens is registered.
class RegistreDuMenu
{
public:
    void enregistrerSection(SectionMenu section, FabriqueDEcran fabrique);
    // The screen of an entry of the "Plus d'options" sheet, or of the home's "Nouvelle vente", by its label.
    void enregistrerEcran(const QString& libelle, FabriqueDEcran fabrique);
    void enregistrerFlux(const QString& libelle, FluxDuMenu flux);

    FabriqueDEcran section(SectionMenu section) const { return m_sections.value(int(section)); }
    FabriqueDEcran ecran(const QString& libelle) const { return m_ecrans.value(libelle); }
    FluxDuMenu flux(const QString& libelle) const { return m_flux.value(libelle); }
    bool offre(const QString& libelle) const { return m_ecrans.contains(libelle) || m_flux.contains(libelle); }

    // A screen one feature opens from another it cannot link to (the dependency would loop), by name. The
    // argument is what the opening feature knows, e.g. {"shop": Shop, "saleId": QString} for "detail-vente"
    // or {"shop": Shop, "customer": Customer} for "fiche-client". An unknown name gives a null fabrique.
    using FabriqueDEcranLie = std::function<QWidget*(ProviderContainer&, const QVariantMap& argument)>;
    void enregistrerEcranLie(const QString& nom, FabriqueDEcranLie fabrique);
    FabriqueDEcranLie ecranLie(const QString& nom) const { return m_ecransLies.value(nom); }

    // Signs out on this device, then shows the sign-in screen alone. Filled in by the account feature.
    std::function<QCoro::Task<>(ProviderContainer&, QPointer<QWidget> from)> seDeconnecter;

private:
    QHash<int, FabriqueDEcran> m_sections;
    QHash<QString, FabriqueDEcran> m_ecrans;
    QHash<QString, FluxDuMenu> m_flux;
    QHash<QString, FabriqueDEcranLie> m_ecransLies;
};

extern const Provider<RegistreDuMenu> registreDuMenuProvider;

// One group of the "Plus d'options" sheet as shown: its title, colour and entry labels in order.
struct GroupeDuMenuPlus
{
    QString titre;
    QColor couleur;
    QStringList libelles;
};

// The groups of the sheet for a user of `role`, with only the entries whose screen or flow is
// registered; a group left empty is not shown.
QList<GroupeDuMenuPlus> groupesDuMenuPlus(const QString& role, const RegistreDuMenu& registre);

// The bottom navigation bar of every screen of one shop ("menu-principal"). It decides how the screens it
// opens are shown: stacked over the home, or in place of the current section's screen.
class MenuPrincipal : public QWidget
{
    Q_OBJECT
public:
    MenuPrincipal(ProviderContainer& container, QVariant shop, SectionMenu section, QWidget* parent = nullptr);

    // Run when "Accueil" is tapped on the home.
    void setOnReselectHome(std::function<void()> action) { m_onReselectHome = std::move(action); }
    // Run when a screen the menu stacked over the current one goes away.
    void setOnReturn(std::function<void()> action) { m_onReturn = std::move(action); }
    // Run with the shop a shop-setting screen closes with.
    void setOnShopChanged(std::function<void(QVariant)> action) { m_onShopChanged = std::move(action); }

    // The shop handed to the screens opened from now on.
    void setShop(QVariant shop) { m_shop = std::move(shop); }

    SectionMenu section() const { return m_section; }
    QToolButton* destination(SectionMenu section) const;

    // Reads the role and shows the "Plus d'options" sheet; completes when the sheet is closed, the tapped
    // entry then being started.
    QCoro::Task<> afficherMenuPlus();

private:
    void surAppui(SectionMenu tapped);
    void allerAAccueil();
    QCoro::Task<> ouvrirEnSection(QWidget* screen);
    // Pushes `screen` and gives what it closed with; none when this menu is gone or in no navigator.
    QCoro::Task<std::optional<QVariant>> pousser(QWidget* screen);
    QCoro::Task<> empiler(QWidget* screen);
    QCoro::Task<> ouvrirReglageBoutique(QWidget* screen);
    QCoro::Task<> ouvrirAdministration(FabriqueDEcran fabrique);
    QCoro::Task<> lancer(QString libelle);
    ContexteDuMenu contexte() const;
    QWidget* construireFeuille(const QString& role);

    ProviderContainer& m_container;
    QVariant m_shop;
    SectionMenu m_section;
    std::function<void()> m_onReselectHome;
    std::function<void()> m_onReturn;
    std::function<void(QVariant)> m_onShopChanged;
    QHash<int, QToolButton*> m_destinations;
};
